// The draw reveal's numbers: the tease, the count-up ladder and its timing.
#include "armory/DrawRevealPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "armory/BowManager.h"

namespace {

using Chance = RaritySpawnChance<BowRarity>;

float TeaseP(BowRarity r, const std::vector<Chance>& pool) {
    const float h = DrawReveal::HigherRarityChance(r, pool);
    return DrawReveal::TeaseChance(h, DrawReveal::TeaseTargetChance(static_cast<int>(r) > 4, h));
}

TEST(DrawRevealTease, ChanceFollowsTheShareOfHigherRarities) {
    // Legendary with 20 % above it: the target (min(0.16, 0.236)) is below what the pool gives.
    EXPECT_EQ(TeaseP(BowRarity::Legendary, {{BowRarity::Common, 80}, {BowRarity::Mythic, 20}}), 0);
    // Mythic with 5 % above it: target 0.065, p = 0.015 / 0.95.
    EXPECT_NEAR(TeaseP(BowRarity::Mythic, {{BowRarity::Common, 95}, {BowRarity::Exotic, 5}}), 0.015f / 0.95f, 1e-5f);
    EXPECT_NEAR(TeaseP(BowRarity::Mythic, {{BowRarity::Common, 95}, {BowRarity::Exotic, 5}}), 0.0158f, 1e-4f);
    // Nothing above, nothing positive, or weights that are not numbers: never a tease.
    EXPECT_EQ(TeaseP(BowRarity::Legendary, {{BowRarity::Common, 90}, {BowRarity::Legendary, 10}}), 0);
    EXPECT_EQ(TeaseP(BowRarity::Legendary, {{BowRarity::Mythic, 0}, {BowRarity::Ultimate, -3}}), 0);
    EXPECT_EQ(TeaseP(BowRarity::Legendary, {{BowRarity::Mythic, std::nanf("")}}), 0);
}

TEST(DrawRevealTease, TheDecisionTakesAHigherRarityByWeightWhenTheRollFalls) {
    const std::vector<Chance> pool{{BowRarity::Common, 90}, {BowRarity::Legendary, 8}, {BowRarity::Mythic, 1},
                                   {BowRarity::Unique, 1}};
    // h = 0.02 for Legendary: target 0.0236, p ≈ 0.00367.
    std::vector<float> rolls{0.001f, 0.75f};
    size_t next = 0;
    auto random = [&] { return rolls[next++]; };
    DrawReveal::Decision<BowRarity> d = DrawReveal::BuildDecision(BowRarity::Legendary, &pool, random);
    EXPECT_TRUE(d.playIntroShakes);
    EXPECT_TRUE(d.playFakeout);
    EXPECT_EQ(d.fakeoutRarity, BowRarity::Unique) << "0.75 of the higher weights lands on the second";

    rolls = {0.5f};
    next = 0;
    d = DrawReveal::BuildDecision(BowRarity::Legendary, &pool, random);
    EXPECT_FALSE(d.playFakeout);
    EXPECT_FALSE(d.playIntroShakes) << "a Legendary without a tease is a simple reveal";

    // Above Legendary the intro shakes always play; without a pool there is no tease.
    d = DrawReveal::BuildDecision(BowRarity::Mythic, static_cast<const std::vector<Chance>*>(nullptr), random);
    EXPECT_TRUE(d.playIntroShakes);
    EXPECT_FALSE(d.playFakeout);
    EXPECT_EQ(d.fakeoutRarity, BowRarity::Mythic);
}

TEST(DrawRevealCountUp, TheLadderAndItsTimingAndPitch) {
    const std::vector<BowRarity> ladder = DrawReveal::CountUpLadder(BowRarity::Ultimate);
    ASSERT_EQ(ladder.size(), 8u);
    EXPECT_EQ(ladder.front(), BowRarity::Legendary);
    EXPECT_EQ(ladder.back(), BowRarity::Ultimate);
    EXPECT_EQ(DrawReveal::CountUpLadder(BowRarity::Rare), std::vector<BowRarity>{BowRarity::Rare});

    const DrawReveal::Profile ultimate = BowManager::GetHighRarityRevealProfile(BowRarity::Ultimate);
    const int steps = 7;
    EXPECT_FLOAT_EQ(DrawReveal::StepDelay(ultimate, 0, steps), 0.32f);
    EXPECT_FLOAT_EQ(DrawReveal::StepDelay(ultimate, steps - 1, steps), 0.11f);
    for (int k = 0; k < steps; ++k) {
        const float t = static_cast<float>(k) / (steps - 1);
        EXPECT_NEAR(DrawReveal::StepDelay(ultimate, k, steps), 0.32f + (0.11f - 0.32f) * (1 - (1 - t) * (1 - t)), 1e-6f)
            << k;
        if (k > 0) {
            EXPECT_LT(DrawReveal::StepDelay(ultimate, k, steps), DrawReveal::StepDelay(ultimate, k - 1, steps));
        }
    }
    // A Mythic's single step plays at the top of the pitch climb.
    EXPECT_FLOAT_EQ(DrawReveal::StepRevealPitch(0, 1), 1.42f);

    // The profile tiers.
    EXPECT_FLOAT_EQ(BowManager::GetHighRarityRevealProfile(BowRarity::Epic).focusScale, 1.06f);
    EXPECT_FLOAT_EQ(BowManager::GetHighRarityRevealProfile(BowRarity::Exotic).dimmedAlpha, 0.20f);
    EXPECT_FLOAT_EQ(BowManager::GetHighRarityRevealProfile(BowRarity::Superior).startStepDelay, 0.30f);
    EXPECT_FLOAT_EQ(BowManager::GetHighRarityRevealProfile(BowRarity::Divine).fakeoutPitch, 1.10f);
}

}  // namespace
