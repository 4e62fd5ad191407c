// The boss fight's clock on its own: a fight's length is the world's base time and the
// bought seconds, the clock stops at zero and says so, the bar's fill follows it, the enrage
// comes once a fight, and a fight given up leaves an empty clock.
#include <gtest/gtest.h>

#include "run/BossTimer.h"

namespace {

TEST(BossTimer, AFightRunsFromBaseAndBonusDownToZeroAndStaysThere) {
    BossTimer clock;
    clock.AddBonus(2.5f);
    clock.AddBonus(1.5f);
    clock.Start(30);
    EXPECT_FLOAT_EQ(clock.Seconds(), 34);
    EXPECT_FLOAT_EQ(clock.Length(), 34);
    EXPECT_FLOAT_EQ(clock.Fill(), 1);
    EXPECT_FALSE(clock.Tick(17));
    EXPECT_FLOAT_EQ(clock.Fill(), 0.5f);
    EXPECT_TRUE(clock.TimeLeft());
    EXPECT_TRUE(clock.Tick(20)) << "past zero";
    EXPECT_FLOAT_EQ(clock.Seconds(), 0) << "never below zero";
    EXPECT_FALSE(clock.TimeLeft());
    EXPECT_TRUE(clock.Tick(0.016f)) << "still at zero next frame";
    EXPECT_FLOAT_EQ(clock.Fill(), 0);
    EXPECT_FLOAT_EQ(clock.Bonus(), 4) << "the bonus outlives the fight";
}

TEST(BossTimer, TheEnrageComesOnceAFightAndAGivenUpFightLeavesAnEmptyClock) {
    BossTimer clock;
    EXPECT_TRUE(clock.TryEnrage());
    EXPECT_FALSE(clock.TryEnrage());
    EXPECT_TRUE(clock.Enraged());
    clock.ClearEnrage();
    EXPECT_TRUE(clock.TryEnrage()) << "the next fight";

    clock.SetActive(true);
    clock.Start(30);
    clock.Clear();
    EXPECT_FALSE(clock.Active());
    EXPECT_FALSE(clock.TimeLeft());
    EXPECT_FLOAT_EQ(clock.Length(), 1);
    EXPECT_FLOAT_EQ(clock.Fill(), 0) << "no division by an empty length";
}

}  // namespace
