#include "combat/enemy/ArmorPenIndicator.h"

#include <cmath>

#include "combat/enemy/EnemyMovement.h"

void ArmorPenIndicator::Attach(EnemyMovement* enemy) {
    target = (enemy && !enemy->isDead) ? enemy : nullptr;
    lastPercent = INT_MIN;
}

void ArmorPenIndicator::LateUpdate() {
    if (!target || target->isDead) {
        target.reset();
        return;
    }
    int percent = static_cast<int>(std::nearbyint(target->armorPenDebuff * 100.0f));
    if (percent == lastPercent) return;
    lastPercent = percent;
    valueText = std::to_string(percent);
}
