#pragma once
// Every save-store key the soul flask, its soul bank, its buffs and its legendary orbs
// write (the table is in FlaskSaveKeys.cpp).
#include <string_view>

#include "app/save/SaveTable.h"
#include "eternal/EternalSaves.h"

namespace FlaskSaveKeys {

using MyGame::SaveKey;
using MyGame::SaveScope;

// Orb loadouts, one record per save slot under a global key; the older key is read for the
// normal slot only. The reset markers: the one-time unequip-all version applied per slot.
inline constexpr SaveKey<std::string_view> LegendaryOrbSaveDataNormal{"LegendaryOrbSaveData_Normal", "",
                                                                       SaveScope::Global};
inline constexpr SaveKey<std::string_view> LegendaryOrbSaveDataEternal{"LegendaryOrbSaveData_Eternal", "",
                                                                        SaveScope::Global};
inline constexpr SaveKey<std::string_view> LegendaryOrbSaveDataLegacy{"LegendaryOrbSaveData", "", SaveScope::Global};
inline constexpr SaveKey<int> OrbsResetVersionNormal{"Orbs_Reset_Version_Normal", 0, SaveScope::Global};
inline constexpr SaveKey<int> OrbsResetVersionEternal{"Orbs_Reset_Version_Eternal", 0, SaveScope::Global};
inline constexpr SaveKey<int> OrbsResetVersionLegacy{"Orbs_Reset_Version", 0, SaveScope::Global};
// Every orb key is shared by both save slots, also one a later build names: the two
// families stay global whatever their full names.
inline constexpr MyGame::SaveKeyFamily LegendaryOrbFamily{"LegendaryOrb", MyGame::SaveType::Record, SaveScope::Global};
inline constexpr MyGame::SaveKeyFamily OrbsFamily{"Orbs_", MyGame::SaveType::Int, SaveScope::Global};

// The soul bank.
inline constexpr SaveKey<int> TotalSouls{"TotalSouls", 0};
// The souls a dealt draw took while its card is not yet kept: written in the spend's commit,
// gone in the commit that keeps the card (or pays the gamble). A start that finds it gives the
// souls back, so a game killed between the deal and the pick loses nothing.
inline constexpr SaveKey<int> OpenDrawSouls{"FlaskOpenDrawSouls", 0};
// The normal slot's total while an eternal run plays (kept raw in the store, present only then).
inline constexpr SaveKey<int> NormalTotalSoulsBeforeEternal{"EternalWave_NormalTotalSoulsBeforeRun", 0,
                                                            SaveScope::Global};

// The flask's level.
inline constexpr SaveKey<int> PlayerLevel{"PlayerLevel", 1};
inline constexpr SaveKey<int> SpawnCounterThisLevel{"SpawnCounterThisLevel", 0};
inline constexpr SaveKey<bool> HasAscendedOnce{"HasAscendedOnce", false, SaveScope::Global};
inline constexpr SaveKey<float> LegendaryPityBonusPercent{"LegendaryPityBonusPercent", 0.0f};

// The eternal slot's flask: the next refill's due time as tick text (absent while full), its
// first set-up in a run, the run's spell-offer rolls and offers dealt; the run's pending
// opening refill (written when an eternal run begins, consumed once).
inline constexpr SaveKey<std::string_view> EternalRefillEndTicks{"EternalHourlyRefillEndTicksUtc", ""};
// The two opening keys are the eternal session's: it sets them when a run begins.
inline constexpr SaveKey<int> EternalInitialFlaskInitSeen = EternalSaves::InitialFlaskInitSeen;
inline constexpr SaveKey<int> EternalInitialChargeRefillPending = EternalSaves::InitialChargeRefillPending;
inline constexpr SaveKey<int> EternalLegendarySpellRollIndex{"EternalLegendarySpellRollIndex", 0};
inline constexpr SaveKey<int> EternalLegendaryCount{"EternalLegendaryCount", 0};

// The four buffs: soul chance, attack damage, max health, game speed.
struct BuffKeys {
    SaveKey<int> level;
    SaveKey<float> timeLeft;
    SaveKey<int> charges;
    SaveKey<bool> firstFreeUsed;
};
inline constexpr int BuffChargeLimit = 3;
inline constexpr BuffKeys Buffs[4] = {
    {{"SoulBuffLevel", 0}, {"SoulBuffTimeLeft", 0.0f}, {"SoulBuffCharges", BuffChargeLimit},
     {"FlaskBuffFirstFreeUsed_Soul", false}},
    {{"AttackBuffLevel", 0}, {"AttackBuffTimeLeft", 0.0f}, {"AttackBuffCharges", BuffChargeLimit},
     {"FlaskBuffFirstFreeUsed_Attack", false}},
    {{"HealthBuffLevel", 0}, {"HealthBuffTimeLeft", 0.0f}, {"HealthBuffCharges", BuffChargeLimit},
     {"FlaskBuffFirstFreeUsed_Health", false}},
    {{"GameSpeedBuffLevel", 0}, {"GameSpeedBuffTimeLeft", 0.0f}, {"GameSpeedBuffCharges", BuffChargeLimit},
     {"FlaskBuffFirstFreeUsed_GameSpeed", false}},
};
// Older single flag: 1 marks all four first uses spent (read, never written).
inline constexpr SaveKey<bool> BuffFirstFreeUsedLegacy{"FlaskBuffFirstFreeUsed", false};
// Tick counts (100 ns since 0001-01-01 UTC) as text; absent when unset.
inline constexpr SaveKey<std::string_view> BuffNextRechargeTicks{"FlaskBuffNextRechargeTicks", ""};
inline constexpr SaveKey<std::string_view> BuffActiveTimerLastUtcTicks{"FlaskBuffActiveTimerLastUtcTicks", ""};
inline constexpr SaveKey<int> BuffChargeSystemVersion{"FlaskBuffChargeSystemVersion", 0};
// Older daily-reset marker: only tested and deleted.
inline constexpr SaveKey<std::string_view> BuffLastResetDayId{"FlaskBuffLastResetDayId", ""};

}  // namespace FlaskSaveKeys
