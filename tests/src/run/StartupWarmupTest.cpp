// Where start-up stands: a start asked for during the warm-up is carried out once, the
// scene's own start happens once, and a new warm-up is not done until it finishes.
#include <gtest/gtest.h>

#include "run/StartupWarmup.h"

namespace {

TEST(StartupWarmup, AQueuedStartAndTheAutomaticStartAreEachTakenOnce) {
    StartupWarmup w;
    EXPECT_FALSE(w.Complete());
    EXPECT_FALSE(w.TakeQueuedStart()) << "nothing asked for";
    w.QueueStart();
    w.QueueStart();
    EXPECT_TRUE(w.StartQueued());
    EXPECT_TRUE(w.TakeQueuedStart());
    EXPECT_FALSE(w.TakeQueuedStart()) << "two asks make one start";
    EXPECT_TRUE(w.TakeAutoStart());
    EXPECT_FALSE(w.TakeAutoStart());
    w.Finish();
    EXPECT_TRUE(w.Complete());
    EXPECT_FALSE(w.Running());
    w.Restart();
    EXPECT_FALSE(w.Complete()) << "a new warm-up is not done before it finishes";
    EXPECT_FALSE(w.TakeAutoStart()) << "the automatic start stays taken";
}

}  // namespace
