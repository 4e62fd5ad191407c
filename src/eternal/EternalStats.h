#pragma once
// One eternal stat as the designers define it (data/eternalStats.json): its texts, its cost
// curve in eternal souls and its value curve by level.
//
//   cost of level n: baseCost for n = 1, else floor(baseCost x n^costExponent)
//                    (or x costGrowthBase^(n - 1) with costUsesMultiplicativeGrowth)
//   value at level n: 0 below 1, baseValue + valueIncreasePerLevel x (n - 1)
//                    (or baseValue x valueGrowthBase^(n - 1) with valueUsesMultiplicativeGrowth)
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/BigDouble.h"

struct EternalStats {
    std::string statID;
    std::string statName;
    std::string descriptionTemplate = "+{0}% Boss Damage";
    std::string icon;
    engine::BigDouble baseCost = engine::BigDouble(1);
    float costExponent = 1.15f;
    bool costUsesMultiplicativeGrowth = false;
    float costGrowthBase = 2;
    float baseValue = 0.02f;
    float valueIncreasePerLevel = 0.02f;
    bool valueUsesMultiplicativeGrowth = false;
    float valueGrowthBase = 2;
    bool isPercentage = true;
    float displayMultiplier = 1;  // carried, not read
    int maxLevel = 0;             // below 1: no limit
    bool applyOnPrestigeOnly = false;  // carried, not read

    engine::BigDouble GetCostForLevel(int targetLevel) const;
    float GetValueForLevel(int level) const;
    // "2.00%" for a percentage, else the stat form with two decimals when small.
    std::string GetFormattedValue(float value) const;
    bool HasLevelCap() const { return maxLevel >= 1; }
    // The definitions of data/eternalStats.json "stats" (or of the text given, tests).
    static std::vector<EternalStats> LoadAll(std::string_view text = {});
};
