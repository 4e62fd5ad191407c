// A soul card carries every field from the draw to the armory, and back from its saved record.
#include "cards/CardFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/JsonRecord.h"
#include "support/EngineFixture.h"

namespace {

// A distinct value for every field, of the kinds that survive a reading.
struct Filler {
    int n = 0;
    void operator()(int& v) { v = ++n; }
    void operator()(float& v) { v = static_cast<float>(++n) + 0.25f; }
    void operator()(bool& v) { v = true; }
    void operator()(std::string& v) { v = "text " + std::to_string(++n); }
    void operator()(engine::BigDouble& v) { v = engine::BigDouble(1000.0 * ++n); }
    void operator()(StatType& v) { v = StatType::CritDamage; }
    void operator()(LegendaryPrefix& v) { v = LegendaryPrefix::ArrowHaste; }
    void operator()(EternalMythicEffect& v) { v = EternalMythicEffect::DoubleHealth; }
    void operator()(ArtifactEffectType& v) { v = ArtifactEffectType::SoulRefillCurrentSlider; }
    void operator()(std::vector<AppliedLegendaryAffix>& v) {
        v = {{LegendaryPrefix::ArrowHaste, 4.5f, "S"}, {LegendaryPrefix::None, 1.0f, "A"}};
    }
    void operator()(std::vector<AppliedMythicEffect>& v) {
        v = {{EternalMythicEffect::DoubleDamage, CardType::Spell, 100.0f, 0}, {EternalMythicEffect::Gold24Hours, CardType::Bow, 1.0f, 90}};
    }
};

// A spell card and an armour card with every field of every group set.
Item FullCard(CardType type) {
    Item item(7, 8, 9.5f, 10.5f, 11.5f, Rarity::Epic, engine::BigDouble(4321.0), type, 3);
    Filler fill;
#define VELLISK_FILL(field) fill(item.field);
    VELLISK_CARD_BASE_FIELDS(VELLISK_FILL)
    VELLISK_CARD_ROLL_FIELDS(VELLISK_FILL)
    VELLISK_CARD_SPELL_FIELDS(VELLISK_FILL)
    VELLISK_CARD_ARMOR_FIELDS(VELLISK_FILL)
    VELLISK_CARD_MARK_FIELDS(VELLISK_FILL)
#undef VELLISK_FILL
    item.singleSpellExtraCharges = {{item.singleSpellExtraChargeName, item.singleSpellExtraChargeCount}, {"Tornado", 2}};
    item.stackCount = 3;
    return item;
}

#define VELLISK_EXPECT_SAME(field) EXPECT_TRUE(back.field == sent.field) << #field;

class CardFields : public vtest::EngineTest {};

TEST_F(CardFields, AKeptCardHasTheViewsBaseStatsAndTheRollsFieldsOfItsKind) {
    for (CardType type : {CardType::Spell, CardType::Armor, CardType::Bow}) {
        auto rolled = std::make_shared<Item>(FullCard(type));
        auto* card = engine::GameObject::Create("Card")->AddComponent<Card>();
        card->cardType = type;
        card->cardRarity = Rarity::Legendary;
        card->soulPower = engine::BigDouble(99.0);
        card->boundItem = rolled;
        card->attack = 70;
        card->attackSpeed = 71;
        card->critChance = 72.5f;
        card->critDamage = 73.5f;
        card->finalDamage = 74.5f;
        card->attackDamagePercent = 75.5f;
        card->accuracy = 76;

        const std::shared_ptr<Item> kept = card->KeptItem();
        ASSERT_TRUE(kept);
        const Item& back = *kept;
        const Item& sent = *rolled;
        VELLISK_CARD_ROLL_FIELDS(VELLISK_EXPECT_SAME)
        if (type == CardType::Spell) {
            VELLISK_CARD_SPELL_FIELDS(VELLISK_EXPECT_SAME)
            EXPECT_EQ(back.singleSpellExtraCharges.size(), 2u);
        } else {
            EXPECT_EQ(back.spellDamageGlobal, 0.0f) << "only a spell card takes the spell lines";
            EXPECT_TRUE(back.singleSpellExtraCharges.empty());
        }
        if (type == CardType::Armor) {
            VELLISK_CARD_ARMOR_FIELDS(VELLISK_EXPECT_SAME)
        } else {
            EXPECT_EQ(back.maxHPPercent, 0.0f) << "only an armour card takes the armour lines";
        }
        EXPECT_EQ(back.attack, 70) << "the base lines are the view's";
        EXPECT_EQ(back.attackDamagePercent, 75.5f);
        EXPECT_EQ(back.accuracy, sent.accuracy) << "the roll's accuracy, not the view's rounded one";
        EXPECT_EQ(back.rarity, Rarity::Legendary);
        EXPECT_EQ(back.soulPower, engine::BigDouble(99.0));
        EXPECT_EQ(back.cLvl, 1);
        EXPECT_NE(back.itemId, sent.itemId) << "a kept card is a new card";
        EXPECT_FALSE(back.isLocked) << "the armory's marks are not the roll's";
    }
}

TEST_F(CardFields, EveryFieldComesBackFromTheSavedRecord) {
    for (CardType type : {CardType::Spell, CardType::Armor}) {
        Item sent = FullCard(type);
        // The armory picks the next stat again when the saved one is not the card's: an unlock
        // card has none; the armour card is an ordinary one, with its lines to pick from.
        if (type == CardType::Armor) sent.isSpellUnlockCard = sent.isSpellUpgradeStone = false;
        const std::vector<StatType> available = sent.GetAvailableStats();
        if (available.empty())
            sent.SelectNextStatToUpgrade();
        else
            sent.statToUpgradeNext = available.back();
        const std::string text = engine::json::ToText(SoulArmoryManager::CreateItemData(sent, 2));
        auto record = engine::json::FromText<ItemData>(text);
        ASSERT_TRUE(record) << record.error;
        EXPECT_EQ(record.value->slotIndex, 2);
        const Item back = SoulArmoryManager::CreateItemFromData(*record.value);

        VELLISK_CARD_BASE_FIELDS(VELLISK_EXPECT_SAME)
        VELLISK_CARD_SPELL_FIELDS(VELLISK_EXPECT_SAME)
        VELLISK_CARD_ARMOR_FIELDS(VELLISK_EXPECT_SAME)
        VELLISK_CARD_MARK_FIELDS(VELLISK_EXPECT_SAME)
        // The older per-effect amounts are zeroed whenever a card is read; the rest of the roll stays.
        EXPECT_EQ(back.mythicBoomerangExtraBounces, 0);
        EXPECT_EQ(back.mythicGrenadeSizePercent, 0.0f);
        sent.mythicBoomerangExtraBounces = sent.mythicPiercingExtraArrows = 0;
        sent.mythicGrenadeSizePercent = 0;
        VELLISK_CARD_ROLL_FIELDS(VELLISK_EXPECT_SAME)

        EXPECT_EQ(back.itemId, sent.itemId);
        EXPECT_EQ(back.cLvl, 3);
        EXPECT_EQ(back.name, sent.name);
        EXPECT_EQ(back.rarity, Rarity::Epic);
        EXPECT_EQ(back.soulPower, engine::BigDouble(4321.0));
        EXPECT_EQ(back.baseSoulPower, sent.baseSoulPower);
        EXPECT_EQ(back.cardType, type);
        EXPECT_EQ(back.stackCount, 3);
        ASSERT_EQ(back.singleSpellExtraCharges.size(), 2u);
        EXPECT_EQ(back.singleSpellExtraCharges[1].spellName, "Tornado");
    }
}

TEST_F(CardFields, EveryFieldOfTheCardIsInAGroup) {
    // Item grew or shrank: name the field in a group of cards/CardFields.h (or among the ten
    // fields each copy sets by hand), see that the copies above carry it, then set these.
    // The card's ledger instance is its own and travels with no copy.
    constexpr int kGrouped = 0
#define VELLISK_COUNT(field) +1
        VELLISK_CARD_BASE_FIELDS(VELLISK_COUNT) VELLISK_CARD_ROLL_FIELDS(VELLISK_COUNT)
            VELLISK_CARD_SPELL_FIELDS(VELLISK_COUNT) VELLISK_CARD_ARMOR_FIELDS(VELLISK_COUNT)
                VELLISK_CARD_MARK_FIELDS(VELLISK_COUNT);
#undef VELLISK_COUNT
    EXPECT_EQ(kGrouped + 10, 79) << "a field left its group";
    EXPECT_EQ(sizeof(Item), 1200u) << "a field was added to the card or taken from it";
}

}  // namespace
