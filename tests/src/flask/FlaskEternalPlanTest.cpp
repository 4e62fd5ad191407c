// The eternal slot's draw plan on its own: the legendary spell offer with its falling
// chances, fun batches of one rarity, mythic batches with distinct effects, the counters.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Card.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "flask/FlaskEternalPlan.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"
#include "spells/SpellManagerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// Drives FlaskEternalPlan directly, with no flask or bank around it. Build gets the tuning, the
// rarity chances, a spell manager or null, and a flag for the eternal slot, and it returns the
// draw plan that the tests read or pass on to PrepareCard. The spell roll index and the legendary
// count live both in the object and under save keys, so some checks look at the object and others
// at the store. The save slot and the random source are global, which is why TearDown puts both
// back after each test.
class FlaskEternalPlanTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        SaveTest::TearDown();
    }
    FlaskTuning tuning;
};

TEST_F(FlaskEternalPlanTest, TheFirstPlanIsASpellOfferThenTheChancesFall) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto only = std::make_shared<Spell>();
    only->spellName = "Meteor";
    {
        SpellTuning spellTuning = spells->Tuning();
        // Works on a copy of the tuning and swaps in a list with a single spell, so that an offer
        // can hold no name but Meteor.
        spellTuning.spells = {only};
        spells->SetTuning(spellTuning);
    }
    auto random = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(random);

    FlaskEternalPlan eternal;
    EXPECT_FALSE(eternal.Build(tuning, {}, spells, false).IsLegendarySpellOffer) << "outside the eternal slot";
    EXPECT_EQ(eternal.SpellRollIndex(), 0) << "and no roll is used up";

    // The build before this one left the index at 0, so this is the first counted roll. It gives
    // the offer with no value queued on the scripted source, and it moves the stored index to 1.
    FlaskEternalPlan::DrawPlan plan = eternal.Build(tuning, {}, spells, true);
    ASSERT_TRUE(plan.IsLegendarySpellOffer);
    EXPECT_EQ(plan.BatchRarity, Rarity::Legendary);
    EXPECT_EQ(plan.CardCount, 3) << "one locked spell fills the three offer cards";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.SpellNames[i], "Meteor");
        EXPECT_EQ(plan.CardTypes[i], CardType::Spell);
        EXPECT_FALSE(plan.SpellUpgrades[i]);
    }
    EXPECT_EQ(FlaskSaveKeys::EternalLegendarySpellRollIndex.Get(), 1);

    // Chances in percent for roll indices 1 to 4, as index 0 went to the offer above. The repeated
    // 5 shows that the chance stays there after index 3 instead of falling on.
    const float chances[] = {25, 15, 5, 5};
    for (float chance : chances) {
        // Read before Build, because a build in the eternal slot moves the index on even when it
        // makes no offer.
        EXPECT_FLOAT_EQ(eternal.SpellOfferChanceForCurrentRoll(tuning), chance);
        // The queued value is a fraction while the chance is a percentage: 25 gives 0.26, 15 gives
        // 0.16 and 5 gives 0.06.
        random->Values({(chance + 1) / 100.0f});  // just above the chance: no offer
        EXPECT_FALSE(eternal.Build(tuning, {}, spells, true).IsLegendarySpellOffer);
    }
}

TEST_F(FlaskEternalPlanTest, FunBatchesTakeOneRarityAndMythicBatchesDistinctEffects) {
    FlaskEternalPlan eternal;
    RaritySpawnChances mythicOnly;
    // With every other weight at 0, the mythic weight of 10 is the only one that can be drawn, so
    // the result needs no scripted value.
    mythicOnly.commonChance = mythicOnly.uncommonChance = mythicOnly.rareChance = 0;
    mythicOnly.epicChance = mythicOnly.legendaryChance = 0;
    mythicOnly.mythicChance = 10;
    FlaskEternalPlan::DrawPlan plan = eternal.Build(tuning, mythicOnly, nullptr, true);
    EXPECT_FALSE(plan.IsLegendarySpellOffer) << "no spell manager, no offer";
    EXPECT_TRUE(plan.IsMythicBatch);
    EXPECT_EQ(plan.BatchRarity, Rarity::Legendary);
    // A set drops repeats, so a size of 3 means that no effect was dealt twice.
    std::set<EternalMythicEffect> effects(plan.MythicEffects.begin(), plan.MythicEffects.end());
    EXPECT_EQ(effects.size(), 3u);
    for (EternalMythicEffect e : plan.MythicEffects) EXPECT_GE(static_cast<int>(e), 10);

    RaritySpawnChances none = mythicOnly;
    none.mythicChance = 0;
    // With all weights at 0 there is nothing to draw from, and the plan falls back to a plain
    // Common batch.
    plan = eternal.Build(tuning, none, nullptr, true);
    EXPECT_EQ(plan.BatchRarity, Rarity::Common);
    EXPECT_FALSE(plan.IsMythicBatch);

    // A card of a mythic batch takes the batch's rarity, rules and its slot's effect.
    plan = eternal.Build(tuning, mythicOnly, nullptr, true);
    auto* card = engine::GameObject::Create("Card")->AddComponent<Card>();
    const std::vector<StatType> used;
    // The 1 is the card's place in the batch. It picks both the effect and the card type, so the
    // checks below compare with entry 1 of the plan's arrays.
    FlaskEternalPlan::PrepareCard(card, plan, 1, used, tuning);
    EXPECT_EQ(card->cardRarity, Rarity::Legendary);
    EXPECT_TRUE(card->useEternalWaveRules);
    EXPECT_TRUE(card->forceEternalMythicCard);
    EXPECT_EQ(card->forcedEternalMythicEffect, plan.MythicEffects[1]);
    EXPECT_FLOAT_EQ(card->eternalRollMultiplier, FlaskEternalPlan::RollMultiplier(tuning, Rarity::Legendary));
    EXPECT_EQ(card->cardType, plan.CardTypes[1]);
}

TEST_F(FlaskEternalPlanTest, TheCountersComeBackInTheEternalSlotOnlyAndAPrestigeClearsThem) {
    FlaskEternalPlan eternal;
    FlaskEternalPlan::DrawPlan offer;
    eternal.CountSpellOffer(offer);
    EXPECT_EQ(eternal.LegendaryCount(), 0) << "only a spell offer counts";
    offer.IsLegendarySpellOffer = true;
    eternal.CountSpellOffer(offer);
    // Written straight to the store, past the first object. The second object can therefore get
    // the 2 only by loading it, and its count of 1 shows that CountSpellOffer saved what it
    // counted.
    FlaskSaveKeys::EternalLegendarySpellRollIndex.Set(2);

    FlaskEternalPlan again;
    again.LoadCounters(true);
    EXPECT_EQ(again.LegendaryCount(), 1);
    EXPECT_EQ(again.SpellRollIndex(), 2);
    again.LoadCounters(false);
    EXPECT_EQ(again.LegendaryCount(), 0);
    EXPECT_EQ(again.SpellRollIndex(), 0);
    // The load with false has just set the counters to 0, so they are loaded again first.
    // Otherwise a count of 0 after the prestige would prove nothing.
    again.LoadCounters(true);
    again.ForgetForPrestige();
    EXPECT_EQ(again.LegendaryCount(), 0);
    EXPECT_FALSE(FlaskSaveKeys::EternalLegendaryCount.Has());
    EXPECT_FALSE(FlaskSaveKeys::EternalLegendarySpellRollIndex.Has());
}

}  // namespace
