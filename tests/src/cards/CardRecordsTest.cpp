// One card's record rules: the level-up price and its inverse, the base soul power a card
// or an older record starts from, the older premium artifact's look-alike test, amounts read
// from text, the extra charges merged by spell name, the slot of a kind, and the stat lines
// that decide an equipped eternal card's colour.
#include <gtest/gtest.h>

#include <string>

#include "cards/CardRecords.h"
#include "cards/Item.h"
#include "cards/ItemData.h"

using engine::BigDouble;

namespace {

// The leading zeros are stat numbers, so a card built here has no stat line until a test sets one.
// The closing 1 is its level, meaning that no level has been bought yet.
Item Card(double soulPower, CardType type = CardType::Bow, Rarity rarity = Rarity::Common) {
    return Item(0, 0, 0, 0, 0, rarity, BigDouble(soulPower), type, 1);
}

TEST(CardRecordsTest, LevelUpPriceAndItsInverse) {
    Item card = Card(100);
    EXPECT_EQ(CardRecords::CalculateUpgradeCost(&card), BigDouble(20.0));
    // Upgrade adds the price it is given to the soul power: 100 + 20 = 120. The next price, 23.76,
    // is 19.8 % of that and no longer 20 %, so the rate depends on the level and the price can't
    // be worked out from the soul power alone.
    card.Upgrade(CardRecords::CalculateUpgradeCost(&card));
    EXPECT_NEAR(CardRecords::CalculateUpgradeCost(&card).ToDouble(), 23.76, 1e-5);  // the factor is single precision
    card.Upgrade(CardRecords::CalculateUpgradeCost(&card));
    // The second argument is the number of levels bought, not the level of the card. The estimate
    // undoes them from the last one back: 120 + 23.76 = 143.76, then 143.76 / 1.198 = 120 and 120
    // / 1.2 = 100.
    EXPECT_NEAR(CardRecords::EstimateBaseSoulPowerFromCurrent(card.soulPower, 2).ToDouble(), 100.0, 1e-4);
    EXPECT_EQ(CardRecords::CalculateUpgradeCost(nullptr), BigDouble(5.0));
    Item cheap = Card(3);
    EXPECT_EQ(CardRecords::CalculateUpgradeCost(&cheap), BigDouble(5.0)) << "a level costs at least 5";
    // Levels bought at the minimum come off one by one, never below nothing.
    EXPECT_EQ(CardRecords::EstimateBaseSoulPowerFromCurrent(BigDouble(13.0), 2), BigDouble(3.0));
    // Above, 13 - 5 = 8 and 8 - 5 = 3. Here the first step leaves 3, the second 5 is more than
    // that, and the result stops at 0.
    EXPECT_EQ(CardRecords::EstimateBaseSoulPowerFromCurrent(BigDouble(8.0), 2), BigDouble(0.0));
}

TEST(CardRecordsTest, TheBaseSoulPowerACardStartsFrom) {
    Item known = Card(60);
    known.baseSoulPower = BigDouble(40.0);
    CardRecords::EnsureBaseSoulPowerInitialized(known);
    EXPECT_EQ(known.baseSoulPower, BigDouble(40.0)) << "a known base stays";
    Item fresh = Card(60);
    // A base of 0 means "not known yet", so the field is blanked to make the function work the
    // base out.
    fresh.baseSoulPower = BigDouble(0.0);
    CardRecords::EnsureBaseSoulPowerInitialized(fresh);
    EXPECT_EQ(fresh.baseSoulPower, BigDouble(60.0)) << "level 1: its soul power";
    Item levelled = Card(100);
    levelled.Upgrade(CardRecords::CalculateUpgradeCost(&levelled));
    // Blanked only after the upgrade, so the base must come from the soul power and the level: one
    // level was bought, and 120 / 1.2 = 100.
    levelled.baseSoulPower = BigDouble(0.0);
    CardRecords::EnsureBaseSoulPowerInitialized(levelled);
    EXPECT_NEAR(levelled.baseSoulPower.ToDouble(), 100.0, 1e-4) << "levelled: the levels taken back off";
    Item empty = Card(0);
    CardRecords::EnsureBaseSoulPowerInitialized(empty);
    EXPECT_EQ(empty.baseSoulPower, BigDouble(0.0));

    // The sources are tried in order: the text, then the number, then the current soul power. Text
    // that doesn't parse and a number of 0 both count as not stored, so "abc" with 0 falls through
    // to 40.
    struct Case {
        const char* text;
        int number;
        double current;
        int startLevel;
        double base;
    } cases[] = {
        {"250", 90, 300, 3, 250},  // the text wins over the older number
        {"", 90, 300, 3, 90},
        {"", 0, 300, 1, 300},  // nothing stored at level 1: the current soul power
        {"", 0, 0, 4, 0},
        {"abc", 0, 40, 1, 40},
    };
    for (const Case& c : cases) {
        ItemData data;
        data.baseSoulPowerStr = c.text;
        data.baseSoulPower = c.number;
        EXPECT_EQ(CardRecords::ResolveStoredBaseSoulPower(data, BigDouble(c.current), c.startLevel), BigDouble(c.base))
            << "'" << c.text << "' " << c.number << " level " << c.startLevel;
    }
}

TEST(CardRecordsTest, OnlyTheOlderPremiumArtifactLooksLikeOne) {
    // These must hold together: the artifact kind or the flag, the exact name with its case, a
    // value of 100 and no premium mark. An effect of None rules nothing out. Each row that expects
    // false breaks just one of them, so a failing row points at its condition.
    struct Case {
        CardType type;
        bool flagged;
        const char* name;
        ArtifactEffectType effect;
        float value;
        bool premium;
        bool looksLike;
    } cases[] = {
        {CardType::Artifact, false, "Artifact Card", ArtifactEffectType::SoulRefillCurrentSlider, 100, false, true},
        {CardType::Artifact, false, "Artifact Card", ArtifactEffectType::None, 0, false, true},  // 0 reads as 100
        {CardType::Bow, true, "Artifact Card", ArtifactEffectType::None, 100, false, true},    // flagged only
        {CardType::Artifact, false, "Artifact Card", ArtifactEffectType::SoulRefillCurrentSlider, 40, false, false},
        {CardType::Artifact, false, "artifact card", ArtifactEffectType::SoulRefillCurrentSlider, 100, false, false},
        {CardType::Artifact, false, "Artifact Card", ArtifactEffectType::SoulRefillCurrentSlider, 100, true, false},
        {CardType::Bow, false, "Artifact Card", ArtifactEffectType::None, 100, false, false},
    };
    for (const Case& c : cases) {
        ItemData data;
        data.cardType = c.type;
        data.isArtifactCard = c.flagged;
        data.name = c.name;
        data.artifactEffectType = c.effect;
        data.artifactEffectValue = c.value;
        data.isPremiumArtifact = c.premium;
        EXPECT_EQ(CardRecords::LooksLikeLegacyPremiumArtifactData(data), c.looksLike)
            << c.name << " " << c.value << " premium " << c.premium;
    }
}

TEST(CardRecordsTest, AmountsReadFromTextAreZeroWhenUnreadable) {
    // Unreadable text gives the same 0 as a stored zero, so a caller can't tell the two apart from
    // the result.
    EXPECT_EQ(CardRecords::ParseBigDoubleOrZero(""), BigDouble(0.0));
    EXPECT_EQ(CardRecords::ParseBigDoubleOrZero("   "), BigDouble(0.0));
    EXPECT_EQ(CardRecords::ParseBigDoubleOrZero("soul"), BigDouble(0.0));
    EXPECT_EQ(CardRecords::ParseBigDoubleOrZero("1200"), BigDouble(1200.0));
}

TEST(CardRecordsTest, ExtraChargesMergeBySpellName) {
    Item card = Card(100, CardType::Spell, Rarity::Epic);
    // Names are compared with their case: "A" adds up to 2 + 1 = 3 while "a" keeps its own 1. An
    // entry without a name or with a count of 0 is dropped, which leaves two of the five.
    card.singleSpellExtraCharges = {{"A", 2}, {"a", 1}, {"A", 1}, {"", 5}, {"B", 0}};
    const auto merged = CardRecords::CreateSingleSpellExtraChargeEntryList(&card);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].spellName, "A");
    EXPECT_EQ(merged[0].count, 3);
    EXPECT_EQ(merged[1].spellName, "a");
    EXPECT_EQ(merged[1].count, 1);

    Item older = Card(100, CardType::Spell, Rarity::Epic);
    older.singleSpellExtraCharge = true;
    older.singleSpellExtraChargeName = "A";
    // The flag alone is worth one charge. A count of 0 beside it is read as 1, and that 1 goes
    // both into the list and back into the old count field, so the two forms agree.
    older.singleSpellExtraChargeCount = 0;
    CardRecords::SyncLegacySingleSpellExtraChargeFields(older);
    ASSERT_EQ(older.singleSpellExtraCharges.size(), 1u);
    EXPECT_EQ(older.singleSpellExtraCharges[0].count, 1);
    EXPECT_EQ(older.singleSpellExtraChargeCount, 1);

    Item none = Card(100, CardType::Spell);
    none.singleSpellExtraChargeName = "A";  // a name without a charge is no charge
    CardRecords::SyncLegacySingleSpellExtraChargeFields(none);
    EXPECT_TRUE(none.singleSpellExtraCharges.empty());
    EXPECT_FALSE(none.singleSpellExtraCharge);
    EXPECT_TRUE(none.singleSpellExtraChargeName.empty());

    // The typed null picks the overload that takes an Item pointer.
    EXPECT_TRUE(CardRecords::CreateSingleSpellExtraChargeEntryList(static_cast<const Item*>(nullptr)).empty());
}

TEST(CardRecordsTest, TheSlotOfAKindAndTheColourOfAnEquippedEternalCard) {
    struct Slot {
        CardType type;
        int slot;
    } slots[] = {{CardType::Bow, 0}, {CardType::Armor, 1}, {CardType::Spell, 2}, {CardType::Artifact, -1}};
    // -1 answers both for a kind without a slot and for no card at all, so it has to be checked
    // before the result is used as an index.
    for (const Slot& s : slots) {
        const Item card = Card(1, s.type);
        EXPECT_EQ(CardRecords::GetSlotIndexFromItem(&card), s.slot) << static_cast<int>(s.type);
    }
    EXPECT_EQ(CardRecords::GetSlotIndexFromItem(nullptr), -1);

    Item bow = Card(1);
    EXPECT_EQ(CardRecords::CountActiveStatLines(&bow), 0);
    // The colour follows the lines and not the card's own rarity: this bow is Common and has no
    // line, yet it shows as Rare.
    EXPECT_EQ(CardRecords::GetEquippedViewRarity(&bow), Rarity::Rare);
    bow.attack = 5;
    EXPECT_EQ(CardRecords::GetEquippedViewRarity(&bow), Rarity::Rare) << "one line";
    bow.legendaryPrefix = LegendaryPrefix::GlacialAura;
    EXPECT_EQ(CardRecords::CountActiveStatLines(&bow), 2);
    EXPECT_EQ(CardRecords::GetEquippedViewRarity(&bow), Rarity::Epic) << "a second line";
    // Once the list has an entry, the single prefix field is not counted, although it still holds
    // GlacialAura. The entry's own prefix is None, so only the attack is left.
    bow.legendaryAffixes = {{LegendaryPrefix::None, 1, "SS"}};
    EXPECT_EQ(CardRecords::CountActiveStatLines(&bow), 1) << "the list stands for the older prefix; empty entries count nothing";
    // One default entry is enough; its effect and value are not looked at for the colour.
    bow.appliedMythicEffects = {{}};
    EXPECT_EQ(CardRecords::GetEquippedViewRarity(&bow), Rarity::Legendary) << "anything mythic";

    Item artifact = Card(1, CardType::Artifact);
    artifact.artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    // This attack would be a line on a bow; on an artifact it must not raise the count to 2.
    artifact.attack = 5;
    EXPECT_EQ(CardRecords::CountActiveStatLines(&artifact), 1) << "an artifact has its effect's line only";
}

TEST(CardRecordsTest, OlderMythicCardsAreCleanedAndABlankIdIsFilled) {
    Item old = Card(1);
    old.isMythicEffectCard = true;
    old.mythicEffect = EternalMythicEffect::BoomerangExtraBounces;
    old.mythicEffectValue = 7;
    old.mythicGoldMinutes = 30;
    old.mythicBoomerangExtraBounces = 2;
    // One entry is of a kind the clean-up removes and one of a kind it keeps. The kept one also
    // replaces the card's own effect, which is of a removed kind.
    old.appliedMythicEffects = {{.effect = EternalMythicEffect::GrenadeSizePercent, .value = 5},
                                {.effect = EternalMythicEffect::DoubleDamage, .value = 50}};
    CardRecords::SanitizeLegacyEternalMythicData(old);
    EXPECT_EQ(old.mythicEffect, EternalMythicEffect::DoubleDamage);
    // Neither the 7 from the card nor the 50 from the kept entry survives: the effect ends up with
    // 100.
    EXPECT_FLOAT_EQ(old.mythicEffectValue, 100);
    EXPECT_EQ(old.mythicGoldMinutes, 0);
    EXPECT_EQ(old.mythicBoomerangExtraBounces, 0);
    ASSERT_EQ(old.appliedMythicEffects.size(), 1u);
    EXPECT_EQ(old.appliedMythicEffects[0].effect, EternalMythicEffect::DoubleDamage);

    Item blank = Card(1);
    blank.itemId.clear();
    EXPECT_TRUE(CardRecords::EnsureItemIdAssigned(blank));
    // A copy, not a reference, so the last check compares against the id as it was before the
    // second call.
    const std::string id = blank.itemId;
    EXPECT_FALSE(id.empty());
    EXPECT_FALSE(CardRecords::EnsureItemIdAssigned(blank)) << "an id is kept";
    EXPECT_EQ(blank.itemId, id);
}

}  // namespace
