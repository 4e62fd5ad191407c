/*
 * Checks the castle's timed buffs (invulnerability, damage reduction and healing over time) by
 * stepping time and reading the life manager, above all what a second cast does to a running one.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "src/combat/CombatTestField.h"

using engine::BigDouble;

namespace {

class CastleBuffs : public vtest::CombatField {
protected:
    void Run(float seconds) {
        // The small slack keeps rounding errors in the sum from adding a step: 1.9 s is 38 steps,
        // not 39.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) Frame(0.05f);
    }
};

TEST_F(CastleBuffs, OverlappingInvulnerabilitiesEndWithTheFirst) {
    life->ActivateInvulnerability(2);
    life->ActivateInvulnerability(5);
    Run(1.9f);
    EXPECT_TRUE(life->isInvulnerable);
    // At 2.1 s the first call's end clears the flag, though the second had 2.9 s to go.
    Run(0.2f);
    EXPECT_FALSE(life->isInvulnerable);
}

TEST_F(CastleBuffs, ALaterPotionReplacesTheValueAndPushesTheEnd) {
    life->ApplyDamageReduction(0.5f, 4);
    EXPECT_FLOAT_EQ(life->finalDamageMultiplier, 0.5f);
    Run(2);
    life->ApplyDamageReduction(0.2f, 4);
    EXPECT_FLOAT_EQ(life->finalDamageMultiplier, 0.8f);
    // The second potion began at 2 s and ends at 6 s, so it still holds at 5 s and is gone at 6.1
    // s.
    Run(3);  // past the first potion's end
    EXPECT_FLOAT_EQ(life->PotionDamageReduction(), 0.2f);
    Run(1.1f);
    EXPECT_FLOAT_EQ(life->PotionDamageReduction(), 0);
    EXPECT_FLOAT_EQ(life->finalDamageMultiplier, 1);
}

TEST_F(CastleBuffs, HealOverTimeGivesExactlyTheTotal) {
    life->baseHealthRegenRate = 0;
    life->RecalculateFinalRegenRate();
    life->baseMaxHealth = 1000;
    life->maxHealth = 0;
    life->RecalculateMaxHealth();
    life->currentHealth = 100;
    life->HealOverTime(300, 1.0f);
    // Seven steps of 0.15 s make 1.05 s. The last overshoots the end, and its share must be cut to
    // keep the total at 300.
    for (int i = 0; i < 7; ++i) Frame(0.3f / 2);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 400, 1e-3);
    Frames(10);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 400, 1e-3);
}

}  // namespace
