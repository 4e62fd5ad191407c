// Where an interrupted run stood comes back once, and nothing comes back after a game over
// forgot it.
#include <gtest/gtest.h>

#include "run/PreEventRun.h"

namespace {

TEST(PreEventRun, ThePlaceComesBackOnceAndAForgottenOneNever) {
    PreEventRun run;
    EXPECT_FALSE(run.Take().has_value()) << "no event interrupted the run";
    run.Remember(0, true, false);
    std::optional<PreEventRun::Place> back = run.Take();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->wave, 1) << "a wave below the first is the first";
    EXPECT_TRUE(back->bossButtonVisible);
    EXPECT_FALSE(back->battleBoss);
    EXPECT_FALSE(run.Take().has_value()) << "taken once";
    run.Remember(5, false, true);
    run.Forget();
    EXPECT_FALSE(run.Take().has_value());
}

}  // namespace
