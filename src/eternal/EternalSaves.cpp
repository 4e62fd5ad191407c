/*
 * Builds one save table, named "EternalWave", from all the keys its header declares, global and
 * per slot alike.
 */
#include "eternal/EternalSaves.h"

namespace {
using namespace EternalSaves;
// A key added to the header must be added here by hand as well. The keys are constexpr, so they
// are ready before this object is constructed at start-up, whatever order the program's files are
// initialised in.
const MyGame::SaveTable<> saves("EternalWave",
                                {SessionStartUtc, SessionSouls, WindowId, InProgress, AttemptsUsed, FirstBossClaimed,
                                 FirstBossWindowId, LastAttemptDate, InitialChargeRefillPending, InitialFlaskInitSeen,
                                 SpeedrunRunActive, SpeedrunRunStartTicks, SpeedrunPreferredBracket,
                                 ModifierStateSchema, ModifierStateJson, SpawnMemorySchema, SpawnMemoryStateJson,
                                 PrestigeRevivesLeft, TotalEternalSouls, PendingEternalSouls,
                                 TotalCollectedEternalSouls, MaxPrestigeWorld, EternalBossPityBonus,
                                 PrestigeButtonVisible, RankedBannerButtonUnlocked, FlaskButtonUnlocked,
                                 EternalWaveWorld, EternalStatsLevels, RetiredSoulStatsRefunded,
                                 RetiredGlobalDamageStatsRefunded, RetiredMimicChanceRefunded, HideEternalWaveHint,
                                 FirstEternalBossBoostClaimed});
}  // namespace
