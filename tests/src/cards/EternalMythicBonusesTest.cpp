// The equipped eternal mythic effects' sums: per effect, the card's own and the poured-in
// ones, never negative, and nothing outside the eternal slot.
#include <gtest/gtest.h>

#include <memory>

#include "cards/EternalMythicBonuses.h"
#include "cards/Item.h"

namespace {

// The flag follows the effect, so passing None gives a plain card. A test that wants an effect
// with the flag off has to clear it afterwards.
std::shared_ptr<Item> Mythic(EternalMythicEffect own, float value) {
    auto card = std::make_shared<Item>();
    card->isMythicEffectCard = own != EternalMythicEffect::None;
    card->mythicEffect = own;
    card->mythicEffectValue = value;
    return card;
}

TEST(EternalMythicBonusesTest, EachEffectSumsOverTheEquippedCards) {
    // The third slot is null, as a slot with nothing worn would be, and the sum must step over it.
    EternalMythicBonuses::Loadout equipped{Mythic(EternalMythicEffect::DoubleDamage, 100),
                                           Mythic(EternalMythicEffect::FutureEternalSouls, 50), nullptr};
    equipped[0]->appliedMythicEffects.push_back({.effect = EternalMythicEffect::DoubleHealth, .value = 100});
    equipped[0]->appliedMythicEffects.push_back({.effect = EternalMythicEffect::FutureEternalSouls, .value = 100});
    equipped[1]->appliedMythicEffects.push_back({.effect = EternalMythicEffect::DoubleDamage, .value = -40});
    // Gold has no percentage here, so this entry must not leak into the other sums.
    equipped[1]->appliedMythicEffects.push_back({.effect = EternalMythicEffect::Gold24Hours, .value = 1});
    EternalMythicBonuses bonuses;
    bonuses.Sum(equipped, true);
    EXPECT_FLOAT_EQ(bonuses.DamagePercent(), 100) << "a negative value adds nothing";
    EXPECT_FLOAT_EQ(bonuses.HealthPercent(), 100);
    // The second card's own 50 and the 100 poured into the first. The multiplier adds this to a
    // base of one: 1 + 150 / 100 = 2.5.
    EXPECT_FLOAT_EQ(bonuses.FutureSoulsPercent(), 150);
    EXPECT_FLOAT_EQ(bonuses.FutureSoulsMultiplier(), 2.5f);

    // The same object is summed again, so every call has to start from zero. Left-over sums would
    // keep the 100 % from above.
    bonuses.Sum(equipped, false);
    EXPECT_FLOAT_EQ(bonuses.DamagePercent(), 0) << "outside the eternal slot";
    EXPECT_FLOAT_EQ(bonuses.FutureSoulsPercent(), 0);
    // With no bonus the multiplier is 1, which leaves a product unchanged; 0 would wipe out the
    // souls.
    EXPECT_FLOAT_EQ(bonuses.FutureSoulsMultiplier(), 1);
}

TEST(EternalMythicBonusesTest, ACardWhoseOwnEffectIsOffCountsOnlyWhatWasPouredIn) {
    auto card = Mythic(EternalMythicEffect::DoubleDamage, 100);
    // The 100 is still stored on the card, but without the flag it is ignored, and only the
    // poured-in 25 remains.
    card->isMythicEffectCard = false;
    card->appliedMythicEffects.push_back({.effect = EternalMythicEffect::DoubleDamage, .value = 25});
    EternalMythicBonuses bonuses;
    bonuses.Sum({card, nullptr, nullptr}, true);
    EXPECT_FLOAT_EQ(bonuses.DamagePercent(), 25);
}

}  // namespace
