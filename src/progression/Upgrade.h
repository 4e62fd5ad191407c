#pragma once
// One gold stat upgrade: its level, cap, what a level adds and the shape of
// its price curve. Only `level` is saved; the rest is rebuilt in code by the
// manager whenever the game scene loads.
//
// The price of level L is baseCost * scalingFactor^L, shaped by an early
// discount that fades out by earlyReliefEndLevel (smoothstep) and a logistic
// flattening that sets in above flattenStartLevel.
#include <limits>

#include "engine/data/BigDouble.h"
#include "state/UpgradeType.h"

struct Upgrade {
    static constexpr int NoCap = std::numeric_limits<int>::max();

    UpgradeType type = UpgradeType::Attack;
    engine::BigDouble baseCost = engine::BigDouble::Zero;
    double scalingFactor = 0;
    int level = 0;
    int maxLevel = NoCap;
    float attackDamageIncrease = 0;
    float attackSpeedIncrease = 0;
    int healthIncrease = 0;
    float healthRegenIncrease = 0;  // carried, but the castle derives regeneration from the level
    float criticalChanceIncrease = 0;
    float criticalDamageIncrease = 0;
    float archerRangeIncrease = 0;
    int flattenStartLevel = 220;
    float flattenStrength = 0.15f;
    int earlyReliefEndLevel = 50;
    float earlyReliefStrength = 0.1f;

    // The price of reaching `level`; a negative level is priced as 0.
    engine::BigDouble GetCostAtLevel(int level) const;
    engine::BigDouble GetCost() const { return GetCostAtLevel(level + 1); }
    // The price of the next `levels` levels, summed one by one; 0 for none.
    engine::BigDouble GetTotalCost(int levels) const;
    double GetEarlyReliefMultiplier(int level) const;
    double GetFlattenMultiplier(int level) const;
    bool CanUpgrade() const { return level < maxLevel; }
    bool CanUpgradeAtLevel(int targetLevel) const { return targetLevel <= maxLevel; }
    bool IsCapped() const { return level >= maxLevel; }
    void UpgradeLevel(int levels);
};

struct DiminishingReturns {
    // halfPointLevels / (level + halfPointLevels): each crit level adds a little less.
    static float CritIncrementFactor(int level, int halfPointLevels);
};
