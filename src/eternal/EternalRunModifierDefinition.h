#pragma once
// Tuning of one run modifier: how it scales the enemies of the run.
#include "eternal/EternalRunModifierId.h"

struct EternalRunModifierDefinition {
    EternalRunModifierId Id = EternalRunModifierId::None;
    float enemyHealthMultiplier = 1.0f;
    float bossHealthMultiplier = 1.0f;
    float enemyMoveSpeedMultiplier = 1.0f;
    float enemyDamageMultiplier = 1.0f;
    float goldRewardMultiplier = 1.0f;
    bool forcesTwinBosses = false;
};
