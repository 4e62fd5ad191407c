#pragma once
// Every save key of the eternal wave's session, speedrun clock, run modifiers and spawn
// memory (the table is in EternalSaves.cpp). Session bookkeeping is global, so both
// slots see one session; the run's own records live in the slot that is current when
// they are written (the eternal slot).
#include <string_view>

#include "app/save/SaveTable.h"

namespace EternalSaves {

using MyGame::SaveKey;
using MyGame::SaveScope;

// The session: its start as decimal ticks (100 ns since 0001-01-01 UTC), the souls it
// earned, the window it belongs to, two written-only markers, and the first-boss bonus
// paid once per window.
inline constexpr SaveKey<std::string_view> SessionStartUtc{"EternalWave_SessionStartUtc", "", SaveScope::Global};
inline constexpr SaveKey<int> SessionSouls{"EternalWave_SessionSouls", 0, SaveScope::Global};
inline constexpr SaveKey<std::string_view> WindowId{"EternalWave_WindowId", "", SaveScope::Global};
inline constexpr SaveKey<int> InProgress{"EternalWave_InProgress", 0, SaveScope::Global};
inline constexpr SaveKey<int> AttemptsUsed{"EternalWave_AttemptsUsed", 0, SaveScope::Global};
inline constexpr SaveKey<int> FirstBossClaimed{"EternalWave_FirstBossClaimed", 0, SaveScope::Global};
inline constexpr SaveKey<std::string_view> FirstBossWindowId{"EternalWave_FirstBossWindowId", "", SaveScope::Global};
// Left by older builds; read by nothing, kept global so both slots agree on it.
inline constexpr SaveKey<std::string_view> LastAttemptDate{"EternalWave_LastAttemptDate", "", SaveScope::Global};
// Per slot, set when a session starts: the flask's one opening refill, and its first set-up.
inline constexpr SaveKey<int> InitialChargeRefillPending{"EternalWave_InitialChargeRefillPending", 0};
inline constexpr SaveKey<int> InitialFlaskInitSeen{"EternalWave_InitialFlaskInitSeen", 0};

// Eternal souls: spendable, waiting to be banked, and ever collected (each slot keeps its own
// copy of the last); the best eternal world defeated; a pity value carried in the save.
inline constexpr SaveKey<int> TotalEternalSouls{"TotalEternalSouls", 0, SaveScope::Global};
inline constexpr SaveKey<int> PendingEternalSouls{"PendingEternalSouls", 0, SaveScope::Global};
inline constexpr SaveKey<int> TotalCollectedEternalSouls{"TotalCollectedEternalSouls", 0};
inline constexpr SaveKey<int> MaxPrestigeWorld{"MaxPrestigeWorld", 0, SaveScope::Global};
inline constexpr SaveKey<float> EternalBossPityBonus{"EternalBossPityBonus", 0.0f, SaveScope::Global};
// The best eternal world reached, as the milestone tracker reads it (written with the best world).
inline constexpr SaveKey<int> EternalWaveWorld{"EternalWaveWorld", 1, SaveScope::Global};
// The bought eternal-stat levels as one JSON object, and each retired group's refund once per slot.
inline constexpr SaveKey<std::string_view> EternalStatsLevels{"EternalStatsLevels_v1", "", SaveScope::Global};
inline constexpr SaveKey<int> RetiredSoulStatsRefunded{"EternalStatsRetiredSoulStatsRefunded_v1", 0};
inline constexpr SaveKey<int> RetiredGlobalDamageStatsRefunded{"EternalStatsRetiredGlobalDamageStatsRefunded_v1", 0};
inline constexpr SaveKey<int> RetiredMimicChanceRefunded{"EternalStatsRetiredMimicChanceRefunded_v1", 0};
// The HUD's buttons that open for good: the event button's early sight (world 11), the ranked
// banner (world 11) and the flask (the first game over).
inline constexpr SaveKey<int> PrestigeButtonVisible{"UIUnlock.PrestigeButton_Visible", 0, SaveScope::Global};
inline constexpr SaveKey<int> RankedBannerButtonUnlocked{"UIUnlock.RankedBannerButton_World11", 0};
inline constexpr SaveKey<int> FlaskButtonUnlocked{"UIUnlock.FlaskButton_FirstGameOver", 0};

// The event's intro panel stays closed for good once its "don't show again" was on.
inline constexpr SaveKey<int> HideEternalWaveHint{"HideEternalWaveHint", 0, SaveScope::Global};

// Revives left in the current eternal run, one count for both slots.
inline constexpr SaveKey<int> PrestigeRevivesLeft{"PrestigeRevivesLeft", 0, SaveScope::Global};

// A flag of earlier builds, kept global so a cloud copy that carries it lands where it did.
inline constexpr SaveKey<int> FirstEternalBossBoostClaimed{"FirstEternalBossBoostClaimed", 0, SaveScope::Global};

// The speedrun clock of the slot: running flag, start ticks, the board bracket chosen.
inline constexpr SaveKey<int> SpeedrunRunActive{"PrestigeSpeedrun.RunActive", 0};
inline constexpr SaveKey<std::string_view> SpeedrunRunStartTicks{"PrestigeSpeedrun.RunStartTicks", ""};
inline constexpr SaveKey<int> SpeedrunPreferredBracket{"PrestigeSpeedrun.PreferredBracket", 0};

// The run's modifier choice and its spawn memory, each a JSON record beside its schema.
inline constexpr SaveKey<int> ModifierStateSchema{"EternalRunModifier_StateSchema", 0};
inline constexpr SaveKey<std::string_view> ModifierStateJson{"EternalRunModifier_StateJson", ""};
inline constexpr SaveKey<int> SpawnMemorySchema{"EternalSpawnMemory_Schema", 0};
inline constexpr SaveKey<std::string_view> SpawnMemoryStateJson{"EternalSpawnMemory_StateJson", ""};

}  // namespace EternalSaves
