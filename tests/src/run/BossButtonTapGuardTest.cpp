// The boss button's tap guard: taps are ignored for the guard's length after the button
// shows, on unscaled time; a button that stays shown is not guarded again.
#include <gtest/gtest.h>

#include "run/BossButtonTapGuard.h"

namespace {

TEST(BossButtonTapGuard, GuardsOnlyTheFirstMomentsAfterTheButtonShows) {
    BossButtonTapGuard guard;
    EXPECT_FALSE(guard.Active(0.35f, 0)) << "never shown";
    guard.Track(false, false, 1.0f);
    guard.Track(true, false, 2.0f);
    EXPECT_TRUE(guard.Active(0.35f, 2.2f));
    guard.Track(true, false, 2.3f);
    EXPECT_TRUE(guard.Active(0.35f, 2.34f)) << "staying shown does not restart it";
    EXPECT_FALSE(guard.Active(0.35f, 2.4f));
    EXPECT_FALSE(guard.Active(0.0f, 2.1f)) << "a guard of nothing is none";
    guard.Track(true, true, 5.0f);
    EXPECT_TRUE(guard.Active(0.35f, 5.1f)) << "forced: starts over from now";
    guard.Track(false, true, 5.2f);
    EXPECT_FALSE(guard.Active(0.35f, 5.2f)) << "forced while hidden: no guard";
    guard.Track(false, false, 6.0f);
    guard.Track(true, false, 7.0f);
    EXPECT_TRUE(guard.Active(0.35f, 7.1f)) << "shown again after hiding";
}

}  // namespace
