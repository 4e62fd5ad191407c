// When the flask works its charge size out again: the interval and what must change.
#include <gtest/gtest.h>

#include "flask/FlaskCapacityRefresh.h"

namespace {

// Feeds frame times and world, level and minutes values to a fresh refresh object and checks its
// two answers separately: whether enough time has built up to ask again, and whether the values
// differ from those last remembered.
TEST(FlaskCapacityRefreshTest, TheIntervalRunsOutAndStartsAgainNeverUnderATenth) {
    FlaskCapacityRefresh refresh;
    EXPECT_TRUE(refresh.TickDue(0.016f, 1.0f)) << "the first frame asks at once";
    EXPECT_FALSE(refresh.TickDue(0.5f, 1.0f));
    EXPECT_TRUE(refresh.TickDue(0.5f, 1.0f)) << "exactly at the end";
    // The wait has a floor of 0.1: this call ends one wait, then 0.05 is too little and 0.05 more
    // makes the full 0.1.
    EXPECT_TRUE(refresh.TickDue(1.0f, 0.0f)) << "a zero interval";
    EXPECT_FALSE(refresh.TickDue(0.05f, 0.0f)) << "still waits a tenth of a second";
    EXPECT_TRUE(refresh.TickDue(0.05f, 0.0f));
}

TEST(FlaskCapacityRefreshTest, OnlyAChangedWorldLevelOrChargeTimeCounts) {
    FlaskCapacityRefresh refresh;
    EXPECT_TRUE(refresh.Changed(1, 1, 0.5f)) << "nothing remembered yet";
    refresh.Remember(3, 2, 30);
    // A drift of 0.0001 minutes counts as the same charge time, while a whole minute does not.
    struct Case {
        int world, level;
        float minutes;
        bool changed;
    } cases[] = {{3, 2, 30, false}, {3, 2, 30.0001f, false}, {4, 2, 30, true}, {3, 3, 30, true}, {3, 2, 31, true}};
    for (const Case& c : cases)
        EXPECT_EQ(refresh.Changed(c.world, c.level, c.minutes), c.changed) << c.world << " " << c.level << " " << c.minutes;
}

}  // namespace
