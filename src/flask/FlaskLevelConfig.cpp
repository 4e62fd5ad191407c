/*
 * Builds the flask's level list from a data file, one FlaskLevelConfig for each record under
 * "levels". Numbers and flags go through two tuning tables that pair a key with its member and,
 * for numbers, a range. Rarity names are matched by hand, because they fill a list instead of a
 * single member. A record starts from the struct's defaults, so its position gives the level
 * number unless the data sets one.
 */
#include "flask/FlaskLevelConfig.h"

#include <string>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"

const MyGame::TuningTable<RaritySpawnChances>& RarityChancesTable() {
    using Table = MyGame::TuningTable<RaritySpawnChances>;
    // A function-local static is built on the first call and lives on, so the returned reference
    // stays valid.
    static const Table table{
        Table::Field("commonChance", &RaritySpawnChances::commonChance, 0.0f, 100000.0f),
        Table::Field("uncommonChance", &RaritySpawnChances::uncommonChance, 0.0f, 100000.0f),
        Table::Field("rareChance", &RaritySpawnChances::rareChance, 0.0f, 100000.0f),
        Table::Field("epicChance", &RaritySpawnChances::epicChance, 0.0f, 100000.0f),
        Table::Field("legendaryChance", &RaritySpawnChances::legendaryChance, 0.0f, 100000.0f),
        Table::Field("mythicChance", &RaritySpawnChances::mythicChance, 0.0f, 100000.0f),
    };
    return table;
}

namespace {

const MyGame::TuningTable<FlaskLevelConfig>& LevelTable() {
    using Table = MyGame::TuningTable<FlaskLevelConfig>;
    static const Table table{
        Table::Field("level", &FlaskLevelConfig::level, 1, 1000),
        Table::Field("sliderMaxValue", &FlaskLevelConfig::sliderMaxValue, 1.0f, 1e9f),
        Table::Field("minutesPerCharge", &FlaskLevelConfig::minutesPerCharge, 0.0f, 100000.0f),
        Table::Field("spawnsToNextLevel", &FlaskLevelConfig::spawnsToNextLevel, 1, 1000000),
        Table::Field("extraCharges", &FlaskLevelConfig::extraCharges, 0, 16),
        Table::Field("enableGambleCard", &FlaskLevelConfig::enableGambleCard),
    };
    return table;
}

}  // namespace

std::vector<FlaskLevelConfig> ReadFlaskLevelConfigs(const MyGame::DataFile& data) {
    std::vector<FlaskLevelConfig> levels;
    for (const MyGame::DataFile& rec : data.Records("levels")) {
        FlaskLevelConfig c;
        // A level without its number is the next one.
        c.level = static_cast<int>(levels.size()) + 1;
        MyGame::ApplyTuning(rec, LevelTable(), c);
        MyGame::ApplyTuning(rec, RarityChancesTable(), c.chances, "chances.");
        std::vector<Rarity> unlocked;
        for (const auto& name : rec.Array("unlockedRarities")) {
            bool known = false;
            // A non-string entry fails the loop condition, which keeps get<std::string>() from
            // throwing on it. Matching stops at Legendary, so a name for a later rarity ends in
            // the note below.
            for (int r = 0; r <= static_cast<int>(Rarity::Legendary) && name.is_string(); ++r)
                if (RarityName(static_cast<Rarity>(r)) == name.get<std::string>()) {
                    unlocked.push_back(static_cast<Rarity>(r));
                    known = true;
                }
            if (!known) rec.Note("unlockedRarities", name.dump() + " is not a rarity name; left out");
        }
        // When this is false, the level keeps its default list of Common alone.
        if (rec.ReplacesDefault("unlockedRarities", unlocked.size())) c.unlockedRarities = std::move(unlocked);
        levels.push_back(std::move(c));
    }
    return levels;
}
