#pragma once
// Icon that shows an enemy's armour-penetration debuff in whole percent.
#include <climits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EnemyMovement;

class ArmorPenIndicator : public engine::Behaviour<ArmorPenIndicator> {
public:
    engine::Ref<EnemyMovement> target;
    int lastPercent = INT_MIN;
    std::string valueText;

    void Attach(EnemyMovement* enemy);
    void LateUpdate() override;
    void OnDisable() override { target.reset(); }
};
