#pragma once
// The pets of pets.json: the catalogue with generated icons, the stat templates, the
// requirement text per equipment slot, the summon tables per pet draw level, the stone
// amounts per rarity, the summon buttons and the eternal-wave slot unlocks. The code
// carries the defaults; the file overrides them.
#include <string>
#include <string_view>
#include <vector>

#include "pets/PetRecords.h"

namespace MyGame {
class DataFile;
}
struct PetTuning;

namespace PetCatalog {

inline constexpr std::string_view FileName = "pets.json";
inline constexpr std::string_view PassivesFileName = "petPassives.json";

struct DrawButtonData {
    int pets = 1;
    int cost = 10;
};

struct Catalogue {
    std::vector<PetRef> pets;
    // Every passive asset, by its saved name; the pets' tier lists point into it.
    std::vector<PetPassiveRef> passives;
    std::vector<PetStatTemplate> statTemplates;
    std::vector<std::string> slotRequirements;
    std::vector<PetSpawnConfiguration> spawnConfigurations;
    std::vector<PetRarityBondingStoneReward> bondingStoneAmountByRarity;
    std::vector<DrawButtonData> drawButtons;
    std::vector<UnlockablePetSlot> slotUnlocks;
};

bool ParseRarity(std::string_view name, PetRarity& out);
std::string_view RarityName(PetRarity rarity);
bool ParseStatType(std::string_view name, StatType& out);
std::string_view PetTypeName(PetType type);
std::string IconName(std::string_view petName);
engine::Color RarityColor(PetRarity rarity);

// `passives` is petPassives.json; without it the code's assets stand.
Catalogue Read(const MyGame::DataFile& data, const MyGame::DataFile* passives = nullptr);
// The passive assets of petPassives.json over the code's (the makers of
// pets/passives/PetPassiveClasses.h build each by its "class").
std::vector<PetPassiveRef> ReadPassives(const MyGame::DataFile* passives);
// Writes the catalogue into the record the manager is given before it wakes.
void Apply(PetTuning& tuning, const Catalogue& catalogue);

}  // namespace PetCatalog
