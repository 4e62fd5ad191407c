#pragma once
// The timed boss fight of wave 5: the set-up, the clock (an enrage instead of a time-up in
// the eternal slot), the three outcomes (won, time up, the castle fell) and the closing steps,
// the fight stopped from outside or reset for a retry, and the end told once however it
// stops. No state of its own (the fight, its clock and the fill's colour are the spawner's
// parts): the spawner is its Host, handed on each call, and runs its routines. Included only
// by the run's own sources (and their tests).
//
//   fight.Routine() = BossWave::Start(host);   // the boss wave begins
//   BossWave::Stop(host);                      // an event or the reset takes the field
#include <string_view>

#include "engine/core/Routine.h"

class BossFight;
class BossTimer;
class BossTimerFillColour;
class EnemyList;
class EnemyMovement;
class RunFlow;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class BossWave {
public:
    class Host {
    public:
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        // --- the parts it works with ---
        virtual RunFlow& Flow() = 0;
        virtual BossFight& Fight() = 0;
        virtual const BossFight& Fight() const = 0;
        virtual BossTimer& Clock() = 0;
        virtual BossTimerFillColour& TimerFillColour() = 0;
        // --- where the run stands ---
        virtual int CurrentWorld() const = 0;
        virtual void SetCurrentWorld(int world) = 0;
        virtual void SetCurrentWave(int wave) = 0;
        virtual bool IsEternalBoost() const = 0;
        // The eternal flag in the eternal slot.
        virtual bool InEternalWaveRun() const = 0;
        virtual bool EternalSuspended() const = 0;
        virtual bool IsRunOver() const = 0;
        virtual bool FlowBossFightActive() const = 0;
        virtual void SaveRun() = 0;
        // --- the routines ---
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;
        virtual bool WaveLoopRunning() const = 0;
        virtual void StopWaveLoop() = 0;
        // Starts the loop unless the game is over, a fight or event holds the field or it runs.
        virtual void StartWaveLoop() = 0;
        // --- the field ---
        virtual bool HasBlockingEnemies() = 0;
        virtual const EnemyList& FieldEnemies() const = 0;
        virtual void ClearField() = 0;
        // The current world's boss (or pair), from the boss choice.
        virtual void PlaceWorldBoss() = 0;
        virtual void RemoveOverflowPortal(std::string_view reason) = 0;
        // The eternal run's adds before the clock starts.
        virtual engine::Routine EternalBossWaveAdds() = 0;
        // --- the eternal wave's last boss and its adds ---
        virtual void BeginCleanupWave() = 0;
        virtual void ClearCleanup() = 0;
        virtual bool BossDefeatedThisWave() const = 0;
        virtual bool CleanupRushedThisWave() const = 0;
        virtual float CleanupVisualDelay() const = 0;
        // --- the enrage ---
        virtual void EnrageBoss(EnemyMovement* boss) = 0;
        virtual float BossEnrageBonusPercent(const EnemyMovement* boss) const = 0;
        // --- the castle, the spells and the eternal run's extras ---
        virtual void ResetCastleRegenDebuff() = 0;
        virtual void ResetThorns() = 0;
        virtual void ResetSpells() = 0;
        virtual void ClearSpellEffects() = 0;
        virtual void ResetEternalModifiers() = 0;
        virtual void HideEternalBossReward() = 0;
        // --- the outcome ---
        virtual void NoteBossAttempted(int world) = 0;
        virtual void ShowTimeIsUpLine() = 0;
        virtual void ShowVictoryLine() = 0;
        virtual void ReturnHomeAfterEternalTimeout() = 0;
        virtual void RecordEternalWorld(int world) = 0;
        virtual void NoteEternalBossWaveCompleted() = 0;
        virtual void SubmitWorld(int world) = 0;
        // The new world's enemy pools.
        virtual void WarmPoolsForWorld() = 0;
        virtual int EternalUnlockWorld() const = 0;
        virtual void QueueWaveSkipFeedback(int wave) = 0;
        // --- the win streak (normal slot only) ---
        virtual void ResetWinStreak() = 0;
        virtual void IncrementWinStreak() = 0;
        virtual int StartingWaveAfterWin() const = 0;
        // --- the boss button ---
        virtual void SetBossButtonShown(bool shown) = 0;
        virtual void SetBossButtonText(std::string_view text) = 0;
        // "FIGHT BOSS", or "Start Wave" in the eternal slot.
        virtual void SetBossButtonStartText() = 0;

    protected:
        ~Host() = default;
    };

    // The boss button of a won fight that waits for the player.
    static constexpr const char* BossButtonLabelContinue = "Continue";

    // 30 s, 35 s on stages ending in 5, 40 s on stage 10 (before the clock's bought seconds).
    static float TimerBase(int world);

    // A fight begins: its end is still to be told, and its routine runs on the host.
    static engine::RoutineHandle Start(Host& host);
    // Told once per begun fight, however it ends.
    static void NotifyEnded(Host& host, std::string_view reason);
    // The fight, its boss and the wave loop stop; farming wave 4 with the button.
    static void Stop(Host& host);
    // The fight is given up: farming wave 4 with the button, the clock and its fill reset.
    static void ResetForRetry(Host& host, std::string_view reason, bool notifyAttempt);

    // The boss the fight placed (the left one of a pair); none between fights.
    static EnemyMovement* CurrentBoss(const Host& host);
    // The highest attack-speed bonus of an enraged boss on the field.
    static float EnrageBonusPercent(const Host& host);

    // --- the clock on the screen ---
    static void ShowTimer(const SpawnerSceneRefs& scene, bool visible);
    // Takes the fill's own colour the first time, before an enrage tints it.
    static void RememberTimerFill(Host& host);
    static void ResetTimerFill(Host& host, bool hide);

private:
    static engine::Routine Run(Host& host);
    static void TriggerEnrage(Host& host);
    static void RefillCastle(Host& host);
    static void Celebrate(Host& host);
    static engine::Routine HidePanelAfter(Host& host, float delay);
};
