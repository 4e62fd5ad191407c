/*
 * Checks the arithmetic of upgrades without building a scene: the price of a level, the sum for
 * several levels, the level cap and the shrinking critical chance gain. RowOf hands each test its
 * own copy of a default upgrade, so a test can change levels and shape values without touching the
 * others. Expected prices are fixed figures, so any change to the default rows or to the curve
 * will show here.
 */
#include "progression/Upgrade.h"

#include <gtest/gtest.h>

#include "progression/UpgradeManager.h"

namespace {

using engine::BigDouble;

Upgrade RowOf(UpgradeType type) {
    for (const Upgrade& u : UpgradeManager::DefaultUpgrades())
        if (u.type == type) return u;
    // A type absent from the defaults gives an empty Upgrade instead of a failure, so it would
    // first be noticed as wrong figures in the test.
    return {};
}

// Relative closeness, for prices spanning many magnitudes.
// Half a unit of the sixth significant digit, as the figures are written.
void ExpectClose(const BigDouble& actual, double mantissa, int exponent, double tolerance = 5e-6) {
    BigDouble expected(mantissa, exponent);
    // The ratio is compared, not the difference, because one fixed margin could not serve both
    // 0.917 and 2.33e48.
    EXPECT_NEAR((actual / expected).ToDouble(), 1.0, tolerance) << actual << " vs " << expected;
}

TEST(UpgradeCost, PricesFollowTheShapedCurve) {
    struct Case {
        UpgradeType type;
        int level;
        double mantissa;
        int exponent;
        // The figure 1.3413 has only five digits and may be off by 0.00005, about 3.7e-5 of its
        // value, so that case needs a wider margin.
        double tolerance = 5e-6;
    };
    const Case cases[] = {
        {UpgradeType::Attack, 1, 0.917063, 0},      {UpgradeType::Attack, 10, 1.3413, 0, 5e-5},
        {UpgradeType::Attack, 60, 11.8049, 0},      {UpgradeType::Attack, 240, 19420.1, 0},
        {UpgradeType::Attack, 241, 20088.4, 0},     {UpgradeType::CriticalChance, 1, 101.192, 0},
        {UpgradeType::CriticalDamage, 1, 28.7622, 0}, {UpgradeType::ArcherRange, 1, 603.756, 0},
        {UpgradeType::ArcherRange, 300, 2.33209, 48}, {UpgradeType::AttackSpeed, 100, 5.60378, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(UpgradeTypeName(c.type)) + " level " + std::to_string(c.level));
        ExpectClose(RowOf(c.type).GetCostAtLevel(c.level), c.mantissa, c.exponent, c.tolerance);
    }
}

TEST(UpgradeCost, ShapingFactorsFadeInAndOut) {
    Upgrade attack = RowOf(UpgradeType::Attack);
    EXPECT_NEAR(attack.GetEarlyReliefMultiplier(1), 0.880099, 1e-6);
    EXPECT_DOUBLE_EQ(attack.GetEarlyReliefMultiplier(60), 1.0);
    EXPECT_DOUBLE_EQ(attack.GetFlattenMultiplier(240), 1.0);
    // Flattening starts right after level 240 with a small step: 240 is untouched and 241 is
    // already about 0.7% cheaper.
    EXPECT_NEAR(attack.GetFlattenMultiplier(241), 0.992715, 1e-6);
    EXPECT_NEAR(attack.GetFlattenMultiplier(360), 0.925, 1e-6);
    EXPECT_NEAR(attack.GetFlattenMultiplier(480), 0.857114, 1e-6);
    EXPECT_NEAR(RowOf(UpgradeType::CriticalChance).GetEarlyReliefMultiplier(1), 0.950163, 1e-6);
}

TEST(UpgradeCost, NegativeLevelsAndOddShapesAreTamed) {
    Upgrade attack = RowOf(UpgradeType::Attack);
    EXPECT_EQ(attack.GetCostAtLevel(-5), attack.GetCostAtLevel(0));

    Upgrade flat = attack;
    flat.flattenStrength = 0;
    flat.earlyReliefEndLevel = 0;
    EXPECT_DOUBLE_EQ(flat.GetFlattenMultiplier(400), 1.0);
    EXPECT_DOUBLE_EQ(flat.GetEarlyReliefMultiplier(1), 1.0);

    Upgrade strong = attack;
    strong.flattenStrength = 3;  // acts as 1
    // Too much relief must not turn a price negative; at level 0 the factor stops at 0.
    strong.earlyReliefStrength = 2;
    EXPECT_NEAR(strong.GetFlattenMultiplier(360), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(strong.GetEarlyReliefMultiplier(0), 0.0);
}

TEST(UpgradeCost, SeveralLevelsCostTheSumOfEachLevel) {
    Upgrade attack = RowOf(UpgradeType::Attack);
    ExpectClose(attack.GetTotalCost(10), 11.1604, 0);
    EXPECT_EQ(attack.GetTotalCost(0), BigDouble::Zero);
    attack.level = 5;
    BigDouble sum = BigDouble::Zero;
    // From level 5, three levels means 6, 7 and 8: the level already owned is not paid for again.
    for (int l = 6; l <= 8; ++l) sum += attack.GetCostAtLevel(l);
    EXPECT_EQ(attack.GetTotalCost(3), sum);
}

TEST(UpgradeLevels, TheCapHolds) {
    Upgrade speed = RowOf(UpgradeType::AttackSpeed);
    speed.level = 98;
    EXPECT_TRUE(speed.CanUpgrade());
    // The argument is the level to be reached, so 100 is allowed and 101 is not. Buying 5 from 98
    // then stops at 100 instead of reaching 103.
    EXPECT_TRUE(speed.CanUpgradeAtLevel(100));
    EXPECT_FALSE(speed.CanUpgradeAtLevel(101));
    speed.UpgradeLevel(5);
    EXPECT_EQ(speed.level, 100);
    EXPECT_FALSE(speed.CanUpgrade());

    Upgrade attack = RowOf(UpgradeType::Attack);
    // NoCap is itself a ceiling: starting one below it, ten more levels stop exactly there.
    attack.level = Upgrade::NoCap - 1;
    attack.UpgradeLevel(10);
    EXPECT_EQ(attack.level, Upgrade::NoCap);
}

TEST(UpgradeCrit, EachLevelAddsALittleLess) {
    Upgrade crit = RowOf(UpgradeType::CriticalChance);
    struct Case {
        int levels;
        float total;
        float tolerance;
    };
    // At the first level's gain throughout, 2500 levels would add about 0.25; the falling factor
    // brings that to 0.173. Margins widen with the count because float rounding adds up over the
    // sum.
    const Case cases[] = {{1, 9.996e-5f, 1e-8f}, {100, 0.0098033f, 1e-7f}, {1000, 0.0841038f, 1e-6f},
                          {2500, 0.173262f, 1e-6f}};
    for (const Case& c : cases) {
        float sum = 0;
        for (int k = 1; k <= c.levels; ++k)
            sum += crit.criticalChanceIncrease * DiminishingReturns::CritIncrementFactor(k, 2500);
        EXPECT_NEAR(sum, c.total, c.tolerance) << c.levels << " levels";
    }
    EXPECT_FLOAT_EQ(DiminishingReturns::CritIncrementFactor(2500, 2500), 0.5f);
}

}  // namespace
