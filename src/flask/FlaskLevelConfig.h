#pragma once
// One level of the soul flask as the designer sets it (data/flask.json "levels").
#include <vector>

#include "cards/SoulCardTypes.h"

// Rarity weights in whole percents (a set adding up to 100 reads as percent chances).
struct RaritySpawnChances {
    float commonChance = 0;
    float uncommonChance = 0;
    float rareChance = 0;
    float epicChance = 0;
    float legendaryChance = 0;
    float mythicChance = 25;  // read in the eternal slot only
};

struct FlaskLevelConfig {
    int level = 1;
    float sliderMaxValue = 2;     // fixed souls per charge (dynamic capacity off, eternal slot)
    float minutesPerCharge = 0;   // 0 or less: the flask's default minutes for the level
    int spawnsToNextLevel = 10;   // draws that lead to the next level
    int extraCharges = 0;         // charges this level adds
    std::vector<Rarity> unlockedRarities{Rarity::Common};
    RaritySpawnChances chances;
    bool enableGambleCard = false;
};

namespace MyGame {
class DataFile;
template <class R>
class TuningTable;
}  // namespace MyGame

// The weights' fields as a data file names them (a level's "chances", the eternal slot's).
const MyGame::TuningTable<RaritySpawnChances>& RarityChancesTable();

// The levels of a flask data file ("levels"), level 1 first; empty when the file has none.
std::vector<FlaskLevelConfig> ReadFlaskLevelConfigs(const MyGame::DataFile& data);
