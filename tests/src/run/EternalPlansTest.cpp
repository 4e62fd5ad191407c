// The eternal run's seeded plans: the enemies of a wave and the boss of a world, built from
// the generator alone, remembered by the spawn memory and the same after a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/SubtractiveRandom.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "run/BossSpawns.h"
#include "run/EternalPlans.h"
#include "src/eternal/EternalTestRun.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::SubtractiveRandom;

// Makes a spawner for each test and offers two ways to a plan: Plan calls the planner directly
// with its own generator, while EternalRun sets up the seeded memory that the spawner's own calls
// use.
class EternalPlansTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    void TearDown() override {
        // The modifier run lives outside the field, so it is ended here before the field is torn
        // down.
        eternaltest::EndModifierRun();
        RunField::TearDown();
    }
    // A live eternal run of a given seed, its modifier chosen.
    void EternalRun(int32_t seed, EternalRunModifierId modifier = EternalRunModifierId::None) {
        eternaltest::BeginModifierRun(modifier);
        EternalSpawnMemoryState memory;
        memory.RunSeed = seed;
        // Set after the run has begun, so the spawner finds this seed and no remembered plans.
        // Calling the helper again therefore drops the plans made so far.
        EternalSpawnMemoryService::SetState(memory, true);
        spawner->eternalBoost.SetActive(true);
    }
    WaveSpawnPlan Plan(int world, int wave, int32_t seed = 7) {
        spawner->runPosition.SetWorld(world);
        spawner->runPosition.SetWave(wave);
        // A fresh generator per call: the same world, wave and seed repeat the same draws,
        // whatever was planned before.
        SubtractiveRandom g(seed);
        return EternalPlans::CreateWavePlan(*spawner, &g);
    }
    static int CountOf(const WaveSpawnPlan& p, EternalSpawnEntryType type) {
        return static_cast<int>(std::count_if(p.SpawnEntries.begin(), p.SpawnEntries.end(),
                                              [type](const WaveSpawnEntry& e) { return e.SpawnType == type; }));
    }
    // Halves the planned normal and big enemies (no catalogue entry does).
    static void HalveTheCrowd() {
        EternalRunModifierDefinition half;
        // Borrows an existing id, so the halving takes effect only in a run begun with that same
        // modifier.
        half.Id = EternalRunModifierId::HeavyArmor;
        half.TrashCountMultiplier = 0.5f;
        EternalRunModifierService::SetDefinition(half);
    }
};

TEST_F(EternalPlansTest, WaveCountsFollowTheWorldTheWaveAndTheCountMultiplier) {
    // In these rows a is the world plus 3, and each wave number adds a quarter of it: world 20 at
    // wave 3 gives 23 * 0.75 = 17.25, so 18. At wave 4 each big enemy takes four places, which
    // leaves 33 - 12 = 21 normal ones.
    struct Case {
        int world, wave;
        int normal, big;
    } cases[] = {
        {3, 1, 5, 0},     // a = 6: max(5, ceil(1.5))
        {20, 3, 18, 0},   // a = 23: ceil(17.25)
        {30, 4, 21, 3},   // a = 33, three big ones take 12 places
        {7, 0, 10, 0},    // a wave below 1: max(5, a)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "world " << c.world << " wave " << c.wave);
        const WaveSpawnPlan p = Plan(c.world, c.wave);
        EXPECT_EQ(p.WorldNumber, c.world);
        EXPECT_EQ(p.WaveInWorld, c.wave);
        EXPECT_EQ(CountOf(p, EternalSpawnEntryType::Normal), c.normal);
        EXPECT_EQ(CountOf(p, EternalSpawnEntryType::Big), c.big);
    }
    // The definition is replaced before the run starts. The 21 normal and 3 big enemies are then
    // halved separately, after the big ones have taken their places.
    HalveTheCrowd();
    EternalRun(1, EternalRunModifierId::HeavyArmor);
    const WaveSpawnPlan half = Plan(30, 4);
    EXPECT_EQ(CountOf(half, EternalSpawnEntryType::Normal), 10) << "10.5 rounds to even";
    EXPECT_EQ(CountOf(half, EternalSpawnEntryType::Big), 2) << "1.5 rounds to even";
}

TEST_F(EternalPlansTest, AWavePlanIsTheSameFromTheSameSeedElitesIncluded) {
    engine::GameObject* eliteA = MakeTemplate("EliteA");
    engine::GameObject* eliteB = MakeTemplate("EliteB");
    spawnerprobe::TuningOf(spawner).elitePrefabs = {eliteA, eliteB};
    // With a variety of 1 the plan may draw on a single normal template, which the size check
    // below relies on.
    spawnerprobe::TuningOf(spawner).normalEnemyVariety = 1;
    int withElites = 0;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        // Each call has its own generator, so equal plans mean that nothing but the seed, world
        // and wave decides them.
        const WaveSpawnPlan a = Plan(12, 2, seed), b = Plan(12, 2, seed);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.AllowedNormalEnemyIndices.size(), 1u);
        const int elites = CountOf(a, EternalSpawnEntryType::Elite);
        EXPECT_LE(elites, 2 * 4);
        if (elites > 0) ++withElites;
    }
    // Without this the upper limit of eight would also hold if no seed ever gave an elite.
    EXPECT_GT(withElites, 0);
    // World 4 must stay free of elites for all twenty seeds, although the elite templates are set.
    for (int32_t seed = 1; seed <= 20; ++seed) EXPECT_EQ(CountOf(Plan(4, 2, seed), EternalSpawnEntryType::Elite), 0);
}

TEST_F(EternalPlansTest, WithoutTemplatesOrGeneratorAPlanHasNoEntries) {
    spawner->runPosition.SetWorld(30);
    spawner->runPosition.SetWave(4);
    // A null generator is accepted: the plan still carries its world but no entries.
    const WaveSpawnPlan bare = EternalPlans::CreateWavePlan(*spawner, nullptr);
    EXPECT_EQ(bare.WorldNumber, 30);
    EXPECT_TRUE(bare.SpawnEntries.empty());
    spawnerprobe::TuningOf(spawner).enemyPrefabs.clear();
    // Both lists are emptied because wave 4 of world 30 asks for normal and big enemies.
    spawnerprobe::TuningOf(spawner).bigEnemyPrefabs.clear();
    EXPECT_TRUE(Plan(30, 4).SpawnEntries.empty()) << "the counts are used up without entries";
}

TEST_F(EternalPlansTest, TheDeterministicShuffleMakesNoDrawForOneEntry) {
    std::vector<int32_t> one{5};
    // Two generators of one seed: if the shuffle drew even once, their next raw values would
    // differ.
    SubtractiveRandom g(3), untouched(3);
    EternalPlans::Shuffle(one, &g);
    EXPECT_EQ(g.NextRaw(), untouched.NextRaw());
    // A missing list gives -1, which is no valid index.
    EXPECT_EQ(EternalPlans::PickRandomIndex(nullptr, &g), -1);
}

// The boss of an eternal world comes from the remembered plan: the same one after a restart.
TEST_F(EternalPlansTest, TheBossOfAWorldIsTheSameAfterARestart) {
    EternalRun(1234);
    spawner->runPosition.SetWorld(7);
    spawner->SpawnBoss();
    EnemyMovement* boss = spawner->GetCurrentBoss();
    ASSERT_NE(boss, nullptr);
    // Name and position are copied now, as the boss does not outlive the restart.
    const std::string name = boss->gameObject()->name();
    const float x = boss->transform().position().x;
    ASSERT_EQ(EternalSpawnMemoryService::GetState().BossPlans.size(), 1u);

    RestartGame();
    MakeSpawner();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    engine::Reachability::SetSource([] { return false; });
    // Set by hand, since EternalRun would replace the memory with an empty one and the boss would
    // no longer come from the stored plan.
    spawner->eternalBoost.SetActive(true);
    spawner->runPosition.SetWorld(7);
    spawner->SpawnBoss();
    ASSERT_NE(spawner->GetCurrentBoss(), nullptr);
    EXPECT_EQ(spawner->GetCurrentBoss()->gameObject()->name(), name);
    EXPECT_FLOAT_EQ(spawner->GetCurrentBoss()->transform().position().x, x);
}

// A stored pair that names one template twice is repaired the same way every time, and the
// plan keeps the repair.
TEST_F(EternalPlansTest, ARepairedBossPairIsTheSameEveryTime) {
    // Indices 0 and 1 differ but both name bossA, so comparing indices would miss the double; only
    // the resolved templates show it.
    spawnerprobe::TuningOf(spawner).bossPrefabs = {bossA, bossA, bossB};
    BossSpawnPlan twice;
    twice.WorldNumber = 100;
    twice.SpawnPair = true;
    twice.LeftBossPool = twice.RightBossPool = BossSpawnPoolType::Standard;
    twice.LeftBossIndex = 0;
    twice.RightBossIndex = 1;
    std::vector<std::pair<BossSpawnPoolType, int>> repairs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Starts each attempt with an empty memory, so the faulty pair pushed next is the front
        // plan and the first attempt's repair cannot help the second.
        EternalRun(555);
        EternalSpawnMemoryService::GetState().BossPlans.push_back(twice);
        spawner->runPosition.SetWorld(100);
        spawner->SpawnBoss();
        const BossSpawnPlan& kept = EternalSpawnMemoryService::GetState().BossPlans.front();
        // Copied out, because the next attempt replaces the memory this plan lives in.
        repairs.emplace_back(kept.RightBossPool, kept.RightBossIndex);
        EXPECT_NE(BossSpawns::ResolveFromPlan(spawner->Tuning(), kept.RightBossPool, kept.RightBossIndex), bossA);
        std::vector<EnemyBody*> bosses = Live();
        ASSERT_EQ(bosses.size(), 2u);
        EXPECT_NE(bosses[0]->gameObject()->name(), bosses[1]->gameObject()->name());
        // Clears the pair and lets a frame pass, so the next attempt counts only its own two
        // bosses.
        spawner->ClearAllEnemies();
        Frame();
    }
    EXPECT_EQ(repairs[0], repairs[1]);
    // The repair generator is built from the world number alone, so asking again for world 100
    // repeats its sequence.
    SubtractiveRandom a = EternalPlans::BossRepairRandom(100), b = EternalPlans::BossRepairRandom(100);
    EXPECT_EQ(a.NextRaw(), b.NextRaw());
}

TEST_F(EternalPlansTest, AnEternalWaveWalksItsRememberedEntries) {
    EternalRun(99);
    spawner->runPosition.SetWorld(3);
    spawner->runPosition.SetWave(1);
    const std::vector<WaveSpawnEntry> entries = spawner->TakeEternalWavePlanEntries();
    // World 3 at wave 1 gives five normal enemies: a quarter of 6 rounds up to 2, and the minimum
    // is 5.
    ASSERT_EQ(entries.size(), 5u);
    const auto& plans = EternalSpawnMemoryService::GetState().WavePlans;
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans.front().SpawnEntries, entries);
    // Taking the entries again reads the remembered plan; a second plan for the same wave would
    // raise the size to 2.
    EXPECT_EQ(spawner->TakeEternalWavePlanEntries(), entries);
    EXPECT_EQ(plans.size(), 1u);

    // The boost is still on, so it is the slot alone that stops the plans here.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_TRUE(spawner->TakeEternalWavePlanEntries().empty()) << "no plans outside the eternal slot";
}

TEST_F(EternalPlansTest, TheFirstBossFightStartsTheSpeedrunClockAndGameOverStopsIt) {
    // Called once outside the eternal run, so the later start can be put down to the run and not
    // to the call alone.
    spawner->StartEternalSpeedrunClockIfNeeded();
    EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning()) << "not outside the eternal run";
    EternalRun(3);
    spawner->StartEternalSpeedrunClockIfNeeded();
    ASSERT_TRUE(PrestigeSpeedrunTracker::IsRunning());
    spawner->GameOver();
    EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning());
}

}  // namespace
