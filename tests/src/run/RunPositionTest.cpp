// Where the run stands: saved numbers out of range come back in range, and a wave past 4
// (a boss fight cut off by leaving) falls back to farming wave 4 once.
#include <gtest/gtest.h>

#include <limits>

#include "run/RunPosition.h"
#include "state/RunSaves.h"

namespace {

TEST(RunPosition, OutOfRangeNumbersComeBackInRangeAndACutOffBossWaveFarms) {
    const struct {
        int world, wave, keptWorld, keptWave;
        bool farms;
    } cases[] = {
        {12, 4, 12, 4, false},
        {12, 5, 12, 4, true},
        {0, 0, 1, 1, false},
        {-4, -9, 1, 1, false},
        {std::numeric_limits<int>::max(), 3, RunSaves::kMaxWorldNumber, 3, false},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "world " << c.world << " wave " << c.wave);
        RunPosition at;
        at.SetWorld(c.world);
        at.SetWave(c.wave);
        at.KeepInRange();
        EXPECT_EQ(at.FallBackToFarming(), c.farms);
        EXPECT_EQ(at.World(), c.keptWorld);
        EXPECT_EQ(at.Wave(), c.keptWave);
        EXPECT_FALSE(at.FallBackToFarming()) << "farming wave 4 stays";
    }
}

TEST(RunPosition, ANewRunStandsAtWorldOneWaveOne) {
    RunPosition at;
    EXPECT_EQ(at.World(), 1);
    EXPECT_EQ(at.Wave(), 1);
}

}  // namespace
