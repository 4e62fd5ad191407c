#pragma once
// Every save-store key of the armory (draw levels, bows, armours, the equipped items), in
// one place; the table is in ArmorySaveKeys.cpp. All of them belong to the current save
// slot, so the normal and the eternal slot keep their own collections and levels.
#include <string_view>

#include "app/save/SaveTable.h"

namespace ArmorySaveKeys {

// Draw levels: level and points toward the next level, per draw kind; pet paragon.
inline constexpr MyGame::SaveKey<int> CurrentBowLevel{"currentBowLevel", 1};
inline constexpr MyGame::SaveKey<int> CurrentBowPoints{"currentBowPoints", 0};
inline constexpr MyGame::SaveKey<int> CurrentArmorLevel{"currentArmorLevel", 1};
inline constexpr MyGame::SaveKey<int> CurrentArmorPoints{"currentArmorPoints", 0};
inline constexpr MyGame::SaveKey<int> CurrentSpellLevel{"currentSpellLevel", 1};
inline constexpr MyGame::SaveKey<int> CurrentSpellPoints{"currentSpellPoints", 0};
inline constexpr MyGame::SaveKey<int> CurrentPetLevel{"currentPetLevel", 1};
inline constexpr MyGame::SaveKey<int> CurrentPetPoints{"currentPetPoints", 0};
inline constexpr MyGame::SaveKey<int> CurrentPetParagonLevel{"currentPetParagonLevel", 0};
inline constexpr MyGame::SaveKey<int> CurrentPetParagonPoints{"currentPetParagonPoints", 0};

// The owned records, pretty-printed JSON ({"bowInstances": [...]}, {"armorInstances": [...]}).
inline constexpr MyGame::SaveKey<std::string_view> PlayerInventory{"playerInventory", ""};
inline constexpr MyGame::SaveKey<std::string_view> PlayerArmorInventory{"playerArmorInventory", ""};
// One pity counter per rarity from Legendary up: "bow_pity_Legendary", "armor_pity_Mythic", ...
inline constexpr std::string_view BowPityPrefix = "bow_pity_";
inline constexpr std::string_view ArmorPityPrefix = "armor_pity_";

// The equipped items by name; deleted while nothing of the kind is equipped.
inline constexpr MyGame::SaveKey<std::string_view> EquippedBowName{"equippedBowName", ""};
inline constexpr MyGame::SaveKey<std::string_view> EquippedArmorName{"equippedArmorName", ""};

}  // namespace ArmorySaveKeys
