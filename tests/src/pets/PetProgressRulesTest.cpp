// A pet's progress rules on a bare tuning: the bond step's cost, the stars and stones each
// stat slot asks, the slots a star level opens, fusion rewards and which copy leads.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "pets/PetProgressRules.h"
#include "pets/PetTuning.h"

namespace {

using Rules = PetProgressRules;

TEST(PetProgressRules, CostsFollowTheCurveOrTheFormula) {
    PetTuning tuning;
    // Bond levels outside the curve take the cost at its nearer end: -3 costs 25 like level 0, and
    // 80 costs 2000 like level 50.
    const std::pair<int, int> curve[] = {{-3, 25}, {0, 25},  {1, 28},  {5, 75},    {10, 125},  {20, 350},
                                         {30, 750}, {40, 1375}, {50, 2000}, {80, 2000}};
    for (auto [bond, cost] : curve) EXPECT_EQ(Rules::GetUpgradeCostForBondLevel(tuning, bond), cost) << bond;
    // A curve without keys hands over to the formula. The expected costs fit 25 + 10 x bond + 2 x
    // bond squared: bond 10 gives 25 + 100 + 200 = 325.
    tuning.upgradeCostCurve = engine::AnimationCurve();
    const std::pair<int, int> formula[] = {{0, 25}, {1, 37}, {2, 53}, {10, 325}};
    for (auto [bond, cost] : formula) EXPECT_EQ(Rules::GetUpgradeCostForBondLevel(tuning, bond), cost) << bond;
    // The squared term alone is now 1000000 x 100000 x 100000 = 10^16, far beyond the int range.
    tuning.upgradeCostQuadratic = 1000000;
    EXPECT_EQ(Rules::GetUpgradeCostForBondLevel(tuning, 100000), 0) << "past INT_MAX: nothing to pay rather than a wrap";
}

TEST(PetProgressRules, SlotsAskStarsAndStonesInOrder) {
    PetTuning tuning;
    // Indices outside 0 to 3 get star 7 and INT_MAX stones, a price no smaller balance can meet.
    struct Case {
        int slot, star, stones;
    } cases[] = {{0, 1, 0}, {1, 3, 10}, {2, 4, 35}, {3, 5, 90}, {4, 7, INT_MAX}, {-1, 7, INT_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rules::GetRequiredStarForSlot(tuning, c.slot), c.star) << c.slot;
        EXPECT_EQ(Rules::GetAwakeningUnlockCostForSlot(c.slot), c.stones) << c.slot;
    }
    // This must agree with the stars asked above: slots 1, 2 and 3 ask for 3, 4 and 5 stars, so
    // those stars open 2, 3 and 4 slots. Star 0 counts as 1, and star 6 opens nothing more.
    const int opened[] = {1, 1, 1, 2, 3, 4, 4};  // stars 0..6
    for (int star = 0; star <= 6; ++star) EXPECT_EQ(Rules::GetUnlockedSlotCountForStarLevel(star), opened[star]) << star;
    const int reward[] = {0, 0, 1, 2, 3, 5, 5, 0};  // resulting stars 0..7
    for (int star = 0; star <= 7; ++star) EXPECT_EQ(Rules::GetFusionAwakeningReward(star), reward[star]) << star;

    PetInstance copy;
    // The count leaves out the first slot, which needs no awakening: with 2, slots 0, 1 and 2 are
    // usable and slot 3 is not.
    copy.awakenedUnlockedSlotCount = 2;
    EXPECT_TRUE(Rules::IsSlotUnlockedForGameplay(&copy, 0));
    EXPECT_TRUE(Rules::IsSlotUnlockedForGameplay(&copy, 2));
    EXPECT_FALSE(Rules::IsSlotUnlockedForGameplay(&copy, 3));
    EXPECT_FALSE(Rules::IsSlotUnlockedForGameplay(nullptr, 0));
}

TEST(PetProgressRules, TheLeadingCopyHasMoreStarsThenBondThenAwakening) {
    PetInstance a, b;
    a.starLevel = 2;
    b.starLevel = 2;
    b.bondLevel = 1;
    EXPECT_TRUE(Rules::IsBetterPetInstance(&b, &a));
    EXPECT_FALSE(Rules::IsBetterPetInstance(&a, &b));
    a.starLevel = 0;  // reads as one star
    b.starLevel = 1;
    b.bondLevel = 0;
    // Stars now tie at one and bond ties at 0, so this single awakened slot decides. If 0 stars
    // were taken literally, b would lead instead.
    a.awakenedUnlockedSlotCount = 1;
    EXPECT_TRUE(Rules::IsBetterPetInstance(&a, &b));
    EXPECT_FALSE(Rules::IsBetterPetInstance(&a, &a)) << "a tie keeps the one found first";
    EXPECT_TRUE(Rules::IsBetterPetInstance(&a, nullptr));
    EXPECT_FALSE(Rules::IsBetterPetInstance(nullptr, &a));

    PetInstance bar;
    bar.level = 1;
    bar.maxProgress = 4;
    // One short of the full bar is not enough; 4 of 4 is, so the comparison includes the maximum.
    bar.progress = 3;
    EXPECT_FALSE(Rules::IsInstanceUpgradable(&bar));
    bar.progress = 4;
    EXPECT_TRUE(Rules::IsInstanceUpgradable(&bar));
    bar.level = 0;
    EXPECT_FALSE(Rules::IsInstanceUpgradable(&bar)) << "a copy below level 1 has no bar";
}

}  // namespace
