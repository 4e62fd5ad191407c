#pragma once
// The spells' save keys; all belong to the save slot.
#include <string_view>

#include "app/save/SaveTable.h"

namespace SpellSaveKeys {
inline constexpr MyGame::SaveKey<std::string_view> PlayerSpellInventory{"playerSpellInventory", ""};
inline constexpr MyGame::SaveKey<std::string_view> AllSpellLoadouts{"allSpellLoadouts", ""};
inline constexpr MyGame::SaveKey<int> SpellBossLoadoutIndex{"SpellBossLoadoutIndex", -1};
inline constexpr MyGame::SaveKey<int> FirstSpellForcedBoomerangDone{"FirstSpellForcedBoomerangDone", 0};
// "spell_pity_<rarity name>"
inline constexpr MyGame::SaveKeyFamily SpellPity{"spell_pity_", MyGame::SaveType::Int};
}  // namespace SpellSaveKeys
