#pragma once
// Every save-store key the economy writes, in one place (its table is in CurrencyManager.cpp).
// "SoulShards" is global (shared by both save slots); every other key here belongs to the
// current slot. The quests write only in the normal slot.
#include <string_view>

#include "app/save/SaveTable.h"

namespace EconomySaveKeys {

// Currencies.
inline constexpr MyGame::SaveKey<int> SoulShards{"SoulShards", 0, MyGame::SaveScope::Global};
inline constexpr MyGame::SaveKey<int> EssenceCount{"EssenceCount", 0};
inline constexpr MyGame::SaveKey<int> DragonEssences{"DragonEssences", 0};

// Quest book: the last daily boundary applied ("o" date text, UTC), and the panel's tab.
inline constexpr MyGame::SaveKey<std::string_view> LastDailyResetTimeUTC{"LastDailyResetTimeUTC", ""};
inline constexpr MyGame::SaveKey<int> QuestUIShowDaily{"QuestUIShowDaily", 1};  // 1 daily / 0 repeatable
// Each quest keeps its keys under "RQ_<name>_<field>" (repeatable) or "DQ_<name>_<field>"
// (daily); fields: C counter, CC completions, CS stacks, IC completed, HR has reward,
// ICl claimed, LD date text.
inline constexpr std::string_view RepeatableQuestPrefix = "RQ_";
inline constexpr std::string_view DailyQuestPrefix = "DQ_";

// Spin tickets and the wheel's open button, written even while no wheel exists.
inline constexpr MyGame::SaveKey<int> SpinTicketBalance{"DailySpin.TicketBalance", 0};
inline constexpr MyGame::SaveKey<bool> SpinOpenPanelUnlocked{"DailySpin.OpenPanelUnlocked", false};
// The wheel's last win and three values it only carries over ("o" dates, UTC).
inline constexpr MyGame::SaveKey<std::string_view> SpinLastRewardId{"DailySpin.LastRewardId", ""};
inline constexpr MyGame::SaveKey<std::string_view> SpinLastRewardSummary{"DailySpin.LastRewardSummary", ""};
inline constexpr MyGame::SaveKey<int> SpinSpinsUsed{"DailySpin.SpinsUsed", 0};
inline constexpr MyGame::SaveKey<std::string_view> SpinLastResetUtc{"DailySpin.LastResetUtc", ""};
inline constexpr MyGame::SaveKey<std::string_view> SpinLastTicketRewardResetUtc{"DailySpin.LastSpinTicketRewardResetUtc", ""};

// Sandglasses and artifact grants (per slot): the saved pickups (JSON), today's drop attempts
// and artifact cards handed out, and the daily stamp ("o" date, UTC).
inline constexpr MyGame::SaveKey<std::string_view> SandglassData{"SandglassData", ""};
inline constexpr MyGame::SaveKey<int> SandglassDailyAttempts{"Sandglass_DailyAttempts", 0};
inline constexpr MyGame::SaveKey<int> SandglassDailyArtifactDrops{"Sandglass_DailyArtifactDrops", 0};
inline constexpr MyGame::SaveKey<std::string_view> SandglassLastResetUtc{"Sandglass_LastResetUtc", ""};

// Ranks: one flag per claimed rank target ("RankTargetClaimed_<tier>_<stage>", formerly
// "RankTargetClaimed_<world>"), and the daily strip, shared by both slots.
inline constexpr std::string_view RankTargetClaimedPrefix = "RankTargetClaimed_";
inline constexpr MyGame::SaveKey<int> DailyRewardClaimedToday{"DailyRewardClaimedToday_v2", 0, MyGame::SaveScope::Global};
inline constexpr MyGame::SaveKey<std::string_view> LastDailyRewardClaimDate{"LastDailyRewardClaimDate_v2", "",
                                                                           MyGame::SaveScope::Global};
inline constexpr MyGame::SaveKey<int> CurrentDailyDay{"CurrentDailyDay_v2", 0, MyGame::SaveScope::Global};
inline constexpr MyGame::SaveKey<std::string_view> LastDailySyncDate{"LastDailySyncDate_v2", "", MyGame::SaveScope::Global};

// Event portals: entries left and the last save's time ("o" text, UTC) per portal, and
// the goblin portal's milestone unlock and free entry (1 set, anything else unset).
inline constexpr MyGame::SaveKey<int> GoblinChargesKey{"GoblinDungeonCharges", 2};
inline constexpr MyGame::SaveKey<std::string_view> GoblinLastResetKey{"GoblinDungeonLastReset", ""};
inline constexpr MyGame::SaveKey<int> ChaosChargesKey{"ChaosEventCharges", 2};
inline constexpr MyGame::SaveKey<std::string_view> ChaosLastResetKey{"ChaosEventLastReset", ""};
inline constexpr MyGame::SaveKey<int> SkullChargesKey{"SkullbreakerCharges", 2};
inline constexpr MyGame::SaveKey<std::string_view> SkullLastResetKey{"SkullbreakerLastReset", ""};
inline constexpr MyGame::SaveKey<int> EldChargesKey{"EldrynoxCharges", 1};
inline constexpr MyGame::SaveKey<std::string_view> EldLastResetKey{"EldrynoxLastReset", ""};
inline constexpr MyGame::SaveKey<int> TreasureChestChargesKey{"TreasureChestEventCharges", 2};
inline constexpr MyGame::SaveKey<std::string_view> TreasureChestLastResetKey{"TreasureChestEventLastReset", ""};
inline constexpr MyGame::SaveKey<int> GoblinForcedUnlockByMilestoneKey{"GoblinEventForcedUnlockByMilestone", 0};
inline constexpr MyGame::SaveKey<int> GoblinMilestoneFreeEntryGrantedKey{"GoblinEventMilestoneFreeEntryGranted", 0};
inline constexpr MyGame::SaveKey<int> GoblinMilestoneFreeEntryAvailableKey{"GoblinEventMilestoneFreeEntryAvailable", 0};

// The milestone track: "MilestoneManager_v3_<index>_<field>" per milestone (Progress, Completed,
// Claimed, TimesClaimed, ActivatedForTimesClaimed) and "MilestoneManager_v3_<name>" for the
// track (LoopNumber, LoopOrder, IntroCompleted, first-equip and screen-unlock flags). All global;
// their table is in rewards/MilestoneManager.cpp.
inline constexpr std::string_view MilestonePrefix = "MilestoneManager_v3_";

}  // namespace EconomySaveKeys
