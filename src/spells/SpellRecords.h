#pragma once
// The saved records of the spells and the draw chance lists of the designer data.
#include <string>
#include <vector>

#include "engine/data/JsonRecord.h"
#include "armory/SpellRarity.h"

struct SpellInstanceData {
    std::string spellName;
    int progress = 0;
    bool isPendingCast = false;  // written false, never read
    int level = 0;
    int maxProgress = 0;
    bool isNewlyAcquired = false;
};
VELLISK_RECORD(SpellInstanceData, spellName, progress, isPendingCast, level, maxProgress, isNewlyAcquired)

struct SpellInventoryWrapper {
    std::vector<SpellInstanceData> spellInstances;
};
VELLISK_RECORD(SpellInventoryWrapper, spellInstances)

// One slot of a stored loadout: only the name is read back.
struct EquippedSpellData {
    std::string spellName;
    float currentCooldown = 0;
    bool isPendingCast = false;
    int maxCharges = 1;
    int currentCharges = 1;
};
VELLISK_RECORD(EquippedSpellData, spellName, currentCooldown, isPendingCast, maxCharges, currentCharges)

struct LoadoutData {
    std::vector<EquippedSpellData> equippedSpellsInLoadout;
};
VELLISK_RECORD(LoadoutData, equippedSpellsInLoadout)

struct AllLoadoutsDataWrapper {
    std::vector<LoadoutData> allLoadouts;
    int lastActiveLoadoutIndex = 0;
};
VELLISK_RECORD(AllLoadoutsDataWrapper, allLoadouts, lastActiveLoadoutIndex)

struct SpellRaritySpawnChance {
    SpellRarity rarity = SpellRarity::Common;
    float chance = 0;  // a weight
};

// The chances of one spell draw level.
struct SpellSpawnConfiguration {
    SpellRarity rarity = SpellRarity::Common;  // a label only
    std::vector<SpellRaritySpawnChance> spawnChances;
};

