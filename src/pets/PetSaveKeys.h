#pragma once
// The pets' keys. Every key starting with "pet" (any case) is global: both save slots
// share the collection; the equipment states are kept apart by the slot's suffix.
#include "app/save/SaveTable.h"

namespace PetSaves {

using MyGame::SaveKey;
using MyGame::SaveKeyFamily;
using MyGame::SaveScope;
using MyGame::SaveType;
using Text = std::string_view;

inline constexpr SaveKey<Text> Inventory{"petInventory", "", SaveScope::Global};
inline constexpr SaveKey<Text> SlotStatesNormal{"petSlotStates_v2_normal", "", SaveScope::Global};
inline constexpr SaveKey<Text> SlotStatesEternal{"petSlotStates_v2_eternal", "", SaveScope::Global};
inline constexpr SaveKey<int> BondingStones{"petBondingStones", 0, SaveScope::Global};
inline constexpr SaveKey<int> AwakeningStones{"petAwakeningStones", 0, SaveScope::Global};
inline constexpr SaveKey<int> AwakeningMythicPity{"petAwakeningMythicPityCounter", 0, SaveScope::Global};
inline constexpr SaveKey<int> ProgressionV2Migrated{"pet_progression_v2_migrated", 0, SaveScope::Global};
inline constexpr SaveKey<int> ButtonContainerUnlocked{"PetButtonContainerUnlocked", 0, SaveScope::Global};
inline constexpr SaveKey<int> LegacySummoningScrolls{"petSummoningScrolls", 0, SaveScope::Global};
inline constexpr SaveKey<int> RollWarningThreshold{"pet_roll_warning_threshold", 0, SaveScope::Global};
// "pet_pity_<Rarity>"
inline constexpr SaveKeyFamily Pity{"pet_pity_", SaveType::Int, SaveScope::Global};
// Every other "pet…" key.
inline constexpr SaveKeyFamily AnyPetKey{"pet", SaveType::Record, SaveScope::Global};
// Older name lists, read and never written.
inline constexpr SaveKey<Text> LegacyOwnedPets{"ownedPets", ""};
inline constexpr SaveKey<Text> LegacyOwnedPetsCapital{"OwnedPets", ""};
inline constexpr SaveKey<Text> LegacyInventoryNames{"petInventoryNames", "", SaveScope::Global};
inline constexpr SaveKey<Text> LegacyPetInventory{"PetInventory", "", SaveScope::Global};
inline constexpr SaveKey<Text> LegacyPetInventorySnake{"pet_inventory", "", SaveScope::Global};

}  // namespace PetSaves
