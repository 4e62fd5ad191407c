// The catch-up's single-entry flag is let go however its routine ends, and only by the
// routine that took it.
#include "leaderboards/LeaderboardCatchUpGate.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

// A catch-up as the board runs it: skipped while one is under way, else it holds the flag
// over a few frames of waiting.
engine::Routine CatchUp(bool* inProgress, int frames, int* finished) {
    if (*inProgress) co_return;
    CatchUpGate gate(*inProgress);
    gate.Hold();
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
    ++*finished;
}

class LeaderboardCatchUpGateTest : public vtest::EngineTest {};

TEST_F(LeaderboardCatchUpGateTest, OnlyAHeldGateLetsTheFlagGo) {
    bool flag = false;
    {
        CatchUpGate gate(flag);
        gate.Hold();
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);

    flag = true;  // another routine holds it
    { CatchUpGate skipped(flag); }
    EXPECT_TRUE(flag) << "a gate that never held must not free another routine's flag";
}

TEST_F(LeaderboardCatchUpGateTest, TheFlagIsFreedWhenItsRoutineEndsOrIsStoppedPartWay) {
    engine::RectTransform* runner = engine::UiFactory::CreateNode("Runner", nullptr);
    bool inProgress = false;
    int finished = 0;

    engine::RoutineHandle first = runner->StartRoutine(CatchUp(&inProgress, 5, &finished));
    EXPECT_TRUE(inProgress);
    engine::RoutineHandle second = runner->StartRoutine(CatchUp(&inProgress, 5, &finished));
    Frames(2);
    EXPECT_TRUE(inProgress) << "the skipped second one leaves the first one's flag";
    runner->StopRoutine(first);  // a refresh started anew stops the one before it
    EXPECT_FALSE(inProgress) << "stopped part-way, its frame destroyed";
    EXPECT_EQ(finished, 0);

    runner->StartRoutine(CatchUp(&inProgress, 2, &finished));
    EXPECT_TRUE(inProgress) << "the next one is free to start";
    Frames(4);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(inProgress) << "ended: let go";

    runner->StartRoutine(CatchUp(&inProgress, 10, &finished));
    engine::DestroyImmediate(runner->gameObject());
    EXPECT_FALSE(inProgress) << "its component destroyed";
    (void)second;
}

}  // namespace
