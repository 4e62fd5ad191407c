#pragma once
// How enemies come onto the field outside the bosses: a point in a spawn area, a template's
// pool (or a copy), the spawn family (normal, big, by index, elites by index, batches from
// the spawn area, staggered batches), which templates a world has unlocked and a wave's or a
// spawn's allowed templates. The part owns the allowed lists (kept between spawns, so a
// spawn allocates nothing), the staggered batches' generation (a cleared field ends the
// batches still waiting) and how many blocking batches are still to come; the spawner is
// its Host, handed on each call, and keeps the register, the crowd pressure and the portals.
// Included only by the run's own sources (and their tests).
//
//   if (spawns.SpawnEnemyFromPrefab(host, prefab)) ...   // refused by a full field: a stack
//   spawns.BuildAllowedPool(host, &templates, 2, FieldSpawns::Group::Normal, out);
#include <cstddef>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Collider2D;
}  // namespace engine
class EliteRoster;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class FieldSpawns {
public:
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;
    enum class Group { Normal = 0, Big = 1, Elite = 2 };

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // Enemies made at run time live under it; may be absent.
        virtual engine::GameObject* FieldRoot() const = 0;
        virtual bool IsRunOver() const = 0;
        virtual bool IsBossTimerRunning() const = 0;
        virtual bool InEternalWaveRun() const = 0;
        virtual int CurrentWorld() const = 0;
        // --- the crowd pressure and the overflow portal ---
        virtual bool IsCrowdFull() const = 0;
        virtual void AddPressureStack() = 0;
        virtual void RecoverPressureOnSpawn() = 0;
        virtual void RefreshCrowdScaling() = 0;
        // A spawn the full field refused: true when the overflow portal took it in.
        virtual bool TryQueueOverflow(engine::GameObject* prefab, Group group) = 0;
        // --- the register and the elites ---
        virtual void Register(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        virtual bool HasBlockingEnemies() = 0;
        // The field holds no blocking enemy any more: the world may be complete.
        virtual void BlockingEnemiesCleared() = 0;
        virtual EliteRoster& Elites() = 0;
        virtual engine::Vector2 PortalPlaceIn(const engine::Collider2D* area, const engine::GameObject* prefab,
                                              engine::Vector2 fallback) const = 0;
        virtual engine::GameObject* SpawnWithPortalEffect(engine::GameObject* prefab, engine::Vector2 position) = 0;
        virtual void StartPortalChain(engine::GameObject* anchor, engine::GameObject* prefab) = 0;
        // --- its routines ---
        virtual bool CanRunHostRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;

    protected:
        ~Host() = default;
    };

    // --- placement ---
    // A point inside the area (its bounds' centre, with a warning, when none is found).
    static engine::Vector3 RandomPointIn(const engine::Collider2D* area);
    // From the template's pool when it has one, else a copy; under `parent` when given.
    static engine::GameObject* SpawnViaPool(engine::GameObject* prefab, engine::Vector3 position,
                                            engine::GameObject* parent);
    static void EnsurePoolForRuntimeSpawn(engine::GameObject* prefab, int defaultSize);
    static engine::GameObject* PickUniform(const TemplateList& list);
    // A spawn's own speed, drawn once per non-boss from the designer's range.
    static float RandomNonBossSpeed(const SpawnerTuning& tuning);

    // --- the spawn family (false, or none, when nothing was placed) ---
    bool SpawnEnemy(Host& host);
    bool SpawnEnemyFromPrefab(Host& host, engine::GameObject* prefab);
    bool SpawnBigEnemy(Host& host);
    bool SpawnBigEnemyFromList(Host& host, const TemplateList* list);
    bool SpawnGroupEnemyFromIndex(Host& host, Group group, const TemplateList& templates, int index);
    bool SpawnEliteEnemyFromIndex(Host& host, int index);
    engine::GameObject* SpawnFromSpawnPanel(Host& host, engine::GameObject* prefab, float moveSpeedMultiplier,
                                            bool blocksWaveProgress, bool ignoreNonBossCap);
    int SpawnBatch(Host& host, engine::GameObject* prefab, int count, bool blocksWaveProgress);
    // `immediateCount` now, the rest after random delays; the count placed or still to come.
    int SpawnBatchStaggered(Host& host, engine::GameObject* prefab, int count, int immediateCount,
                            float minDelaySeconds, float maxDelaySeconds, float minMoveSpeedMultiplier,
                            float maxMoveSpeedMultiplier, bool blocksWaveProgress, bool ignoreNonBossCap);

    // --- unlocks ---
    static int UnlockWorldNumber(const SpawnerTuning& tuning, Group group, int prefabIndex);
    static bool IsUnlocked(const SpawnerTuning& tuning, Group group, int prefabIndex, int forWorldNumber);
    static bool IsUnlockedForSpawn(const Host& host, Group group, int prefabIndex);
    static bool IsUnlockedForPrewarm(const Host& host, Group group, int prefabIndex);
    static bool IsEliteUnlockedForSpawn(const Host& host, int prefabIndex);
    static bool IsSandglassElite(const engine::GameObject* prefab);
    // `requestedVariety` unlocked templates drawn without repeats (the first one when none is unlocked).
    void BuildAllowedPool(const Host& host, const TemplateList* prefabs, int requestedVariety, Group group,
                          TemplateList& output);

    // --- the lists a wave keeps (one wave spawns at a time) ---
    void ReserveWaveLists(size_t templates);
    TemplateList& WaveAllowed() { return waveAllowed_; }
    TemplateList& WaveAllowedBig() { return waveAllowedBig_; }

    // --- staggered batches ---
    int Generation() const { return generation_; }
    // The field was cleared: the batches still waiting end, and none counts as still to come.
    void EndWaitingBatches() { ++generation_; }
    void ForgetPendingBatches() { pendingBlockingBatches_ = 0; }
    int PendingBlockingBatches() const { return pendingBlockingBatches_; }

private:
    engine::GameObject* PlaceFromPanel(Host& host, engine::GameObject* prefab, const engine::Collider2D* area);
    static void AddFirstValidPrefab(const TemplateList* prefabs, TemplateList& output);
    engine::Routine RunStaggeredBatch(Host& host, engine::Ref<engine::GameObject> prefab, int remaining, float minDelay,
                                      float maxDelay, float minSpeed, float maxSpeed, bool blocksWaveProgress,
                                      bool ignoreNonBossCap, int generation);

    // A wave's allowed templates, kept between waves.
    TemplateList waveAllowed_, waveAllowedBig_;
    // A single spawn's allowed templates, read only before the enemy is placed.
    TemplateList spawnAllowed_;
    TemplateList candidates_;
    int generation_ = 0;
    int pendingBlockingBatches_ = 0;
};
