// The hold before the first boss: only in the first ten worlds of a normal run, never again
// once finished, and waking at farming wave 4 before the first boss brings the hold back.
#include <gtest/gtest.h>

#include "run/FirstBossGuide.h"

namespace {

TEST(FirstBossGuide, TheHoldComesOnlyInTheFirstTenWorldsOfANormalRun) {
    struct Case {
        int world;
        bool boost, done, canHold;
    } cases[] = {{1, false, false, true},  {10, false, false, true}, {11, false, false, false},
                 {0, false, false, true},  {3, true, false, false},  {3, false, true, false}};
    for (const Case& c : cases) {
        FirstBossGuide guide;
        guide.SetDone(c.done);
        EXPECT_EQ(guide.CanHold(c.boost, c.world), c.canHold) << "world " << c.world << " boost " << c.boost;
        EXPECT_EQ(guide.ShouldRun(c.boost, c.world), c.canHold) << "world " << c.world;
    }
}

TEST(FirstBossGuide, TheFirstTapEndsTheHoldForGood) {
    FirstBossGuide guide;
    guide.SetActive(true);
    EXPECT_TRUE(guide.Pointing(false, 4));
    EXPECT_FALSE(guide.CanHold(false, 4)) << "already holding";
    EXPECT_FALSE(guide.Pointing(true, 4)) << "no hand in an eternal run";
    guide.Finish();
    EXPECT_FALSE(guide.Active());
    EXPECT_TRUE(guide.Done());
    EXPECT_FALSE(guide.Pointing(false, 4));
    EXPECT_FALSE(guide.CanHold(false, 4));
    EXPECT_FALSE(guide.HoldsOnWake(4, false, false, 4));
}

TEST(FirstBossGuide, WakingAtFarmingWaveFourBeforeTheFirstBossHoldsAgain) {
    struct Case {
        int wave;
        bool battle, boost;
        int world;
        bool holds;
    } cases[] = {{4, false, false, 1, true},  {4, true, false, 1, false}, {3, false, false, 1, false},
                 {4, false, true, 1, false},  {4, false, false, 11, false}};
    for (const Case& c : cases) {
        FirstBossGuide guide;
        EXPECT_EQ(guide.HoldsOnWake(c.wave, c.battle, c.boost, c.world), c.holds)
            << c.wave << " " << c.battle << " " << c.boost << " " << c.world;
    }
}

}  // namespace
