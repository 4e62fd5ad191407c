/*
 * Checks the passage between a soul card and its saved record in both directions. Reading goes
 * from JSON text to a record and then to a card, and the second step also fills gaps and repairs
 * fields from older saves. Writing puts the card in order first and then makes the record, with
 * numbers too large for plain fields kept as text. The two must fit together, since a card that is
 * read, written and read again may not change.
 */
#include <gtest/gtest.h>

#include <string>

#include "cards/ItemData.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/data/JsonRecord.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

class ItemDataTest : public vtest::EngineTest {
protected:
    // A parse failure is reported with its message and an empty record is returned. The test goes
    // on to its own checks instead of reading a value that is not there.
    static ItemData Read(const std::string& text) {
        auto r = engine::json::FromText<ItemData>(text);
        EXPECT_TRUE(r) << r.error;
        return r ? *r.value : ItemData{};
    }
    static Item Armor() {
        // Soul power 80 at level 1 with one stat, flat health. These numbers reappear in the
        // expected text of the writing tests.
        Item card(0, 0, 0, 0, 0, Rarity::Rare, BigDouble(80.0), CardType::Armor, 1);
        card.flatHP = BigDouble(25000.0);
        card.statToUpgradeNext = StatType::FlatHP;
        return card;
    }
};

TEST_F(ItemDataTest, AWrittenCardHasTheRecordsKeysInOrder) {
    // Not const, because writing may change the card itself, for instance by giving it an id.
    Item card = Armor();
    const std::string text = engine::json::ToText(SoulArmoryManagerBody::CreateItemData(card, -1));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The match has to be at position 0, so this fixes the order of the first keys as well as
    // their values. Enums are written as numbers, with flat health as 7.
    EXPECT_EQ(text.rfind("{\"itemId\":\"" + card.itemId + "\",\"cLvl\":1,\"dropWorldClvl\":-1,\"statToUpgradeNext\":7,", 0),
              0u)
        << text;
    // Soul power is saved as text and its older numeric field as 0. Health is split into mantissa
    // and exponent, 25000 = 2.5 x 10^4. The last part ends with the closing brace, so slotIndex
    // must be the final key.
    for (const char* part : {"\"soulPowerStr\":\"80\",\"soulPower\":0,\"baseSoulPowerStr\":\"80\",\"baseSoulPower\":0,",
                             "\"flatHP\":{\"mantissa\":2.5,\"exponent\":4}", "\"additionalSpellSlot\":false",
                             "\"legendaryAffixes\":[],\"appliedMythicEffects\":[],\"singleSpellExtraCharges\":[],"
                             "\"slotIndex\":-1}"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    const auto j = engine::json::Json::parse(text);
    // Adding or dropping a field of the record changes this count, so such a change has to be made
    // here too.
    EXPECT_EQ(j.size(), 84u);
    EXPECT_EQ(j.begin().key(), "itemId");
}

TEST_F(ItemDataTest, OlderFieldsAreReadAsTheyWereMeant) {
    const Item fromCount = SoulArmoryManagerBody::CreateItemFromData(
        Read(R"({"cLvl":0,"upgradeCount":4,"soulPowerStr":"","soulPower":250})"));
    // The level is missing, so it comes from the upgrade count: a card starts at level 1, and 4
    // upgrades make 5.
    EXPECT_EQ(fromCount.cLvl, 5);
    // The text is empty, so the older numeric field is used.
    EXPECT_EQ(fromCount.soulPower, BigDouble(250.0));
    EXPECT_EQ(fromCount.dropWorldClvl, 0) << "a missing world reads as 0";
    EXPECT_EQ(fromCount.itemId.size(), 32u) << "a blank id gets a new one";
    EXPECT_EQ(fromCount.name, "Common Soul Card");

    // Writing needs a card it may change, and the one read above is const.
    Item again = fromCount;
    const ItemData written = SoulArmoryManagerBody::CreateItemData(again, -1);
    EXPECT_EQ(written.cLvl, 5);
    // Worked out from the level, 5 - 1, so both ways of storing the level agree in the new record.
    EXPECT_EQ(written.upgradeCount, 4);
    EXPECT_EQ(written.soulPowerStr, "250");
    // The value now lives in the text alone. Two filled fields could contradict each other at the
    // next read.
    EXPECT_EQ(written.soulPower, 0);

    // Base soul power: undo the two level-ups (144 -> 120.2 -> 100.17).
    const Item estimated = SoulArmoryManagerBody::CreateItemFromData(Read(R"({"cLvl":3,"soulPowerStr":"144"})"));
    EXPECT_NEAR(estimated.baseSoulPower.ToDouble(), 100.167, 0.01);
    // At level 1 there is no level-up to undo, so the base equals the current soul power.
    const Item fresh = SoulArmoryManagerBody::CreateItemFromData(Read(R"({"cLvl":1,"soulPowerStr":"60"})"));
    EXPECT_EQ(fresh.baseSoulPower, BigDouble(60.0));
    // Steps of the minimum cost run below zero: the current soul power stands in.
    const Item tiny = SoulArmoryManagerBody::CreateItemFromData(Read(R"({"cLvl":3,"soulPowerStr":"7"})"));
    EXPECT_EQ(tiny.baseSoulPower, BigDouble(7.0));
    // A base stored only in the older numeric field still counts, and nothing is estimated from
    // the 144.
    const Item stored =
        SoulArmoryManagerBody::CreateItemFromData(Read(R"({"cLvl":3,"soulPowerStr":"144","baseSoulPower":90})"));
    EXPECT_EQ(stored.baseSoulPower, BigDouble(90.0));
}

TEST_F(ItemDataTest, ArtifactsAreRepairedWhenRead) {
    struct Case {
        const char* json;
        bool premium;
        float value;
    };
    // The first two cases have no effect type, which is filled in, and a value of 0 becomes 100
    // while 40 is kept. The second is known as an artifact by its flag alone. The others show when
    // a card without a premium mark is read as premium: the name must match exactly and the value
    // must be 100, so lower case or 40 is not enough.
    const Case cases[] = {
        {R"({"cardType":4,"artifactEffectType":0,"artifactEffectValue":0})", false, 100},
        {R"({"isArtifactCard":true,"artifactEffectType":0,"artifactEffectValue":40})", false, 40},
        {R"({"cardType":4,"name":"Artifact Card","artifactEffectType":1,"artifactEffectValue":100})", true, 100},
        {R"({"cardType":4,"name":"artifact card","artifactEffectType":1,"artifactEffectValue":100})", false, 100},
        {R"({"cardType":4,"name":"Artifact Card","artifactEffectType":1,"artifactEffectValue":40})", false, 40},
    };
    for (const Case& c : cases) {
        const Item card = SoulArmoryManagerBody::CreateItemFromData(Read(c.json));
        EXPECT_EQ(card.cardType, CardType::Artifact) << c.json;
        EXPECT_TRUE(card.isArtifactCard) << c.json;
        EXPECT_EQ(card.isPremiumArtifact, c.premium) << c.json;
        EXPECT_EQ(card.artifactEffectType, ArtifactEffectType::SoulRefillCurrentSlider) << c.json;
        EXPECT_FLOAT_EQ(card.artifactEffectValue, c.value) << c.json;
        // No case gives a stack, so the missing count must become 1 and not 0.
        EXPECT_EQ(card.stackCount, 1) << c.json;
        EXPECT_EQ(card.statToUpgradeNext, StatType::None) << c.json;
    }
}

TEST_F(ItemDataTest, OtherRepairsOnRead) {
    // Every field here disagrees with effect 2. The value 7 is raised to 100, and the minutes and
    // extra arrows, which this effect does not use, are cleared. Of the two poured-in entries,
    // effect 1 stays and effect 11 is dropped.
    const Item mythic = SoulArmoryManagerBody::CreateItemFromData(Read(
        R"({"isMythicEffectCard":true,"mythicEffect":2,"mythicEffectValue":7,"mythicGoldMinutes":30,)"
        R"("mythicPiercingExtraArrows":3,"appliedMythicEffects":[{"effect":1},{"effect":11,"value":50}]})"));
    EXPECT_EQ(mythic.mythicEffect, EternalMythicEffect::DoubleHealth);
    EXPECT_FLOAT_EQ(mythic.mythicEffectValue, 100);
    EXPECT_EQ(mythic.mythicGoldMinutes, 0);
    EXPECT_EQ(mythic.mythicPiercingExtraArrows, 0);
    ASSERT_EQ(mythic.appliedMythicEffects.size(), 1u);
    EXPECT_EQ(mythic.appliedMythicEffects[0].effect, EternalMythicEffect::DoubleDamage);

    // The older form with a single charge becomes a list entry. A count of 0 on a card that has
    // the charge is read as 1, in the list and in the single field.
    const Item charges = SoulArmoryManagerBody::CreateItemFromData(Read(
        R"({"cardType":2,"singleSpellExtraCharge":true,"singleSpellExtraChargeName":"Meteor","singleSpellExtraChargeCount":0})"));
    ASSERT_EQ(charges.singleSpellExtraCharges.size(), 1u);
    EXPECT_EQ(charges.singleSpellExtraCharges[0].spellName, "Meteor");
    EXPECT_EQ(charges.singleSpellExtraCharges[0].count, 1);
    EXPECT_EQ(charges.singleSpellExtraChargeCount, 1);

    // An older card has only the total, so 6.5 becomes the primary part.
    const Item spell = SoulArmoryManagerBody::CreateItemFromData(
        Read(R"({"cardType":2,"spellDamageGlobal":6.5,"statToUpgradeNext":1,"cLvl":2})"));
    EXPECT_FLOAT_EQ(spell.spellDamageGlobalPrimary, 6.5f);
    EXPECT_EQ(spell.statToUpgradeNext, StatType::SpellDamageGlobal) << "attack is not on the card: chosen anew";

    // A stat that is still on the card is kept.
    const Item bow = SoulArmoryManagerBody::CreateItemFromData(
        Read(R"({"attack":4,"critDamage":2,"statToUpgradeNext":4,"cLvl":2,"itemId":"abc"})"));
    // The card also has attack, so choosing anew could have given another stat. Critical damage
    // remains only if the stored choice is respected.
    EXPECT_EQ(bow.statToUpgradeNext, StatType::CritDamage);
    EXPECT_EQ(bow.itemId, "abc");
}

TEST_F(ItemDataTest, WritingNormalisesTheCard) {
    Item card = Armor();
    // Each field below is left in a state that writing has to put right, so the record can be
    // checked for the repaired values.
    card.baseSoulPower = BigDouble(0.0);
    card.stackCount = 0;
    card.singleSpellExtraCharges = {{"Meteor", 2}, {"Meteor", 3}};
    card.legendaryAffixes = {{LegendaryPrefix::ThornGrowth, 3.5f, "A"}};
    card.itemId.clear();
    const ItemData d = SoulArmoryManagerBody::CreateItemData(card, 2);
    // A base of 0 is replaced by the current soul power.
    EXPECT_EQ(d.baseSoulPowerStr, "80");
    EXPECT_EQ(d.stackCount, 1);
    ASSERT_EQ(d.singleSpellExtraCharges.size(), 1u);
    // Two entries for Meteor are merged, 2 + 3 = 5, and the single charge fields are filled from
    // the merged list.
    EXPECT_EQ(d.singleSpellExtraCharges[0].count, 5);
    EXPECT_TRUE(d.singleSpellExtraCharge);
    EXPECT_EQ(d.singleSpellExtraChargeCount, 5);
    EXPECT_EQ(d.slotIndex, 2);
    // The new id must be stored on the card as well. Otherwise the next save would give the same
    // card another id.
    EXPECT_FALSE(card.itemId.empty()) << "the card keeps the id it was written with";
    EXPECT_EQ(d.itemId, card.itemId);

    // Round trip through text: the card comes back as it went.
    const Item back = SoulArmoryManagerBody::CreateItemFromData(Read(engine::json::ToText(d)));
    EXPECT_EQ(back.itemId, card.itemId);
    // Health went through mantissa and exponent and must come back as the same number, not merely
    // close to it.
    EXPECT_EQ(back.flatHP, BigDouble(25000.0));
    EXPECT_EQ(back.statToUpgradeNext, StatType::FlatHP);
    ASSERT_EQ(back.legendaryAffixes.size(), 1u);
    EXPECT_EQ(back.legendaryAffixes[0].prefix, LegendaryPrefix::ThornGrowth);
    EXPECT_EQ(back.legendaryAffixes[0].rating, "A");
    EXPECT_EQ(back.soulPower, BigDouble(80.0));
}

}  // namespace
