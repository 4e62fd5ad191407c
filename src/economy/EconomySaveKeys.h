#pragma once
// Every save-store key the economy writes, in one place. "SoulShards" is global (shared by
// both save slots, see PPAdapter::NoSlotKeys); every other key here belongs to the current
// slot. The quests write only in the normal slot.
#include <string_view>

namespace EconomySaveKeys {

// Currencies.
inline constexpr std::string_view SoulShards = "SoulShards";                    // int, global
inline constexpr std::string_view EssenceCount = "EssenceCount";                // int
inline constexpr std::string_view DragonEssences = "DragonEssences";            // int

// Quest book: the last daily boundary applied ("o" date text, UTC), and the panel's tab.
inline constexpr std::string_view LastDailyResetTimeUTC = "LastDailyResetTimeUTC";
inline constexpr std::string_view QuestUIShowDaily = "QuestUIShowDaily";        // int, 1 daily / 0 repeatable
// Each quest keeps its keys under "RQ_<name>_<field>" (repeatable) or "DQ_<name>_<field>"
// (daily); fields: C counter, CC completions, CS stacks, IC completed, HR has reward,
// ICl claimed, LD date text.
inline constexpr std::string_view RepeatableQuestPrefix = "RQ_";
inline constexpr std::string_view DailyQuestPrefix = "DQ_";

// Spin tickets and the wheel's open button, written even while no wheel exists.
inline constexpr std::string_view SpinTicketBalance = "DailySpin.TicketBalance";  // int
inline constexpr std::string_view SpinOpenPanelUnlocked = "DailySpin.OpenPanelUnlocked";  // int, 1 unlocked

}  // namespace EconomySaveKeys
