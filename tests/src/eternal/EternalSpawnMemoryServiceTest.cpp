// The spawn memory: seeds by position, plans made once and kept in their saved form,
// order-free replay, and recovery from damaged records.
#include "eternal/EternalSpawnMemoryService.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalSeeds.h"
#include "src/eternal/EternalTestClock.h"

namespace {

using Memory = EternalSpawnMemoryService;
using namespace EternalSaves;

// The tests run in the eternal slot. They set a known run seed with Seed and use Recording as the
// factory, so that a plan's contents tell which generator it was handed.
class SpawnMemory : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    }
    // The new state holds a seed and no plans, so calling this again in the middle of a test also
    // forgets the plans made so far.
    static void Seed(int32_t seed) {
        EternalSpawnMemoryState s;
        s.RunSeed = seed;
        Memory::SetState(s, true);
    }
    // A plan that records the generator's first draws, so plans show the seed they came from.
    static std::optional<WaveSpawnPlan> Recording(engine::SubtractiveRandom& g) {
        WaveSpawnPlan p;
        for (int i = 0; i < 3; ++i) p.SpawnEntries.push_back({EternalSpawnEntryType::Normal, g.NextRaw()});
        return p;
    }
};

TEST(SpawnSeeds, WaveAndBossSeedsAreThePolynomialHashes) {
    // The sum works out as 17 × 923521 + 29791 + 961 + 31 + 1324432039 = 1340162679, with powers
    // of 31 as the weights. Run seed, world and wave therefore weigh differently, and swapping
    // world and wave gives another seed.
    EXPECT_EQ(EternalSeeds::WavePlanSeed(1, 1, 1), 1340162679);
    EXPECT_EQ(EternalSeeds::BossPlanSeed(1, 1), 2039798581);
    EXPECT_EQ(EternalSeeds::CombineSeed(1, 1, 1, 1324432039), 1340162679);
    // 29791 × 74995480 + 992 + 1340131896 wraps to the smallest int: the largest instead.
    EXPECT_EQ(EternalSeeds::WavePlanSeed(74995480, 1, 1), 2147483647);
    // The repair seed: ((r × 397) ^ world) × 397, low 31 bits, ^ 1373821279; never below 1.
    EXPECT_EQ(EternalSeeds::BossRepairSeed(0, 0), 1373821279);
    // 397 ^ 1 is 396, and 396 × 397 = 157212 already fits in 31 bits, so no mask is written here.
    EXPECT_EQ(EternalSeeds::BossRepairSeed(1, 1), ((397 ^ 1) * 397) ^ 1373821279);
    // A negative run seed needs the mask: (-397 ^ 7) × 397 = -157212, which becomes 2147326436
    // once the sign bit is dropped, and the last XOR then keeps it positive.
    EXPECT_EQ(EternalSeeds::BossRepairSeed(-1, 7), ((((-397) ^ 7) * 397) & 0x7fffffff) ^ 1373821279);
}

TEST_F(SpawnMemory, APlanIsMadeOnceFromItsPositionsSeed) {
    Seed(1);
    int calls = 0;
    auto factory = [&](engine::SubtractiveRandom& g) {
        ++calls;
        return Recording(g);
    };
    WaveSpawnPlan* first = Memory::GetOrCreateWavePlan(3, 2, factory);
    ASSERT_NE(first, nullptr);
    const WaveSpawnPlan copy = *first;
    // The second request must return the same stored object, not an equal copy, and must leave the
    // factory uncalled.
    EXPECT_EQ(Memory::GetOrCreateWavePlan(3, 2, factory), first);
    EXPECT_EQ(calls, 1);
    // Recording does not set a position, so these two numbers are filled in by the memory.
    EXPECT_EQ(copy.WorldNumber, 3);
    EXPECT_EQ(copy.WaveInWorld, 2);
    engine::SubtractiveRandom expected(EternalSeeds::WavePlanSeed(1, 3, 2));
    EXPECT_EQ(copy.SpawnEntries[0].PrefabIndex, expected.NextRaw());
    // Plan (3, 2) is already stored at this point, yet an empty factory still gets null: a missing
    // factory is refused even when there is a plan to return.
    EXPECT_EQ(Memory::GetOrCreateWavePlan(3, 2, nullptr), nullptr) << "no factory, no plan";
}

// If the plans drew from one shared generator, the plan asked for second would depend on the
// first. Here (2, 1) is asked for before (1, 1), then the other way round after the state is reset
// to the same seed.
TEST_F(SpawnMemory, TheOrderOfRequestsChangesNoPlan) {
    Seed(1);
    // Plans are copied out of the returned pointers because the second Seed(1) replaces the state
    // they belong to.
    const WaveSpawnPlan a21 = *Memory::GetOrCreateWavePlan(2, 1, Recording);
    const WaveSpawnPlan a11 = *Memory::GetOrCreateWavePlan(1, 1, Recording);
    Seed(1);
    const WaveSpawnPlan b11 = *Memory::GetOrCreateWavePlan(1, 1, Recording);
    const WaveSpawnPlan b21 = *Memory::GetOrCreateWavePlan(2, 1, Recording);
    EXPECT_EQ(a11, b11);
    EXPECT_EQ(a21, b21);
    // Without this check, a factory giving the same plan for all positions would also pass the two
    // comparisons above.
    EXPECT_NE(a11, a21);
}

TEST_F(SpawnMemory, AFactoryThatGivesNothingIsAskedAgainWithTheSameSeed) {
    Seed(5);
    int32_t seen = 0;
    auto nothing = [&](engine::SubtractiveRandom& g) -> std::optional<BossSpawnPlan> {
        // The first draw identifies the generator. Seeing it again on the second call shows that
        // the generator is built afresh from the position's seed and does not carry on from the
        // failed attempt.
        seen = g.NextRaw();
        return std::nullopt;
    };
    EXPECT_EQ(Memory::GetOrCreateBossPlan(4, nothing), nullptr);
    const int32_t firstDraw = seen;
    EXPECT_EQ(Memory::GetOrCreateBossPlan(4, nothing), nullptr);
    EXPECT_EQ(seen, firstDraw);
    EXPECT_TRUE(Memory::GetState().BossPlans.empty());
    auto single = [](engine::SubtractiveRandom&) -> std::optional<BossSpawnPlan> {
        BossSpawnPlan p;
        p.WorldNumber = 99;  // the memory sets the world
        p.LeftBossIndex = 3;
        return p;
    };
    BossSpawnPlan* plan = Memory::GetOrCreateBossPlan(4, single);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->WorldNumber, 4);
}

TEST_F(SpawnMemory, TheSavedFormIsTheRecordInFieldOrder) {
    const char* text =
        "{\"SchemaVersion\":1,\"RunSeed\":-987,\"WavePlans\":[{\"WorldNumber\":1,\"WaveInWorld\":1,"
        "\"AllowedNormalEnemyIndices\":[0,2],\"AllowedBigEnemyIndices\":[1],\"AllowedEliteEnemyIndices\":[],"
        "\"SpawnEntries\":[{\"SpawnType\":0,\"PrefabIndex\":2},{\"SpawnType\":1,\"PrefabIndex\":1}]}],"
        "\"BossPlans\":[{\"WorldNumber\":1,\"SpawnPair\":false,\"SpawnSingleOnLeft\":true,\"SwapPairSides\":false,"
        "\"LeftBossPool\":0,\"LeftBossIndex\":3,\"RightBossPool\":0,\"RightBossIndex\":0}]}";
    const auto state = Memory::FromJson(text);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->RunSeed, -987);
    ASSERT_EQ(state->WavePlans.size(), 1u);
    EXPECT_EQ(state->WavePlans[0].SpawnEntries[1].SpawnType, EternalSpawnEntryType::Big);
    EXPECT_EQ(state->BossPlans[0].LeftBossIndex, 3);
    // The round trip is compared as text, so a reordered field, added whitespace or an enum
    // written as a name would break it. SpawnType is stored as a number: 1 reads back as Big.
    EXPECT_EQ(Memory::ToJson(*state), text);
}

TEST_F(SpawnMemory, TheStateSurvivesARestart) {
    Seed(42);
    Memory::GetOrCreateWavePlan(1, 1, Recording);
    // This text is taken after the plan is made and compared again at the end, so loading the
    // state and answering from it must not rewrite the record differently.
    const std::string saved = SpawnMemoryStateJson.Get();
    EXPECT_EQ(SpawnMemorySchema.Get(), 1);
    RestartProcess();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_EQ(Memory::GetOrCreateRunSeed(), 42);
    int calls = 0;
    Memory::GetOrCreateWavePlan(1, 1, [&](engine::SubtractiveRandom& g) {
        ++calls;
        return Recording(g);
    });
    EXPECT_EQ(calls, 0) << "the stored plan answers";
    EXPECT_EQ(SpawnMemoryStateJson.Get(), saved);
}

// Damaged text starts over with no seed; the next request makes and saves one, and the
// rest of the run follows it. A record of another version is replaced at once.
TEST_F(SpawnMemory, ADamagedStateGetsANewSeedThatTheRestOfTheRunFollows) {
    // A fixed random state keeps the random part of the new seeds the same from run to run.
    engine::Random::InitState(9);
    // The last two records are readable and carry seed 5, so a result other than 5 shows that the
    // old seed was dropped along with the rejected record.
    struct Case {
        const char* name;
        int schema;
        const char* json;
    } cases[] = {
        {"not JSON", 1, "{\"RunSeed\":"},
        {"another schema key", 3, "{\"SchemaVersion\":1,\"RunSeed\":5}"},
        {"another record version", 1, "{\"SchemaVersion\":4,\"RunSeed\":5}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnMemorySchema.Set(c.schema);
        SpawnMemoryStateJson.Set(c.json);
        // The keys were written behind the service's back. Its statics must be cleared so that the
        // next request loads the damaged text and not the state left by the previous case.
        Memory::ResetStatics();
        const int32_t seed = Memory::GetOrCreateRunSeed();
        EXPECT_NE(seed, 0);
        EXPECT_NE(seed, 5);
        // The new seed must already be in the saved text when the call returns; otherwise a
        // restart would pick another seed and change the plans of the run.
        EXPECT_NE(SpawnMemoryStateJson.Get().find("\"RunSeed\":" + std::to_string(seed)), std::string::npos);
        WaveSpawnPlan plan = *Memory::GetOrCreateWavePlan(1, 1, Recording);
        engine::SubtractiveRandom expected(EternalSeeds::WavePlanSeed(seed, 1, 1));
        EXPECT_EQ(plan.SpawnEntries[0].PrefabIndex, expected.NextRaw());
    }
}

TEST_F(SpawnMemory, ANewSeedIsNeverZero) {
    // Every term fixed at zero: boot clock 0 ms, UTC ticks with zero low bits, random 0.
    engine::Time::SetBootClock([] { return 0.0; });
    // 1 << 32 has 32 zero low bits, while the value itself is not zero.
    At(engine::DateTime(int64_t{1} << 32, engine::DateTimeKind::Utc));
    struct ZeroSource : engine::IRandomSource {
        float Value01() override { return 0.5f; }
        int IntRange(int, int) override { return 0; }
    };
    engine::Random::SetSource(std::make_shared<ZeroSource>());
    // With its terms at zero the seed would come out as 0, so 1 is given instead.
    EXPECT_EQ(Memory::CreateSeed(), 1);
    // The random source and the boot clock are global, so both are put back for the tests that
    // follow.
    engine::Random::SetSource(nullptr);
    engine::Time::SetBootClock(nullptr);
}

}  // namespace
