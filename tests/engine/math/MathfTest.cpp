/*
 * Pins down the number helpers at the edges where plain C++ arithmetic is undefined or easy to get
 * slightly wrong. One test runs float-to-int conversions past the range of the target, the other
 * compares RepeatExact with std::fmod bit by bit.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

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
    // SaturatingCast drops the fraction (-2.9 gives -2), clamps to the nearest limit and turns NaN
    // into 0. ExactCast gives a value just when nothing is lost, so 2.9 has none while both int
    // limits do.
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
    // The int64_t maximum is about 9.22e18, so 9.3e18 is just out of range.
    EXPECT_FALSE(ExactCast<int64_t>(9.3e18).has_value());
    EXPECT_EQ(engine::Mathf::RoundToInt(1e20f), kMax);
    EXPECT_EQ(engine::Mathf::FloorToInt(-1e20f), kMin);
}

// Looping clips read their place through it, so it must give fmod's bits, also where the
// rounded quotient lands one too high (times a hair below a whole number of loops).
TEST(Mathf, RepeatExactGivesFmodsAnswerBitForBit) {
    const double lengths[] = {1e-4, 0.1, 1.0 / 3.0, 0.7333333373069763, 1.0, 2.5, 60.0};
    const double times[] = {0.0, 0.3, 1.0, 2.0, 7.25, 59.999999999999993, 1e3 / 3.0, 12345.678, 1e9, 7e15, 1e300};
    for (double len : lengths) {
        std::vector<double> ts(std::begin(times), std::end(times));
        // Each whole number of loops is tried with its nearest double on either side, since there
        // one rounding step decides between a result near 0 and one near len.
        for (double k : {2.0, 3.0, 10.0, 1000.0, 123457.0, 1e8}) {
            const double whole = k * len;
            ts.push_back(whole);
            ts.push_back(std::nextafter(whole, 0.0));
            ts.push_back(std::nextafter(whole, 1e308));
        }
        for (double t : ts) {
            const double want = std::fmod(t, len), got = engine::Mathf::RepeatExact(t, len);
            // Comparing bytes is stricter than ==, which would take -0.0 and 0.0 as equal.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << t << " % " << len << ": " << got << " vs " << want;
        }
    }
    EXPECT_TRUE(std::isnan(engine::Mathf::RepeatExact(std::numeric_limits<double>::infinity(), 1.0)));
}

}  // namespace
