/*
 * Checks soul cards from creation through level-ups to the totals an armory reads from the worn
 * ones. The level-up tests set statToUpgradeNext and call Upgrade, which raises that stat, the
 * level and the card's soul power together. The grading tests need no card: they ask
 * StatRollConfig where a value lies in its stat's range for a world. The totals tests put cards
 * into the armory's loadout slots and read the sums back. The random source and the save slot are
 * set through static calls, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/StatRollConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

class SoulCardTest : public vtest::EngineTest {
protected:
    // The source is set through a static call and would outlive the test, so a script left in
    // place would feed its numbers to later tests. It is dropped before the base fixture shuts
    // down.
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        EngineTest::TearDown();
    }
    // Attack is the only stat a caller can set here; the other numeric stats start at 0, so a test
    // adds just the ones it is about.
    static Item Card(Rarity rarity, CardType type = CardType::Bow, int attack = 0) {
        return Item(attack, 0, 0, 0, 0, rarity, BigDouble(100.0), type, 1);
    }
};

// ---- level-up ----

TEST_F(SoulCardTest, WholeNumberStatsGrowLinearlyFromTheirBase) {
    struct Case {
        Rarity rarity;
        int attack;
        std::vector<int> after;  // attack after each level-up
    };
    // The step is a share of the starting value, not of the current one: Legendary adds 14% of 100
    // each time, so the third level-up gives 142, where compounding would give about 148. Common
    // adds 6%, which for a base of 1 is 0.06 and is again lifted to 1.
    const Case cases[] = {
        {Rarity::Legendary, 100, {114, 128, 142}},
        {Rarity::Common, 10, {11, 12}},  // 0.6 rounds up to the minimum step of 1
        {Rarity::Common, 1, {2, 3}},
    };
    for (const Case& c : cases) {
        Item card = Card(c.rarity, CardType::Bow, c.attack);
        const BigDouble base = card.baseSoulPower;
        for (size_t i = 0; i < c.after.size(); ++i) {
            // Set again before each level-up, because Upgrade itself picks the stat for the level
            // after.
            card.statToUpgradeNext = StatType::Attack;
            card.Upgrade(BigDouble(20.0));
            EXPECT_EQ(card.attack, c.after[i]) << RarityName(c.rarity) << " level-up " << i + 1;
        }
        EXPECT_EQ(card.cLvl, 1 + static_cast<int>(c.after.size()));
        // The payment is added to the card's own soul power: three level-ups at 20 take it from
        // 100 to 160, while baseSoulPower stays at its first value.
        EXPECT_EQ(card.soulPower, BigDouble(100.0 + 20.0 * c.after.size()));
        EXPECT_EQ(card.baseSoulPower, base) << "the base is what the card was made with";
    }
}

TEST_F(SoulCardTest, UpgradeOfOtherStatKinds) {
    // Fractions grow unrounded, big numbers by a × base.
    Item armor = Card(Rarity::Rare, CardType::Armor);
    armor.maxHPPercent = 2.0f;
    armor.flatHP = BigDouble(1000.0);
    // A Rare card grows by 10% of the base, so 2.0 gains 0.2 on the first level-up.
    armor.statToUpgradeNext = StatType::MaxHPPercent;
    armor.Upgrade(BigDouble(0.0));
    EXPECT_FLOAT_EQ(armor.maxHPPercent, 2.2f);
    armor.statToUpgradeNext = StatType::FlatHP;
    // The base is worked back from the current value and the level-ups the card already has,
    // whichever stat those raised. The HP percent step made n = 1, so the base counts as 1000 /
    // 1.1 = 909.09 and the gain is 90.91, not 100. Swapping the two upgrades would change the
    // expected numbers.
    armor.Upgrade(BigDouble(0.0));  // n = 1: 1000 + 1000/1.1 × 0.1
    EXPECT_NEAR(armor.flatHP.ToDouble(), 1000.0 + 1000.0 / 1.1 * 0.1, 1e-3);

    // A card without a next stat still levels and takes the payment.
    Item none = Card(Rarity::Epic);
    none.statToUpgradeNext = StatType::None;
    none.Upgrade(BigDouble(7.0));
    EXPECT_EQ(none.cLvl, 2);
    EXPECT_EQ(none.soulPower, BigDouble(107.0));
    EXPECT_EQ(none.statToUpgradeNext, StatType::None);  // it has no stats to pick
}

TEST_F(SoulCardTest, GlobalSpellDamageRaisesAPartThatExists) {
    Item spell = Card(Rarity::Legendary, CardType::Spell);
    // The total is stored beside its two parts, so all three must agree before the upgrade. The
    // Legendary step is 14%: 12.5 × 0.14 = 1.75, which raises both the primary part and the total
    // to 14.25.
    spell.spellDamageGlobalPrimary = 12.5f;
    spell.spellDamageGlobal = 12.5f;
    spell.statToUpgradeNext = StatType::SpellDamageGlobal;
    spell.statToUpgradeNextVariant = 1;  // the secondary part is 0: the primary rises
    spell.Upgrade(BigDouble(0.0));
    EXPECT_FLOAT_EQ(spell.spellDamageGlobalPrimary, 14.25f);
    EXPECT_FLOAT_EQ(spell.spellDamageGlobalSecondary, 0.0f);
    EXPECT_FLOAT_EQ(spell.spellDamageGlobal, 14.25f);
}

TEST_F(SoulCardTest, AvailableStatsFollowTheCardKind) {
    Item spell = Card(Rarity::Rare, CardType::Spell);
    spell.singleSpellDamageValue = 5;  // no spell named: never offered
    spell.abilityHaste = 3;
    spell.flatHP = BigDouble(10.0);  // an armour stat on a spell card is not offered
    spell.soulPowerChance = 0.01f;
    // The vector comparison checks order as well as content, so a change in the order in which
    // stats are offered fails here too.
    EXPECT_EQ(spell.GetAvailableStats(), (std::vector<StatType>{StatType::AbilityHaste, StatType::SoulPowerChance}));

    // The attack of 50 is not offered on an artifact, so there is nothing to pick and the next
    // stat ends as None.
    Item artifact = Card(Rarity::Rare, CardType::Artifact, 50);
    artifact.SelectNextStatToUpgrade();
    EXPECT_TRUE(artifact.GetAvailableStats().empty());
    EXPECT_EQ(artifact.statToUpgradeNext, StatType::None);

    auto scripted = std::make_shared<engine::ScriptedRandom>();
    // The scripted 1 is used as an index into the available stats. The bow has attack and crit
    // damage, in that order, so index 1 picks crit damage.
    scripted->Ints({1});
    engine::Random::SetSource(scripted);
    Item bow = Card(Rarity::Rare, CardType::Bow, 5);
    bow.critDamage = 3;
    bow.SelectNextStatToUpgrade();
    EXPECT_EQ(bow.statToUpgradeNext, StatType::CritDamage);
}

TEST_F(SoulCardTest, NewCardsAndTheirPreviewCopy) {
    Item card(3, 0, 0, 0, 0, Rarity::Epic, BigDouble(40.0), CardType::Armor, 0);
    EXPECT_EQ(card.name, "Epic Soul Card");
    EXPECT_EQ(card.cLvl, 1);
    EXPECT_EQ(card.itemId.size(), 32u);
    EXPECT_EQ(card.itemId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(card.baseSoulPower, BigDouble(40.0));

    card.isLocked = true;
    card.singleSpellExtraCharge = true;
    card.singleSpellExtraChargeName = "Meteor";
    // The copy turns the single-charge fields into a list entry. A count of 0 with the flag set
    // still means one charge, so the entry gets 1. The copy keeps the id but not the lock.
    card.singleSpellExtraChargeCount = 0;
    const Item copy = Item::CopyOf(card);
    EXPECT_EQ(copy.itemId, card.itemId);
    EXPECT_FALSE(copy.isLocked);
    ASSERT_EQ(copy.singleSpellExtraCharges.size(), 1u);
    EXPECT_EQ(copy.singleSpellExtraCharges[0].spellName, "Meteor");
    EXPECT_EQ(copy.singleSpellExtraCharges[0].count, 1);
}

// ---- ranges and grades ----

TEST_F(SoulCardTest, GradesByEighthsOfTheWorldsRange) {
    struct Case {
        float value;
        StatType stat;
        int world;
        const char* grade;
    };
    // A value is placed by (value - min) / (max - min). For attack in world 40 the range is 20 to
    // 80, so 35 gives 15 / 60 = 0.25, a C, and 60 gives 40 / 60 = 0.667, between five and six
    // eighths, an S. Values outside the range take the end grades. An empty range has no width to
    // divide by and gives E, even for 900.
    const Case cases[] = {
        {0.5f, StatType::CritChance, 1, "SS"},  // above the range
        {60, StatType::Attack, 40, "S"},        // (20, 80): 0.667
        {20, StatType::Attack, 40, "E"},        // at min
        {80, StatType::Attack, 40, "SS"},       // at max
        {50, StatType::Attack, 40, "A"},        // half way
        {19, StatType::Attack, 40, "E"},        // below
        {35, StatType::Attack, 40, "C"},        // 0.25
        {1, StatType::ThornsDamage, 0, "E"},    // (1, 1): an empty range
        {900, StatType::ThornsDamage, 0, "E"},
        {30, StatType::LifeOnHit, 1, "SS"},
        {30, StatType::LifeOnHit, 90, "SS"},  // the same in every world
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatRollConfig::Grade(c.value, c.stat, c.world), c.grade)
            << StatTypeName(c.stat) << " " << c.value << " world " << c.world;

    EXPECT_EQ(StatRollConfig::GetRange(StatType::SoulPowerChance, 1), StatRollConfig::GetRange(StatType::SoulPowerChance, 50));
    const auto crit = StatRollConfig::GetRange(StatType::CritChance, 1);
    EXPECT_FLOAT_EQ(crit.first, 0.0125f);
    EXPECT_FLOAT_EQ(crit.second, 0.069f);
}

TEST_F(SoulCardTest, AStatWithoutARangeLogsAndGradesE) {
    engine::LogCapture log;
    EXPECT_EQ(StatRollConfig::Grade(5, StatType::PetDamage, 3), "E");
    // Stops the test here if nothing was logged, since the next line reads the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[StatRollConfig] Kein Bereich f\xEF\xBF\xBDr PetDamage definiert!");
    EXPECT_EQ(StatRollConfig::GetRange(StatType::None, 1), (std::pair<float, float>{0, 0}));
}

// ---- equipped totals ----

class SoulArmoryTotalsTest : public SoulCardTest {
protected:
    SoulArmoryManagerBody* armory = nullptr;
    void SetUp() override {
        SoulCardTest::SetUp();
        armory = engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
    }
    // Only builds the card; the test wears it through SetWorn. Its plain stats are all 0, so the
    // totals show just what a test adds.
    static std::shared_ptr<Item> Equip(CardType type, std::vector<AppliedLegendaryAffix> affixes = {}) {
        auto card = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Legendary, BigDouble(1.0), type, 1);
        card->legendaryAffixes = std::move(affixes);
        return card;
    }
};

TEST_F(SoulArmoryTotalsTest, PrefixValuesSumAcrossCardsButOncePerCard) {
    EXPECT_TRUE(armory->GetEquippedCardTotals().LegendaryPrefixValues.empty());
    EXPECT_EQ(armory->GetEquippedCardTotals().BowAttack, 0);

    armory->Loadouts().SetWorn(0, Equip(CardType::Bow, {{LegendaryPrefix::ArrowHaste, 0.2f, "SS"}}));
    armory->Loadouts().SetWorn(1, Equip(CardType::Armor, {{LegendaryPrefix::ArrowHaste, 0.3f, "SS"}}));
    // Changed after the card was put on, yet the next totals include it, because they are read
    // from the worn cards at the time of the call.
    armory->GetEquippedItems()[1]->accuracy = 4;
    auto totals = armory->GetEquippedCardTotals();
    EXPECT_FLOAT_EQ(totals.LegendaryPrefixValues[LegendaryPrefix::ArrowHaste], 0.5f);
    EXPECT_EQ(totals.ArmorAccuracy, 4);
    EXPECT_EQ(totals.BowAccuracy, 0);

    // Slot 1 is emptied first, or its 0.3 would be added to the value expected from the bow alone.
    armory->Loadouts().SetWorn(1, nullptr);
    armory->Loadouts().SetWorn(0, Equip(CardType::Bow, {{LegendaryPrefix::ArrowHaste, 0.2f, "SS"},
                                                     {LegendaryPrefix::ArrowHaste, 0.3f, "SS"}}));
    totals = armory->GetEquippedCardTotals();
    // The same prefix twice on one card counts once: 0.3, the larger and later of the two, not
    // 0.5.
    EXPECT_FLOAT_EQ(totals.LegendaryPrefixValues[LegendaryPrefix::ArrowHaste], 0.3f);
}

TEST_F(SoulArmoryTotalsTest, SoulPowerChanceSums) {
    armory->Loadouts().SetWorn(0, Equip(CardType::Bow));
    armory->GetEquippedItems()[0]->soulPowerChance = 0.01f;
    armory->Loadouts().SetWorn(1, Equip(CardType::Armor));
    armory->GetEquippedItems()[1]->soulPowerChance = 0.02f;
    EXPECT_FLOAT_EQ(armory->GetEquippedSoulPowerChanceSum(), 0.03f);
    EXPECT_FLOAT_EQ(armory->GetEquippedArmorSoulPowerChanceSum(), 0.02f);
    EXPECT_FLOAT_EQ(armory->GetEquippedCardTotals().SoulPowerChancePercent, 0.03f);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    armory->GetEquippedItems()[1]->appliedMythicEffects.push_back({.effect = EternalMythicEffect::FutureEternalSouls, .value = 150});
    // The multiplier is a derived value, so it is refreshed after the effect is added: 1 + 150 /
    // 100 = 2.5.
    armory->RefreshEternalMythicDerivedBonuses();
    EXPECT_FLOAT_EQ(armory->GetFutureEternalSoulsMultiplier(), 2.5f);
    // No refresh follows, so the slot is checked when the multiplier is read. This also leaves the
    // normal slot selected for later tests.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_FLOAT_EQ(armory->GetFutureEternalSoulsMultiplier(), 1.0f) << "outside the eternal slot";
    armory->GetEquippedItems()[1]->appliedMythicEffects.clear();

    armory->AddSoulPower(BigDouble(12.5));
    armory->AddSoulPower(BigDouble(2.5));
    // The two worn cards hold 1 soul power each, which is not part of this total: 12.5 + 2.5 = 15.
    EXPECT_EQ(armory->TotalSoulPower(), BigDouble(15.0));
}

}  // namespace
