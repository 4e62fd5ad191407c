/*
 * Attach chooses the enemy, LateUpdate keeps the label current, and disabling drops the enemy, so
 * an icon switched on again needs a new Attach.
 */
#pragma once
// Icon that shows an enemy's armour-penetration debuff in whole percent.
#include <climits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
}

class EnemyMovement;

class ArmorPenIndicator : public engine::Behaviour<ArmorPenIndicator> {
public:
    engine::Ref<engine::Label> valueText;
    engine::Ref<EnemyMovement> target;
    int lastPercent = INT_MIN;

    void Attach(EnemyMovement* enemy);
    void LateUpdate() override;
    void OnDisable() override { target.reset(); }
    void OnCloned(const engine::CloneMap& map) override;
};
