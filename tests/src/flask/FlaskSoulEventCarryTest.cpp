// A soul event's fractions of a soul per particle, carried until they make whole souls.
#include <gtest/gtest.h>

#include "flask/FlaskSoulEventCarry.h"

namespace {

TEST(FlaskSoulEventCarryTest, FractionsCarryUntilTheyMakeWholeSoulsAndPlainParticlesDropTheCarry) {
    FlaskSoulEventCarry carry;
    EXPECT_EQ(carry.Take(0.4f), 0);
    EXPECT_EQ(carry.Take(0.4f), 0);
    EXPECT_EQ(carry.Take(0.4f), 1) << "1.2 carried: one soul out";
    EXPECT_NEAR(carry.Carried(), 0.2f, 1e-5f);
    EXPECT_EQ(carry.Take(2.9f), 3) << "more than a soul at once";
    EXPECT_NEAR(carry.Carried(), 0.1f, 1e-5f);
    EXPECT_EQ(carry.Plain(), 1);
    EXPECT_FLOAT_EQ(carry.Carried(), 0) << "outside the event nothing is carried";
}

}  // namespace
