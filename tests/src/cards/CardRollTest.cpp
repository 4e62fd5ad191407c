/*
 * Rolls cards under controlled random numbers and checks what lands in the item, in the card's own
 * mirror fields and on the card's face. A roll goes from kind and rarity through AssignRandomStats
 * into boundItem, and the view then draws its lines from such an item. The random source and the
 * current run are global: each test sets up what it needs before rolling, and the fixture puts the
 * random source back afterwards. Seeded sources check rules that hold for any draw, while a
 * scripted one pins exact values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/CardColorConfig.h"
#include "cards/StatLineUI.h"
#include "cards/StatRollConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "state/RunView.h"
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

// A run standing at one world, so the roll sees that world.
class FixedWorldRun : public RunView {
public:
    // Being constructed makes this the current run, and destruction leaves no current run rather
    // than the earlier one. Keep one at a time, as a local that outlives the rolls.
    explicit FixedWorldRun(int world) : world_(world) { SetCurrent(this); }
    ~FixedWorldRun() override { SetCurrent(nullptr); }
    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return token_; }
    int WorldNumber() const override { return world_; }
    int WaveInWorld() const override { return 1; }
    engine::GameObject* WorldRoot() const override { return nullptr; }
    bool IsGameOver() const override { return false; }
    bool IsEventActive() const override { return false; }
    bool IsPrestigeBoost() const override { return false; }
    bool IsPrestigeSuspended() const override { return false; }
    bool IsEternalRun() const override { return false; }
    engine::Collider2D* SpawnArea() const override { return nullptr; }
    engine::Collider2D* PortalSpawnArea() const override { return nullptr; }
    int BaseEnemies() const override { return 1; }
    float BetweenEnemies() const override { return 1; }
    float WaveInterval() const override { return 1; }

private:
    int world_;
    // LifeTokenPtr hands out a reference to this member, so the token has to exist for as long as
    // the run does.
    std::shared_ptr<engine::LifeToken> token_ = std::make_shared<engine::LifeToken>();
};

class CardRoll : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        // The source is global, so a seeded or scripted one left in place would carry over into
        // the next test.
        engine::Random::SetSource(nullptr);
        EngineTest::TearDown();
    }
    // The card has no boundItem yet. AssignRandomStats makes one; a test that calls AssignStat
    // directly has to supply its own first.
    Card* MakeCard(CardType type, Rarity rarity) {
        auto* card = engine::GameObject::Create("Card")->AddComponent<Card>();
        card->cardType = type;
        card->cardRarity = rarity;
        return card;
    }
    // The bow stats a card carries, by value.
    static std::vector<StatType> BowStats(const Item& item) {
        // Each stat has one field, so a stat rolled twice would show up once and the size would
        // fall short of the line count. That is how the callers check that the stats are distinct.
        // The order here is fixed and says nothing about the order of the rolls.
        std::vector<StatType> out;
        if (item.attack > 0) out.push_back(StatType::Attack);
        if (item.attackSpeed > 0) out.push_back(StatType::AttackSpeed);
        if (item.critChance > 0) out.push_back(StatType::CritChance);
        if (item.critDamage > 0) out.push_back(StatType::CritDamage);
        if (item.finalDamage > 0) out.push_back(StatType::FinalDamage);
        if (item.accuracy > 0) out.push_back(StatType::Accuracy);
        if (item.attackDamagePercent > 0) out.push_back(StatType::AttackDamagePercent);
        if (item.soulPowerChance > 0) out.push_back(StatType::SoulPowerChance);
        return out;
    }
};

TEST_F(CardRoll, LineCountsByRarityWithDistinctStatsAndTheCoreStatFirst) {
    FixedWorldRun run(12);
    struct Case {
        Rarity rarity;
        size_t lines;
    };
    // Legendary stops at four lines like Epic; its advantage lies in the higher floor tested
    // below.
    const Case cases[] = {{Rarity::Common, 1}, {Rarity::Uncommon, 2}, {Rarity::Rare, 3}, {Rarity::Epic, 4},
                          {Rarity::Legendary, 4}};
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            // A new source for every card ties the result to its seed alone, so a failing seed can
            // be rerun without the ones before it.
            engine::Random::SetSource(std::make_shared<engine::SeededRandom>(seed));
            Card* card = MakeCard(CardType::Bow, c.rarity);
            card->AssignRandomStats();
            ASSERT_TRUE(card->boundItem);
            const std::vector<StatType> stats = BowStats(*card->boundItem);
            EXPECT_EQ(stats.size(), c.lines) << RarityName(c.rarity) << " seed " << seed;
            EXPECT_TRUE(card->boundItem->attack > 0 || card->boundItem->attackDamagePercent > 0)
                << "the core stat is always there";
            if (c.rarity == Rarity::Common) {
                // Looking at the first element is meaningful only for Common, where the core stat
                // is the single line.
                EXPECT_TRUE(stats[0] == StatType::Attack || stats[0] == StatType::AttackDamagePercent);
            }
            // The mirrors the flask copies agree with the item.
            EXPECT_EQ(card->attack, card->boundItem->attack);
            EXPECT_FLOAT_EQ(card->critDamage, card->boundItem->critDamage);
            // The card level is the world number plus 10: 12 + 10 = 22.
            EXPECT_EQ(card->boundItem->dropWorldClvl, 22);
            engine::Destroy(card->gameObject());
        }
}

TEST_F(CardRoll, TheRarityFloorLiftsTheLowestValue) {
    // u = 0 everywhere: the core coin picks Attack, the value sits on the floor.
    FixedWorldRun run(40);  // Attack in [20, 80]
    struct Case {
        Rarity rarity;
        int attack;  // min + floor × (max − min), rounded
    };
    // The range is 60 wide, so the floors are 0 for Common, 0.1 for Rare (20 + 6 = 26) and 0.25
    // for Legendary (20 + 15 = 35).
    const Case cases[] = {{Rarity::Common, 20}, {Rarity::Rare, 26}, {Rarity::Legendary, 35}};
    for (const Case& c : cases) {
        auto scripted = std::make_shared<engine::ScriptedRandom>();
        scripted->Values({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Ints({0, 0, 0, 0});
        // Each card gets its own script, because draws used up by one rarity would otherwise shift
        // those of the next.
        engine::Random::SetSource(scripted);
        Card* card = MakeCard(CardType::Bow, c.rarity);
        card->AssignRandomStats();
        EXPECT_EQ(card->boundItem->attack, c.attack) << RarityName(c.rarity);
    }
}

TEST_F(CardRoll, StoredValuesRoundHalfToEvenWithTheirFloors) {
    Card* card = MakeCard(CardType::Bow, Rarity::Common);
    card->boundItem = std::make_shared<Item>();
    struct Case {
        StatType stat;
        float value;
        float stored;
    };
    const Case cases[] = {
        {StatType::Attack, 2.5f, 2},          {StatType::Attack, 3.5f, 4},
        {StatType::AttackSpeed, 0.2f, 1},     {StatType::ThornsDamage, 0.4f, 1},
        {StatType::CritChance, 1.234f, 1.23f}, {StatType::MaxHPPercent, 0.0012344f, 0.001234f},
    };
    for (const Case& c : cases) {
        // The pointer passes a fixed value in place of a roll. All rows share one item, and a
        // second Attack replaces the first: 2, then 4, not 6. Attack speed 0.2 and thorns 0.4
        // would round to 0, but the minimum of 1 lifts them.
        card->AssignStat(c.stat, 10, &c.value);
        const Item& item = *card->boundItem;
        float stored = 0;
        switch (c.stat) {
            case StatType::Attack: stored = static_cast<float>(item.attack); break;
            case StatType::AttackSpeed: stored = static_cast<float>(item.attackSpeed); break;
            case StatType::ThornsDamage: stored = item.thornsDamagePercent; break;
            case StatType::CritChance: stored = item.critChance; break;
            // The default branch reads the max HP field, so a row with another stat needs its own
            // case here.
            default: stored = item.maxHPPercent; break;
        }
        EXPECT_FLOAT_EQ(stored, c.stored) << StatTypeName(c.stat) << " " << c.value;
    }
    EXPECT_EQ(card->attack, 4) << "the view mirror follows";

    // Two global spell damage rolls: primary then secondary, a third is ignored.
    const float rolls[] = {3, 4, 9};
    for (float r : rolls) card->AssignStat(StatType::SpellDamageGlobal, 10, &r);
    EXPECT_FLOAT_EQ(card->boundItem->spellDamageGlobalPrimary, 3);
    EXPECT_FLOAT_EQ(card->boundItem->spellDamageGlobalSecondary, 4);
    // The plain field holds the sum of the two rolls, 3 + 4 = 7. The third roll of 9 reaches
    // neither part nor the sum.
    EXPECT_FLOAT_EQ(card->boundItem->spellDamageGlobal, 7);

    // An extra charge on a card whose flag is set but whose count is 0 stores 2.
    card->boundItem->singleSpellExtraCharge = true;
    card->boundItem->singleSpellExtraChargeCount = 0;
    // With no value passed in, the flag counts as one charge despite the 0, and the new charge
    // makes it 1 + 1 = 2.
    card->AssignStat(StatType::SingleSpellExtraCharge, 10, nullptr);
    EXPECT_EQ(card->boundItem->singleSpellExtraChargeCount, 2);
    EXPECT_EQ(card->boundItem->singleSpellExtraChargeName, "Meteor") << "no spell manager";
}

TEST_F(CardRoll, SoulPowerFromTheGrades) {
    // World 1: every range [1, 1] is empty, so any four lines grade E: 3 → the minimum 10.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // No run exists in this test, and the roll then takes world 1.
        engine::Random::SetSource(std::make_shared<engine::SeededRandom>(seed));
        Card* card = MakeCard(CardType::Bow, Rarity::Legendary);
        card->AssignRandomStats();
        EXPECT_EQ(card->soulPower, BigDouble(10.0)) << "seed " << seed;
        EXPECT_EQ(card->boundItem->soulPower, BigDouble(0.0)) << "the flask passes the view's value";
    }
    // World 8, a Legendary card with only Attack 8 (grade SS): 1.0 × (100/100 × 4 + 1) × 8 = 40.
    Card* card = MakeCard(CardType::Bow, Rarity::Legendary);
    card->boundItem = std::make_shared<Item>();
    // The calculation reads the card's mirror fields: the bound item is fresh and has no attack,
    // yet the 8 set here counts.
    card->attack = 8;
    card->CalculateSoulPower(8);
    EXPECT_EQ(card->soulPower, BigDouble(40.0));
    // A bow's soul chance adds nothing.
    card->cardRarity = Rarity::Epic;
    // The range in world 8 is [1, 8], which gives t = (5 - 1) / 7. The result is rounded up, since
    // rounding to the nearest would turn 22.4 into 22.
    card->attack = 5;  // t = 4/7 → A (62.5): 0.8 × (0.625 × 4 + 1) × 8 = 22.4 → 23
    card->soulPowerChance = 0.004f;
    card->CalculateSoulPower(8);
    EXPECT_EQ(card->soulPower, BigDouble(23.0));
}

TEST_F(CardRoll, EternalCardsRollOneStatOutsideTheExcludedSetAndNoSoulPower) {
    FixedWorldRun run(30);
    // With these six ruled out, one stat of the bow pool is left, so every seed must land on the
    // same one.
    const std::vector<StatType> allButOne = {StatType::Attack,      StatType::AttackSpeed, StatType::CritChance,
                                             StatType::CritDamage,  StatType::FinalDamage, StatType::Accuracy};
    for (uint32_t seed = 1; seed <= 15; ++seed) {
        engine::Random::SetSource(std::make_shared<engine::SeededRandom>(seed));
        Card* card = MakeCard(CardType::Bow, Rarity::Rare);
        card->useEternalWaveRules = true;
        card->eternalRollMultiplier = 3;
        // The setter takes a pointer to the list, so the list is kept alive past the roll. The
        // eternal settings have to be in place before AssignRandomStats, which acts on them.
        card->SetEternalExcludedPrimaryStats(&allButOne);
        card->AssignRandomStats();
        EXPECT_EQ(card->lastEternalRolledPrimaryStat, StatType::AttackDamagePercent);
        // A normal Rare card would carry three lines; the eternal rules bring it down to one.
        EXPECT_EQ(BowStats(*card->boundItem).size(), 1u);
        const auto [min, max] = StatRollConfig::GetRange(StatType::AttackDamagePercent, 30);
        // The lowest possible roll is the Rare floor, a tenth of the way up the range, times the
        // multiplier 3. The 0.01 leaves room for rounding the stored value.
        EXPECT_GE(card->boundItem->attackDamagePercent, 3 * (min + 0.1f * (max - min)) - 0.01f) << "multiplied";
        EXPECT_EQ(card->soulPower, BigDouble(0.0));
        EXPECT_EQ(card->boundItem->soulPower, BigDouble(0.0));
    }
    // Everything excluded: the whole pool again.
    std::vector<StatType> all = allButOne;
    all.push_back(StatType::AttackDamagePercent);
    Card* card = MakeCard(CardType::Bow, Rarity::Rare);
    card->useEternalWaveRules = true;
    card->SetEternalExcludedPrimaryStats(&all);
    card->AssignRandomStats();
    // Excluding the whole pool must not leave the card empty. Which stat comes out is left open,
    // as no source is set for this card.
    EXPECT_NE(card->lastEternalRolledPrimaryStat, StatType::None);
    EXPECT_EQ(BowStats(*card->boundItem).size(), 1u);

    // Legendary eternal cards carry no line; a forced mythic one its effect.
    Card* mythic = MakeCard(CardType::Bow, Rarity::Rare);
    mythic->useEternalWaveRules = true;
    mythic->forceEternalMythicCard = true;
    mythic->forcedEternalMythicEffect = EternalMythicEffect::Gold24Hours;
    mythic->AssignRandomStats();
    EXPECT_TRUE(mythic->boundItem->isMythicEffectCard);
    EXPECT_EQ(mythic->boundItem->rarity, Rarity::Legendary);
    // 24 hours are 24 x 60 = 1440 minutes. The item also turns Legendary although the card was
    // made Rare.
    EXPECT_EQ(mythic->boundItem->mythicGoldMinutes, 1440);
    EXPECT_TRUE(BowStats(*mythic->boundItem).empty());
}

TEST_F(CardRoll, ArtifactsAndCardLevelNumbers) {
    FixedWorldRun run(25);
    Card* card = MakeCard(CardType::Artifact, Rarity::Epic);
    card->AssignRandomStats();
    const Item& item = *card->boundItem;
    EXPECT_TRUE(item.isArtifactCard);
    EXPECT_EQ(item.artifactEffectType, ArtifactEffectType::SoulRefillCurrentSlider);
    EXPECT_FLOAT_EQ(item.artifactEffectValue, 100);
    EXPECT_EQ(card->soulPower, BigDouble(0.0));
    EXPECT_EQ(item.dropWorldClvl, 35);
    // World 0 is the exception to adding 10: it gives 0, not 10.
    EXPECT_EQ(Card::ComputeClvlFromWorldNumber(0), 0);
    EXPECT_EQ(Card::ComputeClvlFromWorldNumber(1), 11);
    EXPECT_EQ(Card::ComputeClvlFromWorldNumber(10), 20);
}

// ---- the view ----

TEST_F(CardRoll, PercentTexts) {
    struct Case {
        float value;
        const char* text;
    };
    // From 1000 on, the number is shortened to thousands with one decimal, and a zero decimal is
    // dropped. Below that, 150 shows no decimals while 12.5 shows two. A negative value is shown
    // as zero, so no minus follows the plus.
    const Case cases[] = {{1234, "+1.2K%"}, {1000, "+1K%"}, {150, "+150%"}, {12.5f, "+12.50%"}, {-3, "+0.00%"}};
    for (const Case& c : cases) EXPECT_EQ(Card::FormatPercent(c.value), c.text) << c.value;
    EXPECT_EQ(Card::ShortenLineLabel("Piercing Arrow DMG"), "Piercing DMG");
}

class CardView : public CardRoll {
protected:
    // The order matters: the copy is made active, then given its item, then shown, because the
    // face is drawn from the bound item. ShowCardImmediately goes straight to the front, so no
    // frames need to pass before a test reads the texts.
    Card* Show(const std::shared_ptr<Item>& item) {
        engine::GameObject* templ = Card::CreateTemplate("SoulCard", nullptr);
        engine::GameObject* copy = engine::Instantiate(templ);
        copy->SetActive(true);
        Card* card = copy->GetComponent<Card>();
        card->SetStatsFromItem(item);
        card->ShowCardImmediately();
        return card;
    }
    static std::vector<std::string> Texts(const Card& card) {
        std::vector<std::string> out;
        for (const StatLineUI* line : card.StatLines()) out.push_back(line->statText->text());
        return out;
    }
};

TEST_F(CardView, ABoundCardShowsFaceUpInItsRarityColoursWithExactLines) {
    // Only the attack of 12 and the crit damage of 1234 are set. The stats left at 0 get no line,
    // so exactly two are expected.
    auto item = std::make_shared<Item>(12, 0, 0, 1234, 0, Rarity::Legendary, BigDouble(40.0), CardType::Bow, 1);
    item->ratingCritDamage = "s++";
    item->dropWorldClvl = 35;
    Card* card = Show(item);
    const engine::Color gold = CardColorConfig::RarityPrimaryColor(Rarity::Legendary);
    EXPECT_EQ(card->cardImage->spriteName, card->frontSprite);
    EXPECT_EQ(card->cardImage->color, gold);
    // Asserted and not just expected, since the next check goes through the material pointer.
    ASSERT_TRUE(card->cardFrontFrameImage->material);
    EXPECT_EQ(card->cardFrontFrameImage->material->GetColor(engine::UiMaterial::GlowColor), gold);
    EXPECT_EQ(card->cardFrontFrameImage->spriteName, card->cardFrontFrameLegendarySprite);
    EXPECT_EQ(card->typeIconImage->color, CardColorConfig::RarityFrontColor(Rarity::Legendary));
    const std::vector<std::string> texts = Texts(*card);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Base ATK"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("12"), std::string::npos);
    EXPECT_NE(texts[1].find("Crit D."), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("+1.2K%"), std::string::npos) << texts[1];
    EXPECT_EQ(card->StatLines()[1]->ratingText->text(), "SS") << "S++ in any case shows as SS";
    EXPECT_EQ(card->cLvlText->text(), "clvl 35");
    EXPECT_NE(card->soulPowerTextTopRight->text().find("40"), std::string::npos);

    // An artifact card never takes the legendary frame or its glow.
    auto artifact = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Legendary, BigDouble(0.0), CardType::Artifact, 1);
    Card* plain = Show(artifact);
    EXPECT_EQ(plain->cardFrontFrameImage->spriteName, plain->cardFrontFrameNormalSprite);
    EXPECT_FALSE(plain->cardFrontFrameImage->material);
    // An artifact's two lines come from its kind; every stat number of this item is 0.
    ASSERT_EQ(Texts(*plain).size(), 2u);
}

TEST_F(CardView, ArmourAndSpellLines) {
    auto armour = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Rare, BigDouble(10.0), CardType::Armor, 1);
    armour->lifeRegenPercent = 0.0005f;
    armour->accuracy = 3;
    std::vector<std::string> texts = Texts(*Show(armour));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("+5.0%"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("Accuracy"), std::string::npos) << "armour shows its accuracy";

    auto spell = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, BigDouble(10.0), CardType::Spell, 1);
    // Both entries name the same spell, so the view must merge them into one line with 1 + 2 = 3
    // charges, not print two lines.
    spell->singleSpellExtraCharges = {{"Meteor", 1}, {"Meteor", 2}};
    texts = Texts(*Show(spell));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("+3 Charges"), std::string::npos) << texts[0];
}

TEST_F(CardView, ASecondFlipNeitherRollsNorTurnsAgain) {
    FixedWorldRun run(5);
    engine::GameObject* copy = engine::Instantiate(Card::CreateTemplate("SoulCard", nullptr));
    copy->SetActive(true);
    Card* card = copy->GetComponent<Card>();
    card->cardRarity = Rarity::Rare;
    card->FlipCard(true);
    // The item exists as soon as FlipCard returns, before the turn has ended. Holding it here
    // keeps it alive, so the later pointer comparison can't be fooled by a new item at the same
    // address.
    const std::shared_ptr<Item> first = card->boundItem;
    const int attack = first->attack;
    card->FlipCard(true);
    // The second flip came while the card was still turning. These frames let the turn finish,
    // after which the width is back at full scale and the three Rare lines are out.
    Frames(40);
    EXPECT_TRUE(card->hasFlipped);
    EXPECT_FALSE(card->isFlipping);
    EXPECT_EQ(card->boundItem, first);
    EXPECT_EQ(card->boundItem->attack, attack);
    EXPECT_FLOAT_EQ(card->transform().localScale().x, 1);
    EXPECT_EQ(card->SpawnedStatLineCount(), 3);
    card->FlipCard(true);
    EXPECT_EQ(card->boundItem->attack, attack) << "a flipped card stays as it is";
}

}  // namespace
