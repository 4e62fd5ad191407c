#pragma once
// Every save-store key the soul armory writes (the table is in SoulArmoryLoadouts.cpp).
#include <string_view>

#include "app/save/SaveTable.h"

namespace CardSaveKeys {

using MyGame::SaveKey;
using MyGame::SaveScope;

// Per slot: the cards with the soul power total, and the loadouts naming them by id.
inline constexpr SaveKey<std::string_view> SoulArmoryInventory{"SoulArmoryInventory", ""};
inline constexpr SaveKey<std::string_view> AllCardLoadouts{"allCardLoadouts", ""};
// Extracted cards kept for their restore window.
inline constexpr SaveKey<std::string_view> SoulArmoryDeletedCards{"SoulArmoryDeletedCards", ""};
// The loadout bosses switch to; -1 none.
inline constexpr SaveKey<int> CardBossLoadoutIndex{"CardBossLoadoutIndex", -1};
// Shared by both slots: the eternal auto-use switch (1 on), the artifact pool and the
// marker of its one-time cap.
inline constexpr SaveKey<int> EternalAutoActivateCards{"EternalAutoActivateCards", 0, SaveScope::Global};
inline constexpr SaveKey<std::string_view> SoulArmorySharedArtifacts{"SoulArmorySharedArtifacts", "",
                                                                      SaveScope::Global};
inline constexpr SaveKey<int> SoulArmoryFreeArtifactClamp{"SoulArmoryFreeArtifactClamp_v1", 0, SaveScope::Global};
// The legendary codex, shared by both save slots:
// {"progressList":[{"prefix":7,"level":3,"currentXp":1},...]} (its table is in LegendaryCodexManager.cpp).
inline constexpr SaveKey<std::string_view> LegendaryCodexProgress{"LegendaryCodexProgress", "", SaveScope::Global};
// The spell and card loadouts move together; held at 1.
inline constexpr SaveKey<int> LoadoutLinkEnabled{"LoadoutLinkEnabled", 1, SaveScope::Global};

// Older per-slot armory saves, read raw (past the slot scoping) to move their artifacts out:
// the inventory's own entries in each slot and its bare pre-slot copy.
inline constexpr SaveKey<std::string_view> NormalSlotStoredInventory{"save_SoulArmoryInventory", "", SaveScope::Store};
inline constexpr SaveKey<std::string_view> EternalSlotStoredInventory{"save_eternal_SoulArmoryInventory", "",
                                                                       SaveScope::Store};
inline constexpr SaveKey<std::string_view> UnscopedStoredInventory = SoulArmoryInventory.Raw();

}  // namespace CardSaveKeys
