#pragma once
// The run's calls into the other rooms: the eternal run's managers (its session, the path
// choice, the speedrun clock, the modifier, the world progress), the milestones, the board,
// the spells' field clean-up, the castle's resets, the tooltips, the attack level and the
// guide-pointer gate. No state: each call asks the neighbour's running instance and does
// the least that keeps the run correct without it (nothing, or the neutral answer).
// Included only by the run's own sources (and their tests).
//
//   if (RunNeighbours::IsEternalPathChoicePending()) RunNeighbours::ShowEternalPathChoice(run);
//   RunNeighbours::NotifyMilestoneBossAttempted(world);
#include <string_view>

namespace engine {
class Button;
class Toggle;
}  // namespace engine
class EnemyMovement;
class EnemyRegister;
class EnemySpawner;
class LifeManager;
struct SpawnerTuning;

class RunNeighbours {
public:
    // --- the eternal run ---
    static bool HasLiveEternalWaveSession();
    // A live eternal run waits for its modifier.
    static bool IsEternalPathChoicePending();
    // The overlay takes the choice, then the run starts (unless it is gone or still waits).
    static void ShowEternalPathChoice(EnemySpawner& run);
    // The first boss fight of the live eternal run starts its speedrun clock.
    static void StartEternalSpeedrunClockIfNeeded(bool prestigeBoost);
    static void RecordEternalWorldBeaten(int world);
    // No revives left, the speedrun ends (in the normal slot it reads as stopped and writes
    // nothing), and the boost flag goes off.
    static void EndEternalBoost();
    static void HideEternalBossRewardText();
    static void CheckEternalFeatureUnlocks();
    static int EternalUnlockWorldNumber();
    static void ResetEternalModifierRuntimeState();
    static void NotifyEternalBossWaveCompleted();
    static void NotifyEternalModifierKill(bool isBoss);
    // Every live enemy on the field.
    static void MultiplyBurnStacks(const EnemyRegister& field, int multiplier);

    // --- the boss's enrage ---
    static void StartBossTimerEnrageOn(EnemyMovement* boss);
    static float BossEnrageAttackSpeedBonusPercent(const EnemyMovement* boss);

    // --- the other rooms ---
    static void NotifyMilestoneBossAttempted(int world);
    static void NotifyMilestoneEventPortalCompleted();
    static void SubmitCompletedWorldToLeaderboard(int world);
    static void ResetSpellCooldowns();
    static void ClearSpellProjectilesAndTraps();
    static void ClearLightningStrikes();
    // The castle's own resets clear the wall sprites, disarm the bulwark and tell the buff bar.
    static void ResetCastleThorns(LifeManager* castle);
    static void ResetCastleEternalRegenDebuff(LifeManager* castle);
    static void ShowBossButtonTooltip(engine::Button* button, std::string_view text, float seconds);
    // The toggle's tooltip says whether auto-continue is on.
    static void SetupAutoProgressTooltip(engine::Toggle* toggle, bool autoContinue, const SpawnerTuning& tuning);
    // -1 while the game scene has no stat-upgrade manager: the level is unknown.
    static int AttackUpgradeLevel();
    static bool RequestBossGuidePointer();
    static void ReleaseBossGuidePointer();
    static bool OwnsBossGuidePointer();
};
