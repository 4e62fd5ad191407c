// The elites' bad luck on its own: the chances that follow from missed waves, which kinds a
// wave counts, the counts saved per slot and the yellow elite's day with its reset.
#include <gtest/gtest.h>

#include <cmath>

#include "app/save/SaveSlotManager.h"
#include "engine/data/WallClock.h"
#include "run/EliteBadLuck.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunSaves.h"

namespace {

using Kind = EliteBadLuck::Kind;

// The wall clock reads the member now, so a test moves time by assigning to it.
class EliteBadLuckTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        engine::WallClock::SetSource([this] { return now; });
    }
    void TearDown() override {
        // The source captures this, so it must be taken out before the fixture is destroyed.
        engine::WallClock::ResetSource();
        savetest::SaveTest::TearDown();
    }
    engine::DateTime now = *engine::DateTime::FromParts(2026, 12, 28, 12, 0, 0, 0, engine::DateTimeKind::Utc);
    SpawnerTuning tuning;
    EliteBadLuck badLuck;
};

// The wave's chance is the base plus the increase for each missed wave: 0.03 + 4 * 0.015 = 0.09,
// while 9 misses would give 0.165 and stop at 0.12. CheckChance then solves 1 - (1 - c)^n = wave
// for c, so 0.12 over three checks is about 0.0417 each, not 0.04.
TEST(EliteBadLuckChances, TheWaveChanceGrowsWithMissesUpToItsCapAndSplitsOverTheChecks) {
    struct Case {
        float base, increase, max;
        int missed;
        float wave;
    } cases[] = {
        {0.03f, 0.015f, 0.12f, 0, 0.03f},
        {0.03f, 0.015f, 0.12f, 4, 0.09f},
        {0.03f, 0.015f, 0.12f, 9, 0.12f},   // capped
        {0.05f, 0.03f, 0.01f, 3, 0.05f},    // a cap under the base is the base
        {0.03f, -1.0f, 0.12f, 5, 0.03f},    // no negative growth
        {2.0f, 0.0f, 3.0f, 0, 1.0f},        // a chance stays a chance
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EliteBadLuck::WaveChance(c.base, c.increase, c.max, c.missed), c.wave, 1e-6f) << c.missed;
    const float check = EliteBadLuck::CheckChance(0.12f, 3);
    EXPECT_NEAR(1.0 - std::pow(1.0 - check, 3), 0.12, 1e-6) << "three checks make the wave's chance";
    EXPECT_NEAR(EliteBadLuck::CheckChance(0.12f, 0), 0.12f, 1e-6f) << "no checks count as one";
}

TEST_F(EliteBadLuckTest, OnlyRollableKindsCountAndASpawnStartsItsKindOver) {
    badLuck.SetMissedWaves(2, 5);
    // Three checks, with blue able to come and yellow not. CompleteWave later raises the count
    // only for a kind that was able to come and did not.
    badLuck.PrepareWave(tuning, 3, true, false);
    EXPECT_EQ(badLuck.ChecksThisWave(), 3);
    EXPECT_GT(badLuck.CheckChanceOr(Kind::BlueLootBox, 0), 0.0f);
    // Kinds without bad luck protection get back the fallback passed in.
    EXPECT_FLOAT_EQ(badLuck.CheckChanceOr(Kind::Other, 0.25f), 0.25f);
    badLuck.CompleteWave();
    EXPECT_EQ(badLuck.BlueMissedWaves(), 3);
    EXPECT_EQ(badLuck.YellowMissedWaves(), 5) << "a kind that could not come keeps its count";
    EXPECT_EQ(badLuck.ChecksThisWave(), 0);

    // CompleteWave also cleared the checks and marks, so each wave has to be prepared again.
    // Yellow spawns this time and drops from 5 to 0, while blue goes from 3 to 4.
    badLuck.PrepareWave(tuning, 3, true, true);
    badLuck.MarkSpawn(Kind::YellowGold);
    EXPECT_TRUE(badLuck.SpawnedThisWave(Kind::YellowGold));
    EXPECT_FALSE(badLuck.SpawnedThisWave(Kind::BlueLootBox));
    badLuck.CompleteWave();
    EXPECT_EQ(badLuck.BlueMissedWaves(), 4);
    EXPECT_EQ(badLuck.YellowMissedWaves(), 0);
    EXPECT_EQ(RunSaves::BlueEliteMissedWavesNormal.Get(), 4) << "saved at the wave's end";

    tuning.enableEliteBadLuckProtection = false;
    badLuck.PrepareWave(tuning, 3, true, true);
    // With the protection off, a tracked kind answers 0 here and not the 0.5 passed in. A caller
    // that wants its own default must look at the switch itself.
    EXPECT_FLOAT_EQ(badLuck.CheckChanceOr(Kind::BlueLootBox, 0.5f), 0.0f);
    badLuck.CompleteWave();
    EXPECT_EQ(badLuck.BlueMissedWaves(), 4) << "nothing is tracked without the protection";
}

// The next reset is the first 08:00 UTC strictly after the last one: from 07:59 it is a minute
// away, from 08:00 sharp a full day. Otherwise a reset made on the hour would fall due again at
// once.
TEST_F(EliteBadLuckTest, TheYellowDayTurnsAtTheFirstEightOClockAfterTheLastReset) {
    auto at = [](int day, int h, int m) { return *engine::DateTime::FromParts(2026, 12, day, h, m, 0, 0, engine::DateTimeKind::Utc); };
    EXPECT_EQ(EliteBadLuck::NextReset(tuning, at(28, 7, 59)), at(28, 8, 0));
    EXPECT_EQ(EliteBadLuck::NextReset(tuning, at(28, 8, 0)), at(29, 8, 0));

    // The trusted clock never runs backwards, so the day is played forward from the 29th.
    badLuck.SetDay(4, at(29, 7, 59));
    // One second short of the boundary the four drops still count. At 08:00:00 exactly the day
    // turns, so the comparison includes the boundary.
    now = at(29, 7, 59) + engine::TimeSpan::FromSeconds(59);
    badLuck.RefreshDay(tuning);
    EXPECT_EQ(badLuck.YellowDropsToday(), 4);
    now = at(29, 8, 0);
    badLuck.RefreshDay(tuning);
    EXPECT_EQ(badLuck.YellowDropsToday(), 0);
    EXPECT_EQ(*badLuck.LastReset(), at(29, 8, 0)) << "the moment of the reset, not the boundary";

    // Starting from the reset just made, the next is due on the 30th at 08:00. Nearly 24 hours
    // later, at 07:59, the two drops still stand.
    badLuck.SetDay(2, badLuck.LastReset());
    now = at(30, 7, 59);
    badLuck.RefreshDay(tuning);
    EXPECT_EQ(badLuck.YellowDropsToday(), 2);
    now = at(30, 8, 0);
    badLuck.RefreshDay(tuning);
    EXPECT_EQ(badLuck.YellowDropsToday(), 0);
}


// A negative miss count loads as 0, which keeps it from lowering a chance. A stamp that cannot be
// parsed leaves LastReset empty, and RefreshDay treats that as a reset that is due, so the saved
// count of 3 is dropped.
TEST_F(EliteBadLuckTest, BadSavedStateLoadsAsNothing) {
    RunSaves::BlueEliteMissedWavesNormal.Set(-3);
    RunSaves::YellowEliteLastResetUtc.Set("yesterday-ish");
    RunSaves::YellowEliteDailyRewardCount.Set(3);
    badLuck.LoadDay();
    EXPECT_FALSE(badLuck.LastReset());
    badLuck.Load();
    EXPECT_EQ(badLuck.BlueMissedWaves(), 0);
    badLuck.RefreshDay(tuning);
    EXPECT_EQ(badLuck.YellowDropsToday(), 0) << "an unreadable stamp resets at the next refresh";
}


}  // namespace
