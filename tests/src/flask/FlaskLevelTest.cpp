// The flask's level and its draw count: what a start reads back, what each step writes.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "flask/FlaskLevel.h"
#include "flask/FlaskSaveKeys.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// Each case builds its own FlaskLevel on the test's store, so whatever passes from one object to
// the next has gone through the saved keys.
class FlaskLevelTest : public savetest::SaveTest {};

TEST_F(FlaskLevelTest, AStartReadsTheSavedLevelWithinTheLevelsAndTheEternalSlotPlaysLevelOne) {
    struct Case {
        int saved, levels;
        bool eternal;
        int expected;
    } cases[] = {{5, 13, false, 5}, {40, 13, false, 13}, {0, 13, false, 1}, {-3, 13, false, 1},
                 {5, 0, false, 1},  {5, 13, true, 1}};
    // The saved number is held to 1..levels: 40 of 13 gives 13, while 0 and -3 give 1. With no
    // levels at all the result is still 1, and the eternal slot ignores a saved 5.
    for (const Case& c : cases) {
        FlaskSaveKeys::PlayerLevel.Set(c.saved);
        FlaskLevel level;
        level.Load(c.levels, c.eternal);
        EXPECT_EQ(level.Current(), c.expected) << c.saved << " of " << c.levels << (c.eternal ? " eternal" : "");
    }
}

TEST_F(FlaskLevelTest, TheEternalSlotsCountIsPutBackToNothingAndSaved) {
    FlaskSaveKeys::SpawnCounterThisLevel.Set(4);
    FlaskLevel normal;
    normal.LoadDrawCount(false);
    EXPECT_EQ(normal.DrawsThisLevel(), 4);
    FlaskLevel eternal;
    // For the eternal slot the load also writes: the 4 still in the store becomes 0.
    eternal.LoadDrawCount(true);
    EXPECT_EQ(eternal.DrawsThisLevel(), 0);
    EXPECT_EQ(FlaskSaveKeys::SpawnCounterThisLevel.Get(), 0);
}

TEST_F(FlaskLevelTest, EachDrawIsWrittenAndALevelUpStopsAtTheLastAndStartsTheCountAgain) {
    FlaskLevel level;
    level.Load(3, false);
    level.CountDraw();
    level.CountDraw();
    EXPECT_EQ(FlaskSaveKeys::SpawnCounterThisLevel.Get(), 2);
    // From level 1 with three levels the steps give 2, 3, 3. The third call can't rise any further
    // but still leaves the count at zero.
    for (int expected : {2, 3, 3}) {
        level.LevelUp(3);
        EXPECT_EQ(level.Current(), expected);
        EXPECT_EQ(level.DrawsThisLevel(), 0);
        EXPECT_EQ(FlaskSaveKeys::PlayerLevel.Get(), expected);
        EXPECT_EQ(FlaskSaveKeys::SpawnCounterThisLevel.Get(), 0);
    }
    // LevelUp left the count at zero, so one draw is counted first; otherwise the zeros below
    // would not show that the prestige reset clears it.
    level.CountDraw();
    level.ResetForPrestige();
    EXPECT_EQ(level.Current(), 1);
    EXPECT_EQ(level.DrawsThisLevel(), 0);
    EXPECT_EQ(FlaskSaveKeys::PlayerLevel.Get(), 1);
    EXPECT_EQ(FlaskSaveKeys::SpawnCounterThisLevel.Get(), 0);
}

}  // namespace
