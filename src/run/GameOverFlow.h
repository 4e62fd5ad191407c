#pragma once
// The castle fell on the normal run: the run halts, the field is cleared, the world and wave
// stay, and the run picks up again once the castle's feedback is over. No state of its own
// (the flow, the fight and the events are the spawner's parts): the spawner is its Host,
// handed on each call. Included only by the run's own sources (and their tests).
//
//   GameOverFlow::Fall(host);      // the castle's health reached zero
//   GameOverFlow::Recover(host);   // its feedback is over
#include <string_view>

class RunFlow;
struct SpawnerSceneRefs;

class GameOverFlow {
public:
    class Host {
    public:
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        virtual RunFlow& Flow() = 0;
        virtual bool FlowBossFightActive() const = 0;
        virtual bool BossWaveRunning() const = 0;
        virtual void SetFlowGameOver(bool gameOver) = 0;
        virtual void SetPrestigeBoost(bool boost) = 0;
        virtual int CurrentWave() const = 0;
        virtual void SetCurrentWave(int wave) = 0;
        // --- the routines ---
        virtual bool WaveLoopRunning() const = 0;
        virtual void StopWaveLoop() = 0;
        // Starts the loop unless the game is over, a fight or event holds the field or it runs.
        virtual void StartWaveLoop() = 0;
        virtual void StopBossWave() = 0;
        virtual void ResetBossFightForRetry(std::string_view reason, bool notifyAttempt) = 0;
        virtual void SetBossTimerActive(bool active) = 0;
        // --- the manual event ---
        virtual bool ManualEventRoutineRunning() const = 0;
        virtual void FadeBackManualEvent(float seconds) = 0;
        virtual void EndManualEventsAtGameOver() = 0;
        // --- the rest of the run ---
        virtual void ClearField() = 0;
        virtual void ClearCombat(bool resetCooldowns) = 0;
        // Back to 1 in the normal slot, with the wave-skip celebration it would have shown.
        virtual void ResetWinStreak() = 0;
        virtual void EndEternalBoost() = 0;
        virtual void StopBoostEffect() = 0;
        virtual void SaveRun() = 0;
        virtual void RestoreBossButton() = 0;

    protected:
        ~Host() = default;
    };

    static void Fall(Host& host);
    static void Recover(Host& host);
};
