/*
 * Checks the closed-form boss predictions and the health share of EnemyMath. The first two tests
 * pin health and damage at chosen worlds, mostly on both sides of a change of growth factor, so a
 * segment that starts one world early or late shows up. The last compares Share01 with the slower
 * BigDouble quotient, clamped to 0..1, over fixed edge cases and a seeded random sweep.
 */
#include "combat/enemy/EnemyMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/math/Mathf.h"

namespace {

using engine::BigDouble;

double Hp(int world, double base) { return EnemyMath::PredictBossHp(world, base).ToDouble(); }
double Dmg(int world) { return EnemyMath::PredictBossDamage(world).ToDouble(); }

TEST(EnemyMath, BossHealthGrowsThroughItsSegments) {
    const double f16 = static_cast<double>(1.6f), f125 = static_cast<double>(1.25f);
    // Eight growths of 1.6 take 50 to 2147.48, and two more of 1.25 take it to 3355.44.
    EXPECT_NEAR(Hp(10, 50), 3355.44, 0.01);
    EXPECT_NEAR(Hp(9, 50), 2684.35, 0.01);
    EXPECT_NEAR(Hp(8, 50), 50 * std::pow(f16, 8), 1e-6);
    EXPECT_NEAR(Hp(9, 50), 50 * std::pow(f16, 8) * f125, 1e-6);
    EXPECT_NEAR(Hp(1, 50), 50 * f16, 1e-9);
    // Worlds at or below zero apply no growth and give the base back unchanged.
    EXPECT_EQ(Hp(0, 50), 50);
    EXPECT_EQ(Hp(-3, 50), 50);
    // Far worlds stay finite big numbers.
    EXPECT_GT(EnemyMath::PredictBossHp(5000, 50), engine::BigDouble(1e80));
}

TEST(EnemyMath, BossHitStartsAt42AndGrowsThroughItsSegments) {
    EXPECT_EQ(Dmg(1), 42);
    EXPECT_EQ(Dmg(0), 42);
    EXPECT_NEAR(Dmg(35), 4863.8, 0.05);
    EXPECT_NEAR(Dmg(36), 5068.08, 0.05);
    // Dividing neighbouring worlds cancels everything but the one factor between them: 5068.08 /
    // 4863.8 is 1.042.
    EXPECT_NEAR(Dmg(36) / Dmg(35), static_cast<double>(1.042f), 1e-9);
    EXPECT_NEAR(Dmg(71) / Dmg(70), static_cast<double>(1.03f), 1e-9);
    EXPECT_NEAR(Dmg(151) / Dmg(150), static_cast<double>(1.0069f), 1e-9);
}

// A health's share is the quotient's float to the bit: small and huge healths, shares
// with long mantissas, past either end, and shares lying right beside a float's rounding
// edge, where a plain double quotient alone may round the other way.
TEST(EnemyMath, AShareIsTheQuotientsFloatToTheBit) {
    int checked = 0, mismatched = 0;
    const auto check = [&](const BigDouble& part, const BigDouble& whole) {
        const float expected = engine::Mathf::Clamp01((part / whole).ToFloat());
        const float share = EnemyMath::Share01(part, whole);
        ++checked;
        // The count goes up for each mismatch, but only the first five are printed, so a broad
        // failure stays readable. Comparing bits also tells apart 0 and -0, which == would not.
        if (std::bit_cast<uint32_t>(share) != std::bit_cast<uint32_t>(expected) && ++mismatched <= 5)
            ADD_FAILURE() << part.ToString() << " / " << whole.ToString() << ": " << share << " vs " << expected;
    };
    struct Case {
        BigDouble part, whole;
    };
    const Case fixed[] = {{1, 3},
                          {2, 3},
                          {81499, 81500},
                          {BigDouble(7.5, 40), BigDouble(1, 41)},
                          {BigDouble(9.99, 99), BigDouble(1, 100)},
                          {1, BigDouble(1, 25)},
                          {BigDouble(1, -10), 1},
                          {BigDouble(5, 120), BigDouble(5, 120)},
                          {BigDouble(6, 120), BigDouble(5, 120)},
                          {BigDouble(1, 300), BigDouble(1, 299)},
                          {-5, 100},
                          {0, 100},
                          {5, -100},
                          {std::nan(""), 100}};
    for (const Case& c : fixed) check(c.part, c.whole);
    // A fixed seed draws the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1, 10), share(0, 1);
    std::uniform_int_distribution<int> exponent(-3, 60), below(0, 22);
    for (int i = 0; i < 20000; ++i) {
        const int64_t e = exponent(random);
        const BigDouble whole(mantissa(random), e);
        // A whole-number health (as most are), and one left by arithmetic.
        const BigDouble round(std::floor(mantissa(random) * 1e3), e - 3 - below(random));
        check(round, whole);
        check(whole * BigDouble(share(random)), whole);
        // Beside the rounding edge between two floats.
        const float f = static_cast<float>(share(random));
        // The midpoint of two neighbouring floats needs one more mantissa bit than a float has, so
        // a double holds it exactly.
        const double edge = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f))) / 2;
        for (const double nudge : {-1e-16, 0.0, 1e-16}) check(whole * BigDouble(edge * (1 + nudge)), whole);
    }
    EXPECT_EQ(mismatched, 0) << "of " << checked;
}

}  // namespace
