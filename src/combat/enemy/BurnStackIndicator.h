/*
 * Attach chooses the enemy, LateUpdate follows its count, and disabling drops the enemy, so a
 * reused icon must be attached again.
 */
#pragma once
// Icon that shows an enemy's burn stacks.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
}

class EnemyMovement;

class BurnStackIndicator : public engine::Behaviour<BurnStackIndicator> {
public:
    engine::Ref<engine::Label> stackText;
    engine::Ref<EnemyMovement> target;
    int lastStacks = -1;

    void Attach(EnemyMovement* enemy);
    void LateUpdate() override;
    void OnDisable() override { target.reset(); }
    void OnCloned(const engine::CloneMap& map) override;
};
