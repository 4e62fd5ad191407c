// Where the flow stands: a farming pass may be left empty only after 20 waves from world 61,
// a won fight goes on by itself only with auto-continue on and nobody waited for, and saves
// once held back stay held back.
#include <gtest/gtest.h>

#include "run/RunFlow.h"

namespace {

TEST(RunFlow, AQuietPassNeedsTwentyWavesFromWorldSixtyOne) {
    struct Case {
        int waves, world;
        bool possible;
    } cases[] = {{20, 61, true}, {19, 61, false}, {20, 60, false}, {35, 250, true}, {0, 250, false}};
    for (const Case& c : cases) {
        RunFlow flow;
        flow.SetWavesSinceLastEvent(c.waves);
        EXPECT_EQ(flow.QuietPassPossible(c.world), c.possible) << c.waves << " waves, world " << c.world;
    }
    RunFlow flow;
    for (int i = 0; i < 20; ++i) flow.CountWave();
    EXPECT_TRUE(flow.QuietPassPossible(61));
}

TEST(RunFlow, AWonFightGoesOnOnlyWithAutoContinueAndNobodyWaitedFor) {
    RunFlow flow;
    EXPECT_TRUE(flow.GoesOnAfterBoss()) << "a new run goes on by itself";
    flow.SetWaitingForPlayer(true);
    EXPECT_FALSE(flow.GoesOnAfterBoss());
    flow.SetWaitingForPlayer(false);
    flow.SetAutoContinue(false);
    EXPECT_FALSE(flow.GoesOnAfterBoss());
    EXPECT_FALSE(flow.SavesSuppressed());
    flow.SuppressSaves();
    EXPECT_TRUE(flow.SavesSuppressed());
}

TEST(RunFlow, TheClearedFieldEventReachesItsSubscribers) {
    RunFlow flow;
    int world = 0;
    engine::Subscription sub = flow.WorldCompleted().Subscribe([&](int w) { world = w; });
    flow.WorldCompleted().Raise(12);
    EXPECT_EQ(world, 12);
}

}  // namespace
