// The boss timer fill's colour is the one it had the first time, not an enrage's tint.
#include <gtest/gtest.h>

#include "run/BossTimerFillColour.h"

namespace {

TEST(BossTimerFillColour, KeepsTheFirstColourItIsShown) {
    BossTimerFillColour fill;
    EXPECT_FALSE(fill.Colour().has_value());
    fill.Remember({0, 1, 0, 1});
    fill.Remember({1, 0, 0, 1});  // tinted by an enrage since
    ASSERT_TRUE(fill.Colour().has_value());
    EXPECT_EQ(*fill.Colour(), (engine::Color{0, 1, 0, 1}));
}

}  // namespace
