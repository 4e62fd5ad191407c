#include "combat/enemy/EnemyMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Hp(int world, double base) { return EnemyMath::PredictBossHp(world, base).ToDouble(); }
double Dmg(int world) { return EnemyMath::PredictBossDamage(world).ToDouble(); }

TEST(EnemyMath, BossHealthGrowsThroughItsSegments) {
    const double f16 = static_cast<double>(1.6f), f125 = static_cast<double>(1.25f);
    EXPECT_NEAR(Hp(10, 50), 3355.44, 0.01);
    EXPECT_NEAR(Hp(9, 50), 2684.35, 0.01);
    EXPECT_NEAR(Hp(8, 50), 50 * std::pow(f16, 8), 1e-6);
    EXPECT_NEAR(Hp(9, 50), 50 * std::pow(f16, 8) * f125, 1e-6);
    EXPECT_NEAR(Hp(1, 50), 50 * f16, 1e-9);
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
    EXPECT_NEAR(Dmg(36) / Dmg(35), static_cast<double>(1.042f), 1e-9);
    EXPECT_NEAR(Dmg(71) / Dmg(70), static_cast<double>(1.03f), 1e-9);
    EXPECT_NEAR(Dmg(151) / Dmg(150), static_cast<double>(1.0069f), 1e-9);
}

}  // namespace
