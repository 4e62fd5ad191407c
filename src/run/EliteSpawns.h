#pragma once
// How elites come onto the field: the mid-wave rolls at a wave's checkpoints (with the
// bad-luck chances and the worn elite-chance prefixes), the spawn-portal effect they come
// in through, the portal elites' chains and the flights between chain portals, which
// protected kinds a wave may roll, and where a portal may stand clear of the others. No
// state of its own (the elites on the field, the chains and the bad luck are parts of the
// spawner): the spawner is its Host, handed on each call, and runs its routines. Included
// only by the run's own sources (and their tests).
//
//   EliteSpawns::PrepareBadLuckForWave(host, checkpoints);
//   EliteSpawns::TrySpawnMidWave(host, placed, cap);   // may place several kinds at once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "run/EliteBadLuck.h"

namespace engine {
class GameObject;
class Collider2D;
class Transform;
}  // namespace engine
class BonusGoblinOdds;
class EliteRoster;
class ElitePortalChains;
class EnemyList;
struct SpawnerSceneRefs;
struct SpawnerTuning;

class EliteSpawns {
public:
    using Kind = EliteBadLuck::Kind;
    static constexpr int PortalMaxPerChain = 3;
    static constexpr float DefaultCheckChance = 0.03f;

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual const SpawnerSceneRefs& SceneObjects() const = 0;
        // Enemies made at run time live under it; may be absent.
        virtual engine::GameObject* FieldRoot() const = 0;
        // The spawner's own transform, where a flight goes without a world root.
        virtual engine::Transform& OwnTransform() = 0;
        virtual bool IsBossTimerRunning() const = 0;
        virtual bool IsEternalBoost() const = 0;
        virtual bool IsEliteUnlockedForSpawn(int prefabIndex) const = 0;
        // --- the parts it works with ---
        virtual EliteRoster& Elites() = 0;
        virtual const EliteRoster& Elites() const = 0;
        virtual ElitePortalChains& PortalChains() = 0;
        virtual EliteBadLuck& BadLuck() = 0;
        virtual const EliteBadLuck& BadLuck() const = 0;
        virtual BonusGoblinOdds& Goblin() = 0;
        // --- the field ---
        virtual const EnemyList& FieldEnemies() const = 0;
        virtual engine::Vector3 RandomPointIn(const engine::Collider2D* area) const = 0;
        virtual engine::GameObject* PlaceFromPoolUnder(engine::GameObject* prefab, engine::Vector3 position,
                                                       engine::GameObject* parent) = 0;
        virtual void Register(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        // --- its routines ---
        virtual bool CanRunHostRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle& routine) = 0;

    protected:
        ~Host() = default;
    };

    // --- kinds ---
    static Kind KindOf(const engine::GameObject* prefab);
    static bool IsEligibleTemplate(const engine::GameObject* prefab);
    static bool IsPortalTemplate(const engine::GameObject* prefab);
    static int CountConfiguredTypes(const Host& host);
    // A kind's chance at this checkpoint: the bad-luck chance while a wave tracks it, then the prefixes.
    static float SpawnChance(const Host& host, const engine::GameObject* prefab, float defaultChance);

    // --- spawning ---
    // One checkpoint of a wave: rolls every unlocked kind not on the field; may place several.
    static bool TrySpawnMidWave(Host& host, int& elitesSpawned, int maxElites);
    // The template under `parent` (the world root when none) with the spawn-portal effect on it.
    static engine::GameObject* SpawnWithPortal(Host& host, engine::GameObject* prefab, engine::Vector2 position,
                                               engine::GameObject* parent);

    // --- portal chains ---
    static void StartChain(Host& host, engine::GameObject* anchor, engine::GameObject* prefab);
    static void StopChain(Host& host, engine::GameObject* anchor);
    static void StopAllChains(Host& host);
    static void PlayBurstFx(Host& host, engine::GameObject* fromPortal, engine::GameObject* toPortal);

    // --- bad luck ---
    // A wave with `checkCount` checkpoints begins: which protected kinds could come now.
    static void PrepareBadLuckForWave(Host& host, int checkCount);

    // --- where portals may stand ---
    static float EstimatePortalRadius(const engine::GameObject* object, float fallbackRadius);
    static engine::Vector2 PortalPlace(const Host& host, const engine::Collider2D* area, const engine::GameObject* prefab,
                                       engine::Vector2 fallbackPosition);

private:
    static engine::Routine ChainRoutine(Host& host, engine::Ref<engine::GameObject> anchor,
                                        engine::Ref<engine::GameObject> prefab);
    static bool IsChainAnchorAlive(const engine::GameObject* portal);
    static void ResolveBurstSorting(const Host& host, const engine::GameObject* from, const engine::GameObject* to,
                                    std::string& layer, int& order);
    static bool HasRollableKind(const Host& host, Kind kind);
    static float LargestActivePortalRadius(const Host& host);
    static float MinPortalEdgeClearance(const Host& host, engine::Vector2 candidate, float candidateRadius);
};
