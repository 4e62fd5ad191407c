#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using engine::Mathf::ExactCast;
using engine::Mathf::SaturatingCast;

// Outside values were undefined behaviour when cast straight to int.
TEST(Mathf, FloatToIntConversionsAreDefinedForEveryValue) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        int saturated;
        bool exact;
    };
    const Case cases[] = {
        {0, 0, true},         {-7, -7, true},     {2.9, 2, false},     {-2.9, -2, false},
        {3e9, kMax, false},   {-3e9, kMin, false}, {3.5e38, kMax, false}, {inf, kMax, false},
        {-inf, kMin, false},  {nan, 0, false},    {2147483647.0, kMax, true}, {-2147483648.0, kMin, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingCast<int>(c.v), c.saturated) << c.v;
        EXPECT_EQ(ExactCast<int>(c.v).has_value(), c.exact) << c.v;
        if (c.exact) {
            EXPECT_EQ(*ExactCast<int>(c.v), c.saturated) << c.v;
        }
    }
    EXPECT_EQ(SaturatingCast<int64_t>(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(ExactCast<int64_t>(9.3e18).has_value());
    EXPECT_EQ(engine::Mathf::RoundToInt(1e20f), kMax);
    EXPECT_EQ(engine::Mathf::FloorToInt(-1e20f), kMin);
}

}  // namespace
