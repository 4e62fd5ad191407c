/*
 * Computes what a stat level costs and is worth, and builds the definitions from JSON records.
 * Both curves depend only on the level and the stat's own fields, so any level can be priced
 * without the ones before it. LoadAll starts each stat from the struct's defaults and lets one
 * shared table fill in the tunable fields.
 */
#include "eternal/EternalStats.h"

#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/format/NumberFormatter.h"

// Level 1 returns baseCost without flooring it. With the default curve level 2 costs floor(2^1.15)
// = 2 and level 10 costs floor(10^1.15) = 14; with multiplicative growth, a base of 5 and a growth
// of 2, level 3 costs 5 x 2^2 = 20.
engine::BigDouble EternalStats::GetCostForLevel(int targetLevel) const {
    if (targetLevel < 1) return engine::BigDouble::Zero;
    if (targetLevel == 1) return baseCost;
    const engine::BigDouble factor = costUsesMultiplicativeGrowth
                                         ? engine::BigDouble::Pow(engine::BigDouble(costGrowthBase), static_cast<double>(targetLevel - 1))
                                         : engine::BigDouble::Pow(engine::BigDouble(targetLevel), static_cast<double>(costExponent));
    return engine::BigDouble::Floor(baseCost * factor);
}

// Level 1 gives exactly baseValue in both forms. With the defaults level 3 gives 0.02 + 0.02 x 2 =
// 0.06.
float EternalStats::GetValueForLevel(int level) const {
    if (level < 1) return 0.0f;
    if (valueUsesMultiplicativeGrowth) return baseValue * std::pow(valueGrowthBase, static_cast<float>(level - 1));
    return baseValue + valueIncreasePerLevel * static_cast<float>(level - 1);
}

// A percentage is held as a fraction, so 0.02 is shown as 2.00%.
std::string EternalStats::GetFormattedValue(float value) const {
    if (isPercentage) return NumberFormatter::FormatPercentFraction(value, 2);
    return NumberFormatter::FormatStat(engine::BigDouble(value), 2);
}

namespace {

// Ties JSON keys to fields. The id and the name are not in it, because LoadAll reads them itself.
const MyGame::TuningTable<EternalStats>& StatTable() {
    using Table = MyGame::TuningTable<EternalStats>;
    // Built on the first call and shared by later loads.
    static const Table table{
        Table::Field("description", &EternalStats::descriptionTemplate),
        Table::Field("icon", &EternalStats::icon, std::string()),
        Table::Field("costExponent", &EternalStats::costExponent, 0.0f, 10.0f),
        Table::Field("costUsesMultiplicativeGrowth", &EternalStats::costUsesMultiplicativeGrowth),
        Table::Field("costGrowthBase", &EternalStats::costGrowthBase, 1.0f, 100.0f),
        Table::Field("baseValue", &EternalStats::baseValue, -1000.0f, 1000.0f),
        Table::Field("valueIncreasePerLevel", &EternalStats::valueIncreasePerLevel, -1000.0f, 1000.0f),
        Table::Field("valueUsesMultiplicativeGrowth", &EternalStats::valueUsesMultiplicativeGrowth),
        Table::Field("valueGrowthBase", &EternalStats::valueGrowthBase, 0.0f, 100.0f),
        Table::Field("isPercentage", &EternalStats::isPercentage),
        Table::Field("maxLevel", &EternalStats::maxLevel, 0, 1000000),
        // A plain number in [0, 1e15], 1 when absent.
        Table::Custom("baseCost",
                      [](const MyGame::DataFile& d, const std::string& p, EternalStats& s) {
                          s.baseCost = engine::BigDouble(d.Get(p, 1.0, 0.0, 1e15));
                      }),
    };
    return table;
}

}  // namespace

std::vector<EternalStats> EternalStats::LoadAll(std::string_view text) {
    const MyGame::DataFile data = text.empty() ? MyGame::DataFile("eternalStats.json")
                                               : MyGame::DataFile::FromText("eternalStats.json", text);
    std::vector<EternalStats> out;
    for (const MyGame::DataFile& r : data.Records("stats")) {
        EternalStats s;
        s.statID = r.Get("id", std::string());
        // Levels are stored by id, so a record without one is dropped. Repeated ids are kept here;
        // MergeResourceStats filters them.
        if (s.statID.empty()) continue;
        s.statName = r.Get("name", s.statID);
        MyGame::ApplyTuning(r, StatTable(), s);
        out.push_back(std::move(s));
    }
    return out;
}

