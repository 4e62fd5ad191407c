#include "engine/core/SubtractiveRandom.h"

#include <gtest/gtest.h>

#include <limits>

using engine::SubtractiveRandom;

// Knuth's subtractive generator (ran3) as the common platform runtimes ship it:
// these are its well-known first draws.
TEST(SubtractiveRandom, ReproducesTheKnownSequences) {
    SubtractiveRandom zero(0);
    EXPECT_DOUBLE_EQ(zero.NextDouble(), 0.7262432699679598);
    EXPECT_DOUBLE_EQ(zero.NextDouble(), 0.8173253595909687);
    SubtractiveRandom answer(42);
    EXPECT_DOUBLE_EQ(answer.NextDouble(), 0.6681064659115423);
    SubtractiveRandom one(1);
    EXPECT_EQ(one.Next(0, 100), 24);
    EXPECT_EQ(one.Next(0, 100), 11);
    EXPECT_EQ(one.Next(0, 100), 46);
}

// The raw draws a stored seed replays; seed 0's first three as published for ran3.
TEST(SubtractiveRandom, RawDrawsOfSeedZeroAreTheSavedSequence) {
    SubtractiveRandom zero(0);
    EXPECT_EQ(zero.NextRaw(), 1559595546);
    EXPECT_EQ(zero.NextRaw(), 1755192844);
    EXPECT_EQ(zero.NextRaw(), 1649316166);
}

TEST(SubtractiveRandom, SignAndTheSmallestSeedAreFolded) {
    SubtractiveRandom a(-12345), b(12345);
    EXPECT_DOUBLE_EQ(a.NextDouble(), b.NextDouble());
    SubtractiveRandom lowest(std::numeric_limits<int32_t>::min()), highest(std::numeric_limits<int32_t>::max());
    EXPECT_DOUBLE_EQ(lowest.NextDouble(), highest.NextDouble());
}

TEST(SubtractiveRandom, IntegerDrawsStayInTheirRange) {
    SubtractiveRandom r(5);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Next(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
    }
    EXPECT_EQ(r.Next(7, 7), 7);
    int big = r.Next(0, std::numeric_limits<int>::max());
    EXPECT_GE(big, 0);
}
