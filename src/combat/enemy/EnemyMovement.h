#pragma once
// One enemy on the field: its state as attackers and registries see it.
#include "engine/core/Component.h"

class EnemyMovement : public engine::Behaviour<EnemyMovement> {
public:
    bool isEternalBoss = false;
    bool eternalPhaseActive = false;
    bool isDead = false;
    bool isInvincible = false;
    // Set once the health of this spawn has been set up.
    bool healthInitialized = false;

    // The current save slot is the eternal slot.
    static bool IsEternalWaveActive();

    bool IsInEternalIntermission() const { return isEternalBoss && eternalPhaseActive; }
    // The test every attacker makes before acting on this enemy.
    bool IsTargetable() const;
    float GetCurrentHealthRatio01() const { return 0.0f; }
};
