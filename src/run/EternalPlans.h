#pragma once
// The eternal run's seeded plans: which enemies a wave brings and which boss a world gets,
// built from a generator that depends on the run seed and the position only, remembered by
// the spawn memory and replayed after a reload, a resume or a restart. No state of its own:
// the spawner is its Host, handed on each call, and runs its routine. Included only by the
// run's own sources (and their tests).
//
//   std::vector<WaveSpawnEntry> entries = EternalPlans::TakeWaveEntries(host);
//   co_await EternalPlans::SpawnWaveEntries(host, std::move(entries));
//   if (EternalPlans::SpawnBossFromStoredPlan(host, isSpecial, spawnPair)) ...
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SubtractiveRandom.h"
#include "engine/math/Vector.h"
#include "eternal/EternalSpawnPlans.h"

namespace engine {
class GameObject;
}  // namespace engine
struct SpawnerTuning;

class EternalPlans {
public:
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;

    class Host {
    public:
        virtual const SpawnerTuning& PlanTuning() const = 0;
        virtual int PlanWorldNumber() const = 0;
        virtual int PlanWaveInWorld() const = 0;
        virtual bool PlanGameOver() const = 0;
        // Whether the eternal save slot is in use.
        virtual bool EternalSlotActive() const = 0;
        // --- the wave's enemies ---
        virtual bool IsEnemyTemplateUnlocked(bool big, int index, int forWorldNumber) const = 0;
        virtual bool IsEliteTemplateUnlockedForSpawn(int index) const = 0;
        virtual int ConfiguredEliteTypes() const = 0;
        virtual bool SpawnNormalFromIndex(int index) = 0;
        virtual bool SpawnBigFromIndex(int index) = 0;
        virtual bool SpawnEliteFromIndex(int index) = 0;
        // Waits for room under the cap of live enemies.
        virtual engine::Routine WaitForSpawnSlot() = 0;
        virtual void NoteSuccessfulSpawn() = 0;
        virtual float BetweenEnemiesDelay() const = 0;
        virtual bool HasBlockingEnemies() = 0;
        // --- the boss ---
        virtual BossSpawnPoolType StageBossPool(bool isSpecial, bool isMidBoss) const = 0;
        virtual const TemplateList& BossPool(BossSpawnPoolType type) = 0;
        virtual int FirstValidBossIndex(const TemplateList* pool) const = 0;
        virtual std::vector<int> ValidBossIndices(const TemplateList* pool) const = 0;
        virtual int StandardBossIndexForWorld(int world, const TemplateList* pool) const = 0;
        virtual bool PickBossPairFromPool(const TemplateList* pool, engine::SubtractiveRandom* generator, int& first,
                                          int& second) = 0;
        virtual bool PickBossPairAcrossPools(BossSpawnPoolType preferred, engine::SubtractiveRandom* generator,
                                             BossSpawnPoolType& firstPool, int& first, BossSpawnPoolType& secondPool,
                                             int& second) = 0;
        // Any boss but `excluded`, from all pools; false when none.
        virtual bool PickBossExcluding(const engine::GameObject* excluded, engine::SubtractiveRandom* generator,
                                       BossSpawnPoolType& pool, int& index, engine::GameObject*& prefab) = 0;
        virtual engine::GameObject* ResolveBossTemplate(BossSpawnPoolType pool, int index) = 0;
        virtual engine::GameObject* PlaceBossAt(engine::GameObject* prefab, engine::Vector3 position) = 0;
        virtual void SetCurrentBoss(engine::GameObject* boss) = 0;
        virtual bool TwinThreatPairActive() const = 0;
        virtual void LinkTwinThreatPair(engine::GameObject* left, engine::GameObject* right) = 0;

    protected:
        ~Host() = default;
    };

    // The factories the spawn memory calls: every random choice from the generator only.
    static WaveSpawnPlan CreateWavePlan(const Host& host, engine::SubtractiveRandom* generator);
    static BossSpawnPlan CreateBossPlan(Host& host, engine::SubtractiveRandom* generator, bool isSpecial, bool isMidBoss,
                                        bool spawnPair);
    // Places the plan's boss or pair; a pair naming one template twice has its right-hand
    // boss redrawn with the repair generator, and the plan takes the new pool and index.
    static bool SpawnBossFromPlan(Host& host, BossSpawnPlan& plan, bool isSpecialWorld, float specialX, float normalX);
    static engine::SubtractiveRandom BossRepairRandom(int world);

    // The current world's boss from its remembered plan (made on first use).
    static bool SpawnBossFromStoredPlan(Host& host, bool isSpecial, bool spawnPair);
    // The entries of the current world and wave's plan (made on first use); empty without a
    // plan or outside the eternal slot.
    static std::vector<WaveSpawnEntry> TakeWaveEntries(Host& host);
    // Places the entries in order, each when there is room, then waits for the field to clear.
    static engine::Routine SpawnWaveEntries(Host& host, std::vector<WaveSpawnEntry> entries);
    static bool SpawnEntry(Host& host, const WaveSpawnEntry* entry);

    static int PickRandomIndex(const std::vector<int32_t>* list, engine::SubtractiveRandom* generator);
    static void Shuffle(std::vector<int32_t>& list, engine::SubtractiveRandom* generator);

private:
    static void BuildAllowedEnemyIndexPool(const Host& host, const TemplateList* templates, int requestedVariety,
                                           engine::SubtractiveRandom* generator, std::vector<int32_t>& output, bool big);
    static void BuildEligibleEliteIndexPool(const Host& host, std::vector<int32_t>& output);
    static void AddEliteEntries(const Host& host, WaveSpawnPlan& plan, engine::SubtractiveRandom* generator);
};
