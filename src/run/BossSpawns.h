#pragma once
// Which boss a world gets and where it stands: the standard pool by world number, the
// special and mid pools for stages ending in 0 and 5, pairs in the eternal run from world
// 100 (or under the twin threat), the seeded pair pickers the eternal plans share, and the
// boss display's prediction of the current world's boss. No state of its own (the eternal
// pair draws are BossChoice's, the reward ticket is the spawner's part): the pools are read
// from the designer record, and the spawner is its Host, handed on each call. Included only
// by the run's own sources (and their tests).
//
//   BossSpawns::Spawn(host);                                       // the boss wave's boss
//   BossSpawns::PickPairFromPool(&pool, &generator, first, second); // seeded, no host
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SubtractiveRandom.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "eternal/EternalSpawnPlans.h"

namespace engine {
class GameObject;
}  // namespace engine
class BossChoice;
class BossRewardTicket;
class EnemyMovement;
struct SpawnerTuning;

class BossSpawns {
public:
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;
    using PoolType = BossSpawnPoolType;
    // One entry of a boss pool.
    struct Candidate {
        Candidate() = default;
        Candidate(PoolType poolType, int index, engine::GameObject* prefab)
            : Type(poolType), Index(index), Prefab(prefab) {}
        PoolType Type = PoolType::Standard;
        int Index = -1;
        engine::Ref<engine::GameObject> Prefab;
    };

    class Host {
    public:
        virtual const SpawnerTuning& DesignerRecord() const = 0;
        virtual int CurrentWorld() const = 0;
        virtual bool IsEternalBoost() const = 0;
        // Enemies made at run time live under it; may be absent.
        virtual engine::GameObject* FieldRoot() const = 0;
        virtual void Register(engine::GameObject* enemy, bool blocksWaveProgress) = 0;
        virtual void SetCurrentBoss(engine::GameObject* boss) = 0;
        // The current world's boss from the eternal run's remembered plan; false when none was placed.
        virtual bool SpawnBossFromEternalPlan(bool isSpecial, bool spawnPair) = 0;
        // --- the parts it works with ---
        virtual BossRewardTicket& RewardTicket() = 0;
        virtual BossChoice& EternalPairs() = 0;

    protected:
        ~Host() = default;
    };

    // --- the pools ---
    static const TemplateList& Pool(const SpawnerTuning& tuning, PoolType type);
    static PoolType StagePool(bool isSpecial, bool isMidBoss);
    static int FirstValidIndex(const TemplateList* pool);
    static std::vector<int> ValidIndices(const TemplateList* pool);
    // A template named twice counts once, at its first index.
    static std::vector<int> UniqueValidIndices(const TemplateList* pool);
    // bossPrefabs[(world - 1) mod n]; none with an empty pool.
    static engine::GameObject* StandardBossForWorld(const SpawnerTuning& tuning, int world);
    // Its index; an empty entry falls back to the pool's first.
    static int StandardIndexForWorld(int world, const TemplateList* pool);
    // The plan's template, else the pool's first.
    static engine::GameObject* ResolveFromPlan(const SpawnerTuning& tuning, PoolType type, int index);
    // Every different template of all pools but `excluded`, the eternal pool's first.
    static std::vector<Candidate> AllUniqueCandidates(const SpawnerTuning& tuning, const engine::GameObject* excluded);

    // --- the seeded pickers: every draw from the generator handed in ---
    static bool PickPairFromPool(const TemplateList* pool, engine::SubtractiveRandom* generator, int& firstIndex,
                                 int& secondIndex);
    static bool PickPairAcrossPools(const SpawnerTuning& tuning, PoolType preferred,
                                    engine::SubtractiveRandom* generator, PoolType& firstPool, int& firstIndex,
                                    PoolType& secondPool, int& secondIndex);
    static bool PickExcluding(const SpawnerTuning& tuning, const engine::GameObject* excluded,
                              engine::SubtractiveRandom* generator, Candidate& candidate);
    // A generator seeded from the game's random.
    static engine::SubtractiveRandom SeededRandom();

    // --- placing ---
    // A boss's place across the field (±3.7, ±4.69 for the special boss), brought in where
    // the closer framing (tower focus) of this screen would cut off part of its body.
    static float FitPlaceX(float x, float bodyWidth);
    // From its pool under the field root, registered as blocking the wave; none when nothing was placed.
    static engine::GameObject* Place(Host& host, engine::GameObject* prefab, engine::Vector3 position);
    static bool TwinThreatActive(const Host& host);
    static void LinkTwinPair(EnemyMovement* a, EnemyMovement* b);
    // The current world's boss (or pair), raising OnBossSpawned once placed.
    static void Spawn(Host& host);

    // The current world's boss as the boss display predicts it, without a random draw.
    static bool Preview(Host& host, engine::BigDouble& nextHp, engine::BigDouble& nextDmg, bool& isSpecial,
                        int& nextWorld);

private:
    static void AddUniqueCandidates(const SpawnerTuning& tuning, std::vector<Candidate>& list, PoolType type,
                                    const engine::GameObject* excluded);
};
