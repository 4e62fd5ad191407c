/*
 * Builds one save table named "armory" from the header's keys during static initialisation; the
 * pity counters enter as two Int prefix families, since each rarity completes its own key.
 */
#include "armory/ArmorySaveKeys.h"

namespace {
using namespace ArmorySaveKeys;
const MyGame::SaveTable<> saves(
    "armory",
    {CurrentBowLevel, CurrentBowPoints, CurrentArmorLevel, CurrentArmorPoints, CurrentSpellLevel, CurrentSpellPoints,
     CurrentPetLevel, CurrentPetPoints, CurrentPetParagonLevel, CurrentPetParagonPoints, PlayerInventory,
     PlayerArmorInventory, MyGame::SaveKeyFamily{BowPityPrefix, MyGame::SaveType::Int},
     MyGame::SaveKeyFamily{ArmorPityPrefix, MyGame::SaveType::Int}, EquippedBowName, EquippedArmorName});
}  // namespace
