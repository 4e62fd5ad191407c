// Won boss fights in a row: the next world's starting wave climbs to 4 and no further, a lost
// fight starts it over, the eternal slot neither counts nor saves a streak, and a saved streak
// below 1 loads as 1.
#include <gtest/gtest.h>

#include "run/BossWinStreak.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunSaves.h"

namespace {

class BossWinStreakTest : public savetest::SaveTest {
protected:
    BossWinStreak streak;
};

TEST_F(BossWinStreakTest, WinsRaiseTheStartingWaveToFourAndALossStartsOver) {
    EXPECT_EQ(streak.StartWave(true), 1);
    for (int expected : {2, 3, 4, 4, 4}) {
        streak.Increment(true);
        EXPECT_EQ(streak.StartWave(true), expected);
    }
    EXPECT_TRUE(streak.Reset(true));
    EXPECT_EQ(streak.StartWave(true), 1);
}

TEST_F(BossWinStreakTest, TheEternalSlotNeitherCountsNorSaves) {
    streak.Set(3);
    streak.Increment(false);
    EXPECT_EQ(streak.Value(), 3);
    EXPECT_EQ(streak.StartWave(false), 1) << "eternal worlds start at wave 1";
    EXPECT_FALSE(streak.Reset(false));
    EXPECT_EQ(streak.Value(), 3);
    streak.Save(false);
    EXPECT_FALSE(RunSaves::NormalBossWinStreak.Has());
    streak.Load(false);
    EXPECT_EQ(streak.Value(), BossWinStreak::kDefault);
}

TEST_F(BossWinStreakTest, TheSavedStreakComesBackAndOneBelowOneLoadsAsOne) {
    streak.Set(3);
    streak.Save(true);
    BossWinStreak next;
    next.Load(true);
    EXPECT_EQ(next.Value(), 3);
    for (int saved : {0, -5}) {
        RunSaves::NormalBossWinStreak.Set(saved);
        next.Load(true);
        EXPECT_EQ(next.Value(), 1) << saved;
    }
    next.Set(-2);
    next.Save(true);
    EXPECT_EQ(RunSaves::NormalBossWinStreak.Get(), 1) << "never saved below 1";
    RunSaves::NormalBossWinStreak.Set(9);
    next.Load(true);
    EXPECT_EQ(next.StartWave(true), 4) << "a streak past 4 still starts at wave 4";
}

}  // namespace
