/*
 * Registers the flask's save keys with the save system as one table named "Flask". The table is a
 * namespace-scope constant, so it is built during static initialization and nothing has to call
 * it.
 */
#include "flask/FlaskSaveKeys.h"

namespace {
using namespace FlaskSaveKeys;
// The two opening keys that FlaskSaveKeys takes over from EternalSaves are not in this list. The
// four buffs are listed by index, so a fifth would need its own entries here.
const MyGame::SaveTable<> saves(
    "Flask", {LegendaryOrbSaveDataNormal, LegendaryOrbSaveDataEternal,
              LegendaryOrbSaveDataLegacy, OrbsResetVersionNormal, OrbsResetVersionEternal, OrbsResetVersionLegacy,
              LegendaryOrbFamily, OrbsFamily,
              TotalSouls, OpenDrawSouls, NormalTotalSoulsBeforeEternal, PlayerLevel, SpawnCounterThisLevel,
              HasAscendedOnce, LegendaryPityBonusPercent, Buffs[0].level, Buffs[0].timeLeft, Buffs[0].charges,
              Buffs[0].firstFreeUsed, Buffs[1].level, Buffs[1].timeLeft, Buffs[1].charges, Buffs[1].firstFreeUsed,
              Buffs[2].level, Buffs[2].timeLeft, Buffs[2].charges, Buffs[2].firstFreeUsed, Buffs[3].level,
              Buffs[3].timeLeft, Buffs[3].charges, Buffs[3].firstFreeUsed, BuffFirstFreeUsedLegacy,
              BuffNextRechargeTicks, BuffActiveTimerLastUtcTicks, BuffChargeSystemVersion, BuffLastResetDayId, EternalRefillEndTicks,
              EternalLegendarySpellRollIndex,
              EternalLegendaryCount});
}  // namespace
