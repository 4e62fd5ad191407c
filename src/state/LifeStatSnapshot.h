/*
 * Holds only values and computes nothing, so a filled snapshot stays as it was while the castle
 * changes. A total such as TotalArmor is a field of its own and does not follow when another field
 * is edited.
 */
#pragma once
// Every defensive number of the castle at one moment, for the total-stats
// report. A plain record: LifeManager::GetStatSnapshot fills it.
#include "engine/data/BigDouble.h"

struct LifeStatSnapshot {
    engine::BigDouble BaseMaxHealth;
    engine::BigDouble ArmorFlatHpBonus;
    engine::BigDouble CodexFlatHpBonus;
    float ArmorPercentHpBonus = 0;
    float ExternalMythicMaxHealthPercent = 0;
    engine::BigDouble HealthMultiplierFromSkillTree;
    engine::BigDouble ArmorMultiplier;
    engine::BigDouble FlaskHealthMultiplier;
    engine::BigDouble AppliedFlaskMultiplier;
    engine::BigDouble MaxHealthWithoutBuffs;
    engine::BigDouble MaxHealthWithBuffs;
    int ArmorFromLevels = 0;
    int ArmorFromSkillTree = 0;
    int TotalArmor = 0;
    float ArmorDamageReduction = 0;
    float SkillDamageReduction = 0;
    float SkillEnemyDamageReduction = 0;
    float PotionDamageReduction = 0;
    float AppliedPotionDamageReduction = 0;
    float BossDamageReduction = 0;
    float TotalDamageReductionWithoutPotion = 0;
    float TotalDamageReductionWithPotion = 0;
    // Starts at 1 where the reductions above start at 0: a factor of 1 leaves damage as it is,
    // which agrees with no reduction, while 0 would read as a castle that takes no damage.
    float FinalDamageMultiplier = 1;
    float BaseRegenPercentPerTick = 0;
    float SkillRegenPercentPerTick = 0;
    float ArmorRegenPercentPerTick = 0;
    float TotalRegenPercentPerTick = 0;
    engine::BigDouble BaseRegenPerSecond;
    engine::BigDouble SkillRegenPerSecond;
    engine::BigDouble ArmorRegenPerSecond;
    engine::BigDouble FlatRegenPerSecond;
    engine::BigDouble TotalRegenPerSecond;
    engine::BigDouble LifeOnHit;
    float ThornsDamagePercent = 0;
    float SoulPowerChancePercent = 0;
    int ThornsCooldownReductionSeconds = 0;
};
