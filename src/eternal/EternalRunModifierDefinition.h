#pragma once
// One run modifier of the catalogue: its card texts, three descriptive flags nothing
// reads, and the factors it puts on the run (1 and false change nothing).
#include <string>

#include "eternal/EternalRunModifierId.h"

struct EternalRunModifierDefinition {
    EternalRunModifierId Id = EternalRunModifierId::None;
    std::string DisplayName = "Play without modifiers";
    // Rich text: colour tags and "\n" line breaks.
    std::string Description = "No gameplay changes.";
    bool IsPlayWithoutModifiers = true;
    bool IsHardTempoModifier = false;
    bool AppliesEconomyPenalty = false;
    float EnemyDamageMultiplier = 1.0f;
    float EnemyHealthMultiplier = 1.0f;
    float EnemyMoveSpeedMultiplier = 1.0f;
    float GoldRewardMultiplier = 1.0f;
    float EliteRateMultiplier = 1.0f;
    float TrashCountMultiplier = 1.0f;
    float EternalSoulRewardMultiplier = 1.0f;
    float BossHealthMultiplier = 1.0f;
    bool ForceTwinThreatPair = false;
};
