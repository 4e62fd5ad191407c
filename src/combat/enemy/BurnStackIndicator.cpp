#include "combat/enemy/BurnStackIndicator.h"

#include "combat/enemy/EnemyMovement.h"

void BurnStackIndicator::Attach(EnemyMovement* enemy) {
    target = (enemy && !enemy->isDead) ? enemy : nullptr;
    lastStacks = -1;
}

void BurnStackIndicator::LateUpdate() {
    if (!target || target->isDead) {
        target.reset();
        return;
    }
    if (target->burnStacks == lastStacks) return;
    lastStacks = target->burnStacks;
    stackText = std::to_string(lastStacks);
}
