#include "eternal/EternalStats.h"

#include <cmath>

#include "app/data/DataFile.h"
#include "app/format/NumberFormatter.h"

engine::BigDouble EternalStats::GetCostForLevel(int targetLevel) const {
    if (targetLevel < 1) return engine::BigDouble::Zero;
    if (targetLevel == 1) return baseCost;
    const engine::BigDouble factor = costUsesMultiplicativeGrowth
                                         ? engine::BigDouble::Pow(engine::BigDouble(costGrowthBase), static_cast<double>(targetLevel - 1))
                                         : engine::BigDouble::Pow(engine::BigDouble(targetLevel), static_cast<double>(costExponent));
    return engine::BigDouble::Floor(baseCost * factor);
}

float EternalStats::GetValueForLevel(int level) const {
    if (level < 1) return 0.0f;
    if (valueUsesMultiplicativeGrowth) return baseValue * std::pow(valueGrowthBase, static_cast<float>(level - 1));
    return baseValue + valueIncreasePerLevel * static_cast<float>(level - 1);
}

std::string EternalStats::GetFormattedValue(float value) const {
    if (isPercentage) return NumberFormatter::FormatPercentFraction(value, 2);
    return NumberFormatter::FormatStat(engine::BigDouble(value), 2);
}

std::vector<EternalStats> EternalStats::LoadAll(std::string_view text) {
    const MyGame::DataFile data = text.empty() ? MyGame::DataFile("eternalStats.json")
                                               : MyGame::DataFile::FromText("eternalStats.json", text);
    std::vector<EternalStats> out;
    for (const MyGame::DataFile& r : data.Records("stats")) {
        EternalStats s;
        s.statID = r.Get("id", std::string());
        if (s.statID.empty()) continue;
        s.statName = r.Get("name", s.statID);
        s.descriptionTemplate = r.Get("description", s.descriptionTemplate);
        s.icon = r.Get("icon", std::string());
        s.baseCost = engine::BigDouble(r.Get("baseCost", 1.0, 0.0, 1e15));
        s.costExponent = r.Get("costExponent", s.costExponent, 0.0f, 10.0f);
        s.costUsesMultiplicativeGrowth = r.Get("costUsesMultiplicativeGrowth", s.costUsesMultiplicativeGrowth);
        s.costGrowthBase = r.Get("costGrowthBase", s.costGrowthBase, 1.0f, 100.0f);
        s.baseValue = r.Get("baseValue", s.baseValue, -1000.0f, 1000.0f);
        s.valueIncreasePerLevel = r.Get("valueIncreasePerLevel", s.valueIncreasePerLevel, -1000.0f, 1000.0f);
        s.valueUsesMultiplicativeGrowth = r.Get("valueUsesMultiplicativeGrowth", s.valueUsesMultiplicativeGrowth);
        s.valueGrowthBase = r.Get("valueGrowthBase", s.valueGrowthBase, 0.0f, 100.0f);
        s.isPercentage = r.Get("isPercentage", s.isPercentage);
        s.maxLevel = r.Get("maxLevel", s.maxLevel, 0, 1000000);
        out.push_back(std::move(s));
    }
    return out;
}

