#pragma once
// The wave loop: five waves a world, three growing ones, wave 4 (into the boss, or farmed
// until the boss button) and the boss fight, each normal wave paced by the crowd on the
// field; and the one gate through which the run and its loop start. The part owns the
// loop's routine; where the run stands, the spawns, the pressure and the boss are the
// spawner's, its Host, handed on each call. Included only by the run's own sources (and
// their tests).
//
//   waves.StartGame(host);       // queued during the warm-up; once while the loop runs
//   waves.StartSafe(host);       // refused while the field is held (boss, event, revive)
//   co_await waves.WaitForSpawnSlot(host);
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "eternal/EternalSpawnPlans.h"

namespace engine {
class GameObject;
}  // namespace engine
class EliteBadLuck;
class RunFlow;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class WaveLoop {
public:
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // --- where the run stands ---
        virtual bool IsRunOver() const = 0;
        virtual bool InEternalWaveRun() const = 0;
        virtual bool EternalSlotActive() const = 0;
        virtual int CurrentWorld() const = 0;
        virtual int CurrentWave() const = 0;
        virtual void SetCurrentWave(int wave) = 0;
        virtual RunFlow& Flow() = 0;
        virtual float GetWaveStartDelay() const = 0;
        virtual void SaveRun() = 0;
        // --- what holds the field ---
        virtual bool HasBlockingEnemies() = 0;
        virtual int CountAliveNonBossEnemies() const = 0;
        virtual bool IsBossTimerRunning() const = 0;
        virtual bool BossWaveRunning() const = 0;
        virtual bool BossDefeatedThisWave() const = 0;
        virtual bool IsManualEventRunning() const = 0;
        virtual bool IntroActive() const = 0;
        // --- a wave's steps ---
        virtual void SpawnBonusGoblin() = 0;
        // The world line and the wave's entry text, each a routine of its own.
        virtual void ShowWaveTexts(int world, int wave) = 0;
        // The first boss of the save waits for the player's tap.
        virtual void TryEnterFirstBossTutorialHold() = 0;
        // The boss wave's routine begins (the fight keeps it).
        virtual void BeginBossWave() = 0;
        virtual std::vector<WaveSpawnEntry> TakeEternalWavePlanEntries() = 0;
        virtual engine::Routine SpawnEternalWavePlanEntries(std::vector<WaveSpawnEntry> entries) = 0;
        // The wave's allowed templates, kept by the spawns between waves.
        virtual TemplateList& WaveTemplates(bool big) = 0;
        virtual void BuildWaveTemplatePool(bool big, TemplateList& output) = 0;
        virtual bool SpawnEnemyFromPrefab(engine::GameObject* prefab) = 0;
        virtual bool SpawnBigEnemyFromList(const TemplateList* list) = 0;
        virtual int GetMidWaveEliteCap() const = 0;
        virtual void PrepareEliteBadLuckForWave(int checkCount) = 0;
        virtual bool TrySpawnMidWaveElite(int& elitesSpawned, int maxElites) = 0;
        virtual EliteBadLuck& BadLuck() = 0;
        // --- the crowd pressure ---
        virtual float SpawnDelayMultiplier() const = 0;
        virtual void RecoverPressureOnSpawn() = 0;
        virtual void AddOverflowStacks(int amount) = 0;
        virtual bool TryOpenOverflowPortalForPressure() = 0;
        // --- the start ---
        // True when the start waits for the warm-up's end.
        virtual bool QueueStartUntilStartupWarmupComplete() = 0;
        virtual bool IsEternalPathChoicePending() const = 0;
        virtual void ShowEternalPathChoice() = 0;
        virtual void PlayBoostEffect() = 0;
        virtual bool TryBeginEternalPracticeIntro() = 0;
        virtual void ClearEternalPracticeIntroPending() = 0;
        virtual void ShowEventBossButton(bool visible) = 0;
        // --- its routine ---
        virtual bool CanRunHostRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    // --- the loop ---
    bool Running() const { return routine_.Running(); }
    engine::RoutineHandle& Routine() { return routine_; }
    // Starts the run: queued during the warm-up, the eternal path choice first, an eternal
    // run's preparation phase before its loop.
    void StartGame(Host& host);
    // Starts the loop unless the game is over, a boss fight, manual event, revive panel or
    // preparation phase holds the field, or it runs already.
    void StartSafe(Host& host);
    // Starts the loop again unless it or the boss wave runs.
    void ResumeIfIdle(Host& host);
    void Stop(Host& host);

    // --- one wave ---
    // Each spawn waits for a place under the cap; the wait builds pressure stacks and may
    // open the overflow portal.
    static engine::Routine WaitForSpawnSlot(Host& host);
    // The gap between spawns, shortened by the pressure; at least 0.01 s.
    static float BetweenEnemiesDelay(const SpawnerTuning& tuning, float pressureDelayMultiplier);
    // Wave 4's gap after `spawnedCount` of `planned` steps, ramping down towards its end.
    static float RampDelay(const SpawnerTuning& tuning, float betweenDelay, int spawnedCount, int planned);
    static float WaveSizeFactor(int wave);
    // At most three spawn counts, in order, at which a mid-wave elite is due.
    struct EliteCheckpoints {
        int at[3] = {};
        int count = 0;
        int next = 0;
        bool empty() const { return next >= count; }
        int front() const { return at[next]; }
        void pop_front() { ++next; }
        size_t size() const { return static_cast<size_t>(count - next); }
    };
    static EliteCheckpoints MakeEliteCheckpoints(bool elitesOn, int planned);

private:
    engine::Routine Run(Host& host);
    static engine::Routine SpawnEnemyWave(Host& host);
    // Each counter is saved as soon as it moves.
    static void AdvanceWaveAfterSpawn(Host& host);

    engine::RoutineHandle routine_;
};
