/*
 * Writes the attached enemy's debuff onto the label as a percent, only when the number changes,
 * and lets go of a dead enemy.
 */
#include "combat/enemy/ArmorPenIndicator.h"

#include <cmath>
#include <string>

#include "combat/enemy/EnemyMovement.h"
#include "engine/ui/Label.h"

void ArmorPenIndicator::Attach(EnemyMovement* enemy) {
    target = (enemy && !enemy->isDead) ? enemy : nullptr;
    // No real percent equals this, so the next LateUpdate writes the label.
    lastPercent = INT_MIN;
}

void ArmorPenIndicator::LateUpdate() {
    if (!target || target->isDead) {
        target.reset();
        return;
    }
    engine::Label* label = valueText.get();
    if (!label) return;
    // Halves go to the even percent (the default rounding mode).
    int percent = static_cast<int>(std::nearbyint(target->armorPenDebuff * 100.0f));
    if (percent == lastPercent) return;
    lastPercent = percent;
    label->SetText(std::to_string(percent));
}

void ArmorPenIndicator::OnCloned(const engine::CloneMap& map) {
    valueText = map.Map(valueText);
    target.reset();
}
