#include "flask/FlaskLevelConfig.h"

#include <string>

#include "app/data/DataFile.h"

std::vector<FlaskLevelConfig> ReadFlaskLevelConfigs(const MyGame::DataFile& data) {
    std::vector<FlaskLevelConfig> levels;
    for (const MyGame::DataFile& rec : data.Records("levels")) {
        FlaskLevelConfig c;
        c.level = rec.Get("level", static_cast<int>(levels.size()) + 1, 1, 1000);
        c.sliderMaxValue = rec.Get("sliderMaxValue", c.sliderMaxValue, 1.0f, 1e9f);
        c.minutesPerCharge = rec.Get("minutesPerCharge", c.minutesPerCharge, 0.0f, 100000.0f);
        c.spawnsToNextLevel = rec.Get("spawnsToNextLevel", c.spawnsToNextLevel, 1, 1000000);
        c.extraCharges = rec.Get("extraCharges", c.extraCharges, 0, 16);
        std::vector<Rarity> unlocked;
        for (const auto& name : rec.Array("unlockedRarities")) {
            bool known = false;
            for (int r = 0; r <= static_cast<int>(Rarity::Legendary) && name.is_string(); ++r)
                if (RarityName(static_cast<Rarity>(r)) == name.get<std::string>()) {
                    unlocked.push_back(static_cast<Rarity>(r));
                    known = true;
                }
            if (!known) rec.Note("unlockedRarities", name.dump() + " is not a rarity name; left out");
        }
        if (rec.ReplacesDefault("unlockedRarities", unlocked.size())) c.unlockedRarities = std::move(unlocked);
        c.chances.commonChance = rec.Get("chances.commonChance", c.chances.commonChance, 0.0f, 100000.0f);
        c.chances.uncommonChance = rec.Get("chances.uncommonChance", c.chances.uncommonChance, 0.0f, 100000.0f);
        c.chances.rareChance = rec.Get("chances.rareChance", c.chances.rareChance, 0.0f, 100000.0f);
        c.chances.epicChance = rec.Get("chances.epicChance", c.chances.epicChance, 0.0f, 100000.0f);
        c.chances.legendaryChance = rec.Get("chances.legendaryChance", c.chances.legendaryChance, 0.0f, 100000.0f);
        c.chances.mythicChance = rec.Get("chances.mythicChance", c.chances.mythicChance, 0.0f, 100000.0f);
        c.enableGambleCard = rec.Get("enableGambleCard", c.enableGambleCard);
        levels.push_back(std::move(c));
    }
    return levels;
}
