/*
 * Writes the attached enemy's stack count onto the label when it changes, and lets go of a dead
 * enemy.
 */
#include "combat/enemy/BurnStackIndicator.h"

#include <string>

#include "combat/enemy/EnemyMovement.h"
#include "engine/ui/Label.h"

void BurnStackIndicator::Attach(EnemyMovement* enemy) {
    target = (enemy && !enemy->isDead) ? enemy : nullptr;
    lastStacks = -1;
}

void BurnStackIndicator::LateUpdate() {
    if (!target || target->isDead) {
        target.reset();
        return;
    }
    engine::Label* label = stackText.get();
    if (!label || target->burnStacks == lastStacks) return;
    lastStacks = target->burnStacks;
    label->SetText(std::to_string(lastStacks));
}

void BurnStackIndicator::OnCloned(const engine::CloneMap& map) {
    stackText = map.Map(stackText);
    // A copy starts without an enemy and needs its own Attach.
    target.reset();
}
