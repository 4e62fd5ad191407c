// Another player's build read back: the rebuilt soul cards, their card views, the viewer's
// header, scales and slot rows.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "cards/Card.h"
#include "cards/Item.h"
#include "cards/StatRollConfig.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "leaderboards/LeaderboardUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardCardRebuild.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardPanelBuilder.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "support/EngineFixture.h"

namespace {

using Entry = LeaderboardBossCardMetadataEntry;
using Meta = LeaderboardBossCardMetadata;
using R = LeaderboardCardRebuild;
using V = LeaderboardBuildViewer;

std::shared_ptr<Item> Rebuild(const Entry& e) { return R::CreateItemFromLeaderboardCard(&e); }

TEST(BuildRebuild, ACompactLegendaryBowKeepsItsNameAndIsGradedAtItsDropWorld) {
    // The checks below show how the fields come back: 0 as a bow, L as Legendary, 3 as the card
    // level, 42 as the drop world, 0:1500 as soul power and 1:120 as attack. The text holds no
    // name, so the expected one is put together from rarity and type.
    const auto cards = LeaderboardMetadataCodec::ParseLeaderboardBossCards(std::string_view("c2:0,L,3,455,42,0:1500|1:120"));
    ASSERT_EQ(cards.size(), 1u);
    const auto item = Rebuild(cards[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Legendary Bow");
    EXPECT_EQ(item->rarity, Rarity::Legendary);
    EXPECT_EQ(item->cardType, CardType::Bow);
    EXPECT_EQ(item->cLvl, 3);
    EXPECT_EQ(item->attack, 120);
    EXPECT_EQ(item->soulPower.ToDouble(), 1500);
    // The expected grade comes from the same roll table, so a change of its ranges does not break
    // the test. Two blank grades would also be equal, which the next check rules out.
    EXPECT_EQ(item->ratingAttack, StatRollConfig::Grade(120, StatType::Attack, 42));
    EXPECT_FALSE(item->ratingAttack.empty());
    EXPECT_TRUE(item->ratingCritChance.empty()) << "no value, no grade";
    EXPECT_TRUE(R::HasRenderableLeaderboardCardSnapshot(cards[0]));

    Entry noWorld = cards[0];
    noWorld.dropWorldClvl = 0;
    EXPECT_EQ(Rebuild(noWorld)->ratingAttack, StatRollConfig::Grade(120, StatType::Attack, 1)) << "world at least 1";
    Entry graded = cards[0];
    graded.ratingAttack = "B";
    EXPECT_EQ(Rebuild(graded)->ratingAttack, "B") << "a stored grade wins";
    EXPECT_EQ(R::CreateItemFromLeaderboardCard(nullptr), nullptr);
}

TEST(BuildRebuild, EachKindOfEntryRebuildsAsTheGameKeepsIt) {
    struct Case {
        const char* what;
        std::function<void(Entry&)> entry;
        std::function<void(const Item&)> check;
    };
    const Case cases[] = {
        {"a 'Card' marked artifact", [](Entry& e) { e.type = "Card"; e.isArtifactCard = true; },
         [](const Item& c) {
             // The flag decides, since the type says only "Card". The entry names no effect
             // either, so the item gets a stack of one and the default effect of 100 on
             // SoulRefillCurrentSlider.
             EXPECT_EQ(c.cardType, CardType::Artifact);
             EXPECT_TRUE(c.isArtifactCard);
             EXPECT_EQ(c.stackCount, 1);
             EXPECT_FLOAT_EQ(c.artifactEffectValue, 100);
             EXPECT_EQ(c.artifactEffectType, ArtifactEffectType::SoulRefillCurrentSlider);
         }},
        {"global spell damage only", [](Entry& e) { e.type = "Spell"; e.spellDamageGlobal = 12; },
         [](const Item& c) {
             // A total without parts is taken as the primary part: 12 gives primary 12 and total
             // 12.
             EXPECT_FLOAT_EQ(c.spellDamageGlobalPrimary, 12);
             EXPECT_FLOAT_EQ(c.spellDamageGlobal, 12);
         }},
        {"primary and secondary only", [](Entry& e) { e.type = "spell"; e.spellDamageGlobalPrimary = 5; e.spellDamageGlobalSecondary = 3; },
         [](const Item& c) {
             // The other way round, a missing total is summed from the parts, 5 + 3 = 8. The type
             // is matched in lower case too.
             EXPECT_EQ(c.cardType, CardType::Spell);
             EXPECT_FLOAT_EQ(c.spellDamageGlobal, 8);
         }},
        {"affixes", [](Entry& e) {
             e.type = "Bow";
             // Three prefixes that name no affix: an unknown word, None by name and None by
             // number. A grade such as "A" does not save an entry from being dropped.
             e.legendaryAffixes = std::vector<LeaderboardLegendaryAffixMetadata>{{"Bogus", 3, "A"}, {"None", 1, ""}, {"0", 1, ""}};
         },
         [](const Item& c) { EXPECT_TRUE(c.legendaryAffixes.empty()) << "unknown prefixes are dropped"; }},
        {"an unknown type and rarity", [](Entry& e) { e.type = "Sword"; e.rarity = "Shiny"; e.name = "  "; },
         [](const Item& c) {
             // Words that match nothing fall back to None and Common instead of failing the
             // rebuild. A name of blanks counts as missing, and with no type to name the card,
             // "Soul Card" follows the rarity.
             EXPECT_EQ(c.cardType, CardType::None);
             EXPECT_EQ(c.rarity, Rarity::Common);
             EXPECT_EQ(c.name, "Common Soul Card");
             EXPECT_EQ(c.cLvl, 1);
         }},
        {"extra charges from the single form", [](Entry& e) {
             e.type = "Spell";
             e.singleSpellExtraChargeName = "Meteor";
             e.singleSpellExtraChargeCount = 2;
         },
         [](const Item& c) {
             ASSERT_EQ(c.singleSpellExtraCharges.size(), 1u);
             EXPECT_TRUE(c.singleSpellExtraCharge);
             EXPECT_EQ(c.singleSpellExtraChargeName, "Meteor");
             EXPECT_EQ(c.singleSpellExtraChargeCount, 2);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Entry e;
        k.entry(e);
        const auto item = Rebuild(e);
        ASSERT_NE(item, nullptr);
        k.check(*item);
    }
}

TEST(BuildRebuild, AffixWithABlankGradeGetsSS) {
    Entry e;
    e.type = "Bow";
    e.legendaryAffixes = std::vector<LeaderboardLegendaryAffixMetadata>{{"Bogus", 1, ""}};
    // Any known prefix: the first after None in the game's list.
    const auto known = LeaderboardMetadataCodec::CreateAppliedLegendaryAffixes(&e);
    EXPECT_TRUE(known.empty());
    // A prefix may also be given as its number. Nothing else in the entry changes, so the list
    // growing from none to one is due to the prefix.
    e.legendaryAffixes->front().prefix = "1";
    const auto item = Rebuild(e);
    ASSERT_EQ(item->legendaryAffixes.size(), 1u);
    EXPECT_EQ(item->legendaryAffixes[0].rating, "SS");
}

TEST(BuildRebuild, WhatCountsAsAStatSnapshotAndAsSomethingToDraw) {
    struct Case {
        const char* what;
        std::function<void(Entry&)> entry;
        // A snapshot means a stat was recorded, renderable that there is something to show. Flat
        // HP "0" is recorded but shows nothing; "1.5e3" is both, which also proves that exponents
        // are read. A spell damage of 4 without a spell name is recorded yet cannot be drawn.
        // Rarity, level and soul power count for neither.
        bool snapshot, renderable;
    };
    const Case cases[] = {
        {"rarity, level and soul power only", [](Entry& e) { e.type = "Bow"; e.rarity = "Epic"; e.level = 4; e.soulPower = "900"; }, false, false},
        {"an armour whose only stat is flat HP \"0\"", [](Entry& e) { e.type = "Armor"; e.flatHP = "0"; }, true, false},
        {"an armour with flat HP", [](Entry& e) { e.type = "Armor"; e.flatHP = "1.5e3"; }, true, true},
        {"an artifact", [](Entry& e) { e.type = "Artifact"; }, true, true},
        {"a bow with accuracy only", [](Entry& e) { e.type = "Bow"; e.accuracy = 1; }, true, true},
        {"a spell with a single-spell damage but no name", [](Entry& e) { e.type = "Spell"; e.singleSpellDamageValue = 4; }, true, false},
        {"a spell unlock", [](Entry& e) { e.type = "Spell"; e.spellUnlockName = "Meteor"; }, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Entry e;
        k.entry(e);
        EXPECT_EQ(R::HasLeaderboardCardStatSnapshot(&e), k.snapshot);
        EXPECT_EQ(R::HasRenderableLeaderboardCardSnapshot(e), k.renderable);
        EXPECT_EQ(LeaderboardMetadataCodec::IsRenderableBossCardEntry(e), k.renderable) << "the snapshot and the button agree";
    }
}

// The engine fixture is needed because views and viewers are components on game objects; the tests
// above work on data alone.
class BuildCardView : public vtest::EngineTest {
protected:
    std::shared_ptr<Item> Bow() {
        Entry e;
        e.type = "Bow";
        e.rarity = "Rare";
        // The view test looks for this exact 77 to show that binding the card left its stats as
        // they were.
        e.attack = 77;
        e.soulPower = "250";
        return Rebuild(e);
    }
};

TEST_F(BuildCardView, ATemplateWhoseFaceIsTurnedIsShownFaceUpWithoutAReroll) {
    engine::GameObject* parent = engine::UiFactory::CreateNode("Holder", nullptr)->gameObject();
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned" : "facing");
        engine::GameObject* templ = Card::CreateTemplate("Preview", nullptr);
        Card* t = templ->GetComponent<Card>();
        // A half turn about y shows the card's back. The view must bring the angle to 0 and mark
        // the card as flipped; a card already facing keeps hasFlipped false.
        if (turned) t->cardImage->transform().SetLocalEulerAngles({0, 180, 0});
        const auto item = Bow();
        engine::GameObject* made = R::CreateLeaderboardCardView(item, &parent->transform(), templ, 0.5f);
        ASSERT_NE(made, nullptr);
        Card* view = made->GetComponent<Card>();
        EXPECT_EQ(view->boundItem, item);
        EXPECT_EQ(view->hasFlipped, turned) << "only a turned face is revealed";
        EXPECT_FLOAT_EQ(view->cardImage->transform().localEulerAngles().y, 0);
        EXPECT_EQ(view->attack, 77) << "no reroll";
        EXPECT_GE(view->SpawnedStatLineCount(), 1);
        EXPECT_FLOAT_EQ(made->transform().localScale().x, 0.5f);
        EXPECT_NE(view->soulPowerTextTopRight->text().find("250"), std::string::npos);
        // The view's direct parent is a wrapper, not the holder passed in, while the scale of 0.5
        // goes on the view itself.
        EXPECT_EQ(made->transform().parent()->gameObject()->name(), "PreviewRuntimeWrapper");
    }
    EXPECT_EQ(R::CreateLeaderboardCardView(Bow(), &parent->transform(), nullptr, 1), nullptr) << "no template, no view";
}

TEST(BuildViewerTexts, SubtitleByBoardAndWorld) {
    auto meta = [](int world, const char* slot, const char* window) {
        Meta m;
        m.cardMetaVersion = 1;
        m.bossWorldNumber = world;
        m.saveSlot = slot;
        m.windowId = window;
        return std::optional<Meta>(m);
    };
    // Ranks below 1 are raised to 1, here from 0 and in the next line from -4.
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(0, std::nullopt), "Rank #1");
    // Boss worlds run on in tens: 25 gives world (25 - 1) / 10 + 1 = 3 and stage (25 - 1) % 10 + 1
    // = 5. Taking one off first keeps 10 at 1-10 and moves 11 to 2-1. A world of 0 adds nothing
    // after the rank.
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(-4, meta(25, "Normal", "")), "Rank #1 - Boss World 3-5");
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(7, meta(0, "Normal", "")), "Rank #7");
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(7, meta(1, "", "")), "Rank #7 - Boss World 1-1");
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(7, meta(10, "", "")), "Rank #7 - Boss World 1-10");
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(7, meta(11, "", "")), "Rank #7 - Boss World 2-1");
    // On an eternal board the number is shown as a plain wave, not split into world and stage.
    // Either sign is enough: the save slot, here in lower case, or a window id even when the slot
    // says Normal.
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(3, meta(25, "eternal", "")), "Rank #3 - Wave 25");
    EXPECT_EQ(V::BuildLeaderboardCardPanelSubtitle(3, meta(25, "Normal", "20261226-SAT")), "Rank #3 - Wave 25");
}

TEST_F(BuildCardView, ThumbnailScaleFollowsTheRootAndTheCardCount) {
    V& viewer = *engine::GameObject::Create("Viewer")->AddComponent<V>();
    EXPECT_NEAR(viewer.ResolveLeaderboardDetailCardScale(3, 500), 0.545f, 0.001f);
    EXPECT_FLOAT_EQ(viewer.ResolveLeaderboardDetailCardScale(3, 552), 0.62f);
    EXPECT_FLOAT_EQ(viewer.ResolveLeaderboardDetailCardScale(3, 0), 0.62f) << "no root: the panel width alone";
    EXPECT_LT(viewer.ResolveLeaderboardDetailCardScale(4, 500), viewer.ResolveLeaderboardDetailCardScale(3, 500));
    // The floor is a width, not a scale: 86 over the card's own width of 229.8212 gives about
    // 0.374.
    EXPECT_NEAR(viewer.ResolveLeaderboardDetailCardScale(3, 10), 86 / 229.8212f, 0.001f) << "never below 86 wide";
}

TEST(BuildViewerSlots, CountsAndLocksFromTheBuild) {
    using Orbs = std::vector<LeaderboardLegendaryOrbMetadata>;
    using Pets = std::vector<LeaderboardEquippedPetMetadata>;
    // Slots count from 0, so an orb in slot 2 needs three slots and outweighs the recorded count
    // of 2.
    Meta orbs;
    orbs.orbSlotCount = 2;
    orbs.legendaryOrbs = Orbs{{2, "Bogus", 1}};
    EXPECT_EQ(V::ResolveLeaderboardOrbSlotCount(&orbs), 3) << "a count grows to its highest orb";
    Meta pets;
    // No count is recorded here, so the pet in slot 1 gives 1 + 1 = 2. Slot 0 holds nothing and is
    // open all the same.
    pets.equippedPets = Pets{{1, "Fox", 0, 1, 0, ""}};
    EXPECT_EQ(V::ResolveLeaderboardPetSlotCount(&pets), 2);
    EXPECT_TRUE(V::IsLeaderboardPetSlotUnlocked(&pets, 0));
    EXPECT_TRUE(V::IsLeaderboardPetSlotUnlocked(&pets, 1));
    // Orbs differ from pets when no count is recorded: one orb in slot 0 still gives three slots,
    // not 0 + 1 = 1.
    Meta oneOrb;
    oneOrb.legendaryOrbs = Orbs{{0, "Bogus", 1}};
    EXPECT_EQ(V::ResolveLeaderboardOrbSlotCount(&oneOrb), 3);
    // Nothing recorded: the viewing player's own game (no managers here: the caps).
    EXPECT_EQ(V::ResolveLeaderboardOrbSlotCount(nullptr), 3);
    EXPECT_EQ(V::ResolveLeaderboardPetSlotCount(nullptr), 3);
    EXPECT_EQ(V::ResolveLeaderboardSpellSlotCount(nullptr), 6);

    Meta spells;
    spells.spellSlotCount = 6;
    // 15 is 1111 in binary, one bit a slot from slot 0 up, so slots 0 to 3 are open while 4 and 5
    // stay locked although the count is 6.
    spells.spellSlotUnlockMask = 15;
    Meta eternal;
    eternal.saveSlot = "Eternal";
    Meta standard;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(V::IsLeaderboardSpellSlotUnlocked(&spells, i), i < 4);
        EXPECT_EQ(V::IsLeaderboardSpellSlotUnlocked(&eternal, i), i < 4) << "the eternal wave plays four";
        EXPECT_TRUE(V::IsLeaderboardSpellSlotUnlocked(&standard, i));
    }
    Meta masked;
    masked.orbSlotUnlockMask = 0b001;
    EXPECT_TRUE(V::IsLeaderboardOrbSlotUnlocked(&masked, 0));
    EXPECT_FALSE(V::IsLeaderboardOrbSlotUnlocked(&masked, 1));
    masked.legendaryOrbs = Orbs{{1, "Bogus", 1}};
    EXPECT_TRUE(V::IsLeaderboardOrbSlotUnlocked(&masked, 1)) << "a filled slot is open";
}

TEST(BuildViewerSlots, SlotTexts) {
    // Values out of range are tidied for display: the blanks around the name go, level 0 reads as
    // a question mark, no stars read as one, and a bond of -3 reads as 0.
    LeaderboardEquippedPetMetadata pet{1, "  Fox ", 0, 0, -3, "Rare"};
    EXPECT_EQ(V::BuildLeaderboardPetMetaText(pet), "Lv ?  1*");
    EXPECT_EQ(V::BuildLeaderboardPetTooltip(&pet), "Fox\nLv ?  1*\nBond Level: 0");
    LeaderboardEquippedSpellMetadata spell{0, "Meteor", -1, 4, "Epic"};
    EXPECT_EQ(V::BuildLeaderboardSpellTooltip(&spell), "Meteor\nLv 4");
    EXPECT_EQ(V::BuildLeaderboardSpellTooltip(nullptr), "");
    // Affix values keep one decimal, 12.34 as 12.3, and a whole number shows none, as 7 does
    // below. An unknown prefix is shown by its own text.
    LeaderboardLegendaryOrbMetadata orb{0, "Bogus", 12.34f};
    EXPECT_EQ(V::BuildLeaderboardOrbTooltip(&orb), "Bogus\nBogus +12.3");
    EXPECT_EQ(V::FormatLeaderboardLegendaryPrefixStatLine("Bogus", 7), "Bogus +7");
    EXPECT_EQ(V::GetLeaderboardLegendaryPrefixDisplayName("  "), "Legendary Affix");
    EXPECT_EQ(V::BuildLeaderboardEmptySlotTooltip(true), "Not occupied");
    EXPECT_EQ(V::BuildLeaderboardEmptySlotTooltip(false), "Not unlocked");
    EXPECT_EQ(V::GetLeaderboardRarityColor("legendary"), (engine::Color{1, 0.62f, 0.18f, 1}));
    EXPECT_EQ(V::GetLeaderboardRarityColor(""), (engine::Color{0.64f, 0.66f, 0.68f, 1}));
}


// The viewer opened for one row, without card templates: what each preview slot holds.
class BuildViewerPanel : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::Instantiate(leaderboardpanel::RowTemplate(), &canvas->transform())->GetComponent<LeaderboardRowUI>();
        viewer = engine::GameObject::Create("Viewer")->AddComponent<V>();
    }
    // One line a child of the cards row: its name, "=" and the text it shows.
    std::vector<std::string> Cards() const {
        std::vector<std::string> out;
        engine::Transform& cards = viewer->cardsRow()->transform();
        for (int i = 0; i < cards.childCount(); ++i) {
            engine::Transform* child = cards.GetChild(i);
            // The text sits in one of two places, directly under the child or inside its card
            // holder. A child with neither reads as "?", so the comparison fails with its name
            // instead of crashing on null.
            engine::Transform* text = child->Find("Text");
            if (!text) text = child->Find("CardHolder/Placeholder");
            out.push_back(child->gameObject()->name() + "=" +
                          (text ? text->gameObject()->GetComponent<engine::Label>()->plainText() : std::string("?")));
        }
        return out;
    }
    LeaderboardRowUI* row = nullptr;
    V* viewer = nullptr;
};

TEST_F(BuildViewerPanel, EachSlotSaysWhatTheMetadataHoldsAndNamesShowAsTyped) {
    // The name is itself a sprite tag. It has to appear letter for letter, not turn into a
    // picture.
    const std::string bow = R"({"type":"Bow","name":"<sprite name=\"SoulPowerIcon\">","rarity":"Epic","level":3,"attack":5})";
    const std::string relic = R"({"type":"Artifact","name":"Relic","rarity":"Epic","level":1,"attack":5,"isArtifactCard":true})";
    const std::vector<std::string> none = {"InfoRow=No card data saved for this score yet."};
    // Metadata without cmv is treated like none, even with bw present. Once there is a version,
    // the bow, armour and spell slots are listed filled or not, and the artifact slot joins them
    // in the case that has an artifact.
    const struct {
        const char* what;
        std::string metadata;
        std::vector<std::string> cards;
    } cases[] = {
        {"no metadata", "", none},
        {"no version", R"({"bw":25})", none},
        {"a version but no build", R"({"cmv":1,"bw":25})",
         {"BowPreviewSlot=No majority card", "ArmorPreviewSlot=No majority card", "SpellPreviewSlot=No majority card"}},
        {"a bow and an artifact", R"({"cmv":1,"bw":25,"bc":[)" + bow + "," + relic + "]}",
         {"BowPreviewSlot=<sprite name=\"SoulPowerIcon\">", "ArmorPreviewSlot=No majority card",
          "SpellPreviewSlot=No majority card", "ArtifactPreviewSlot=Relic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One viewer is opened again for each case, so comparing the full list of children also
        // shows that the earlier content was cleared.
        viewer->ShowLeaderboardCardDetailPanel(row, "Ann", 4, c.metadata);
        ASSERT_TRUE(viewer->IsOpen());
        EXPECT_EQ(Cards(), c.cards);
        if (c.cards == none) {
            EXPECT_EQ(viewer->orbsRow()->transform().childCount(), 0) << "and no slot rows";
        }
    }
}

}  // namespace
