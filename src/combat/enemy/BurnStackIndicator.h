#pragma once
// Icon that shows an enemy's burn stacks.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EnemyMovement;

class BurnStackIndicator : public engine::Behaviour<BurnStackIndicator> {
public:
    engine::Ref<EnemyMovement> target;
    int lastStacks = -1;
    std::string stackText;

    void Attach(EnemyMovement* enemy);
    void LateUpdate() override;
    void OnDisable() override { target.reset(); }
};
