/*
 * Drives the soul armory screen through its public methods and checks the results in the
 * inventory, the grid, the buttons, the stat ledger and the text stored in the prefs. The fixture
 * builds a fresh armory for each test, and the derived fixtures add a hold button, a loadout
 * linker or a filter row on top of it. Tests usually fill the inventory, act as a player would
 * (click a cell, preview, press a button, answer a dialog), then read back state. Time moves only
 * through stepped frames or a substituted wall clock, so waits are counted in sixtieths of a
 * second. The restart tests build a second armory over the same prefs, which leaves the save as
 * its source of cards.
 */
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/Card.h"
#include "cards/CardSaveKeys.h"
#include "cards/HoldToLvlUpButton.h"
#include "cards/LoadoutLinker.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "app/ui/ConfirmationPanel.h"
#include "src/cards/DialogMaker.h"
#include "combat/archer/Archer.h"
#include "economy/GoldManager.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/Time.h"
#include "engine/ui/EventHandlers.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"
#include "spells/SpellManagerBody.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using MyGame::PPAdapter;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

// The armory with a four-column grid, a detail view and its buttons.
class SoulArmoryScreen : public vtest::EngineTest {
protected:
    // The order matters: the old pref store is dropped first so no save leaks in from an earlier
    // test, the subsystems start next, and the slot is chosen before Make(), because activating
    // the armory already loads what the slot has saved.
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        m = Make();
    }
    // The clock source goes first. Tests install lambdas that capture their own local variables,
    // and those are gone by now, so nothing in the rest of the teardown may ask such a source for
    // the time. The pref store is dropped last, after the objects had their chance to use it.
    void TearDown() override {
        engine::WallClock::ResetSource();
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Builds the least screen the tests need and returns the armory on it. Optional parts such as
    // the cost label, the compare view, the confirmation panel and the upgrade button are left
    // out, and the tests that need them attach them later. It is static and reads no fixture
    // state, so the restart tests can call it again for a second armory.
    static SoulArmoryManagerBody* Make() {
        using engine::UiFactory;
        auto* canvas = UiFactory::CreateCanvas("Canvas");
        engine::RectTransform* content = UiFactory::CreateNode("Content", &canvas->transform());
        content->sizeDelta = {600, 800};
        auto* grid = content->gameObject()->AddComponent<engine::GridLayoutGroup>();
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 4;
        grid->cellSize = {120, 160};
        grid->spacing = {12, 48};
        // Only the top padding changes, to 40; the other three sides are read back and kept. The
        // 40 here, with the cell height of 160 and the vertical spacing of 48, is what the header
        // position test computes from.
        grid->padding = {grid->padding.left, grid->padding.right, 40, grid->padding.bottom};
        auto* go = engine::GameObject::Create("SoulArmoryManager");
        // The object stays inactive while its references are set, so that the armory's start-up,
        // which runs on activation, finds the grid, templates and buttons in place.
        go->SetActive(false);
        auto* armory = go->AddComponent<SoulArmoryManagerBody>();
        armory->Grid().SetContent(content);
        armory->Grid().SetCellTemplate(InventoryCardUI::CreateTemplate("Cell"));
        // A name in front of :: is looked up among types and namespaces only, so this is the card
        // class even though the fixture has a helper function with the same name.
        armory->Templates().SetCard(Card::CreateTemplate("SoulCard", nullptr));
        SoulArmoryTuning tuning = armory->Tuning();
        // With this setting on, rebuilds wait until the panel is opened. The tests call for
        // rebuilds without opening anything, so it is off here; the one test about waiting turns
        // it on again.
        tuning.disableInventoryCardsWhenPanelInactive = false;
        armory->SetTuning(tuning);
        engine::GameObject* cardView = UiFactory::CreateNode("CardView", &canvas->transform())->gameObject();
        armory->Detail().SetView(cardView, UiFactory::CreateNode("Preview", &cardView->transform()));
        // The name doubles as the button's text. Label checks depend on that: the extract-all
        // button reads "ExtractAll", without a space, until the armory writes another label.
        auto button = [&](const char* name) { return UiFactory::CreateButton(name, &canvas->transform(), name); };
        armory->Buttons().SetEquip(button("Equip"));
        armory->Buttons().SetUnequip(button("Unequip"));
        armory->Buttons().SetExtract(button("Extract"));
        armory->Buttons().SetExtractAll(button("ExtractAll"));
        armory->Buttons().SetClosePreview(button("Close"));
        go->SetActive(true);
        return armory;
    }
    // Makes a level 1 card with attack 5 and, unless told otherwise, 40 soul power. Many expected
    // sums rest on that 40. Each call makes a separate item, so two cards with equal values still
    // compare as different.
    static ItemRef Card(Rarity rarity, CardType type = CardType::Bow, double soul = 40) {
        return std::make_shared<Item>(5, 0, 0, 0, 0, rarity, BigDouble(soul), type, 1);
    }
    // Lists the children of the grid's content in sibling order: "cell" for anything with a card
    // cell component, the object's own name for the rest. Spacers and headers are thereby checked
    // together with the cells around them.
    std::vector<std::string> ContentNames() const {
        std::vector<std::string> out;
        engine::Transform& t = m->Grid().Content()->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            engine::GameObject* g = t.GetChild(i)->gameObject();
            out.push_back(g->GetComponent<InventoryCardUI>() ? "cell" : g->name());
        }
        return out;
    }
    SoulArmoryManagerBody* m = nullptr;
};

// Five loadout cards fill one row of four and start a second, so three spacers pad that row and
// the seven loose cards begin on a fresh one. The headers come last among the children, at 5 + 3 +
// 7 = 15 and 16.
TEST_F(SoulArmoryScreen, TheGridListsLoadoutCardsFirstUnderHeaders) {
    for (int i = 0; i < 12; ++i) m->Inventory().Add(Card(Rarity::Rare));
    // Spreads five cards over three loadouts: cards 0 to 2 go to slot 0 of loadouts 0, 1 and 2,
    // cards 3 and 4 to slot 1 of loadouts 0 and 1.
    for (int i = 0; i < 5; ++i) m->Loadouts().SetSlot(static_cast<size_t>(i % 3), static_cast<size_t>(i / 3), m->InventoryItems()[static_cast<size_t>(i)]);
    m->UpdateInventoryDisplay(false);
    std::vector<std::string> expected(5, "cell");
    expected.insert(expected.end(), 3, "InventoryRuntimeSpacer");
    expected.insert(expected.end(), 7, "cell");
    expected.push_back("InventoryRuntimeHeader");
    expected.push_back("InventoryRuntimeHeader");
    EXPECT_EQ(ContentNames(), expected);
    engine::Transform& t = m->Grid().Content()->transform();
    auto header = [&](int i) { return t.GetChild(i)->gameObject()->GetComponent<engine::Label>(); };
    EXPECT_EQ(header(15)->text(), "Loadout Cards (5)");
    EXPECT_EQ(header(16)->text(), "Inventory");
    // Row 2: below the top padding and two rows of cells, lifted by the header's own room.
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(header(16)->gameObject())->anchoredPosition.y, -40 - 208 * 2 + 38);

    // The eternal slot lists no loadout cards and no headers.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    m->UpdateInventoryDisplay(false);
    EXPECT_EQ(ContentNames(), std::vector<std::string>(7, "cell"));
}

// Each neighbouring pair in the expected list settles one rule. A Common of the active loadout
// beats a Legendary of another loadout, which beats a loose Legendary; the bows come before the
// artifact although it is Legendary; and the two Epics with equal soul power keep the order they
// had in the inventory.
TEST_F(SoulArmoryScreen, TheSortRanksUsageThenKindRaritySoulPowerAndOrder) {
    const ItemRef activeCommon = Card(Rarity::Common), otherLegendary = Card(Rarity::Legendary),
                  looseLegendary = Card(Rarity::Legendary), epicA = Card(Rarity::Epic, CardType::Bow, 9),
                  epicB = Card(Rarity::Epic, CardType::Bow, 9), artifact = Card(Rarity::Legendary, CardType::Artifact, 0);
    m->Inventory().Assign({artifact, epicA, looseLegendary, epicB, otherLegendary, activeCommon});
    m->Loadouts().SetSlot(0, 0, activeCommon);  // the active loadout
    m->Loadouts().SetWorn(0, activeCommon);
    m->Loadouts().SetSlot(2, 1, otherLegendary);
    m->SortInventoryItems();
    EXPECT_EQ(m->InventoryItems(),
              (std::vector<ItemRef>{activeCommon, otherLegendary, looseLegendary, epicA, epicB, artifact}));
}

// A rebuild asked for while the cells are switched off is remembered rather than lost: the grid
// stays empty with the refresh pending, and switching the cells on again carries it out without
// another call to UpdateInventoryDisplay.
TEST_F(SoulArmoryScreen, ARebuildWaitsWhileTheScreenIsClosed) {
    SoulArmoryTuning tuning = m->Tuning();
    tuning.disableInventoryCardsWhenPanelInactive = true;
    m->SetTuning(tuning);
    m->SetInventoryCardsRuntimeActive(false, false);
    m->Inventory().Add(Card(Rarity::Rare));
    m->UpdateInventoryDisplay(false);
    EXPECT_TRUE(ContentNames().empty());
    EXPECT_TRUE(m->Grid().RefreshPending());
    m->SetInventoryCardsRuntimeActive(true, true);
    EXPECT_EQ(ContentNames().size(), 1u);
}

// Follows one swap from click to save. The old card's share has to leave the ledger before or as
// the new one's enters, and the loadout list, the equipped list and the stored text must agree
// afterwards.
TEST_F(SoulArmoryScreen, EquippingIntoAFullSlotSwapsTheStatsAndSaves) {
    engine::GameObject::Create("Archer")->AddComponent<Archer>();
    // The fifth number is a damage bonus in percent: 10 shows up in the ledger as a factor of 1.1,
    // and 20 as 1.2.
    const ItemRef old = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Rare, BigDouble(9.0), CardType::Bow, 1);
    const ItemRef fresh = std::make_shared<Item>(0, 0, 0, 0, 20, Rarity::Epic, BigDouble(9.0), CardType::Bow, 1);
    m->Inventory().Assign({old, fresh});
    // Works in loadout 1 rather than the default 0, so a swap written to the wrong loadout would
    // show in Saved()[1] and in the stored text.
    m->SwitchCardLoadout(1);
    m->EquipCard(old, 0);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.1f);

    // Equipping was done directly on the manager, so the grid is rebuilt here to have a cell for
    // the new card that can be clicked.
    m->UpdateInventoryDisplay(false);
    InventoryCardUI* cell = nullptr;
    for (InventoryCardUI* c : m->Grid().Cells())
        if (c->itemData == fresh) cell = c;
    ASSERT_NE(cell, nullptr);
    m->HandleCardClick(cell);
    EXPECT_TRUE(m->IsCardViewVisible());
    EXPECT_TRUE(m->Buttons().Equip()->gameObject()->activeSelf());
    EXPECT_FALSE(m->Buttons().Unequip()->gameObject()->activeSelf());
    m->OnEquipButtonClicked();
    EXPECT_EQ(m->Loadouts().Saved()[1][0], fresh);
    EXPECT_EQ(m->GetEquippedItems()[0], fresh);
    // Exactly 1.2 means the old 1.1 is gone; had both cards stayed in, the factor would be larger.
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.2f) << "the old card's stats came out";
    EXPECT_FALSE(m->IsCardViewVisible());
    // The loadouts are stored as item ids, not as whole cards, so the check compares the id in
    // slot 0 of loadout 1.
    const auto saved = engine::json::FromText<AllCardLoadoutsWrapper>(PPAdapter::GetString("allCardLoadouts"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value->allLoadouts[1].equippedCardIds[0], fresh->itemId);

    // The equipped card's preview offers unequip only; unequipping takes its stats out.
    m->PreviewItem(fresh, true);
    EXPECT_FALSE(m->Buttons().Equip()->gameObject()->activeSelf());
    EXPECT_TRUE(m->Buttons().Unequip()->gameObject()->activeSelf());
    EXPECT_FALSE(m->Buttons().Extract()->gameObject()->activeSelf());
    m->OnUnequipButtonClicked();
    EXPECT_EQ(m->GetEquippedItems()[0], nullptr);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.0f);
}

// The extraction bonus is 0.25, so a level 1 card with 40 pays 40 * 1.25 = 50. The card raised to
// level 2 has 40 + 20 = 60 and pays just that. Together they give 110, while the locked card and
// the one in a loadout that isn't active stay.
TEST_F(SoulArmoryScreen, ExtractionPaysSoulPowerAndKeepsLockedAndLoadoutCards) {
    engine::GameObject::Create("Prestige")->AddComponent<PrestigeManager>();
    engine::GameObject::Create("EternalStats")->AddComponent<EternalStatsManager>()->SetStatValue("eternal_soul_power_income",
                                                                                                   0.25f);
    const ItemRef plain = Card(Rarity::Rare, CardType::Bow, 40), levelled = Card(Rarity::Rare, CardType::Bow, 40),
                  locked = Card(Rarity::Rare), inLoadout = Card(Rarity::Rare);
    levelled->Upgrade(BigDouble(20.0));  // soul power 60, level 2
    locked->isLocked = true;
    m->Inventory().Assign({plain, levelled, locked, inLoadout});
    // Loadout 2 is not the current one: being in any loadout is enough to keep a card out of
    // extract-all.
    m->Loadouts().SetSlot(2, 0, inLoadout);
    EXPECT_EQ(m->GetFinalSoulPowerFromExtraction(plain), BigDouble(50.0));
    EXPECT_EQ(m->GetFinalSoulPowerFromExtraction(levelled), BigDouble(60.0)) << "levelled cards pay unmultiplied";
    EXPECT_EQ(m->ExtractableCards(), (std::vector<ItemRef>{plain, levelled}));
    m->ExtractAllCards();
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(110.0));
    EXPECT_EQ(m->InventoryItems(), (std::vector<ItemRef>{inLoadout, locked})) << "the grid sorts loadout cards first";
    ASSERT_EQ(m->DeletedCards().Entries().size(), 2u);
    // The history keeps the amount that was paid, 50, and not the card's own 40, because a restore
    // has to take back the same sum.
    EXPECT_EQ(m->DeletedCards().Entries()[0].soulPowerRefund, "50");
    EXPECT_FALSE(m->DeletedCards().Dirty()) << "saved once at the end";
    // Looks for the card's id in the stored text, which shows that the history reached the prefs
    // and did not merely lose its dirty mark.
    EXPECT_NE(PPAdapter::GetString("SoulArmoryDeletedCards").find(plain->itemId), std::string::npos);
}

// Deleted cards stay restorable for 48 hours. The first half checks the label for the time left,
// the second half restores a card after a restart and checks what that costs.
TEST_F(SoulArmoryScreen, TheHistoryCountsDownItsWindowAndARestorePaysBack) {
    auto now = engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, engine::DateTimeKind::Utc).value();
    // Captures now by reference, so the armory reads the same frozen moment on each call and no
    // real time passes between recording an entry and reading its label.
    engine::WallClock::SetSource([&now] { return now; });
    struct Case {
        double minutesAgo;
        const char* label;
    };
    // Ages are in minutes, out of 48 * 60 = 2880. An age of 2850 leaves 30 minutes and 10 leaves
    // 47 h 50 min, shown as "1d 23h". The third leaves one hour and one second, which is rounded
    // up to "2h", and the last leaves 59 seconds, too little for a whole minute.
    const Case cases[] = {{47 * 60 + 30, "30m left"},
                          {10, "1d 23h left"},
                          {48 * 60 - 60 - 1.0 / 60, "2h left"},
                          {48 * 60 - 59.0 / 60, "<1m left"}};
    m->Grid().SetShowingDeleted(true);
    for (const Case& c : cases) {
        const ItemRef card = Card(Rarity::Rare);
        // Ticks count ten million to the second, so minutes are multiplied by 60 and by 1e7 before
        // they are taken off the current moment.
        const auto then = engine::DateTime(now.Ticks() - static_cast<int64_t>(c.minutesAgo * 60 * 1e7),
                                           engine::DateTimeKind::Utc);
        // The entry takes its time from the wall clock, so the clock is set back while the card is
        // recorded and returned to now before the label is read. Without the second switch the
        // card would look freshly deleted.
        engine::WallClock::SetSource([then] { return then; });
        m->RecordDeletedCard(card, BigDouble(30.0), BigDouble(0.0), false, false);
        engine::WallClock::SetSource([&now] { return now; });
        EXPECT_EQ(m->GetDeletedCardRemainingTimeLabel(card), c.label) << c.minutesAgo;
    }

    // A restore pays back exactly what the extraction paid, and the history survives a restart.
    m->Grid().SetShowingDeleted(false);
    const ItemRef card = Card(Rarity::Epic);
    m->Inventory().Assign({card});
    m->UpdateSoulPowerText(BigDouble(5.0));
    m->ExtractInventoryCard(card, false);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(45.0));
    // Writes the state out before the restart, since the next armory can only know what the prefs
    // hold.
    m->SaveAllCardLoadouts();
    // Repeats the fixture's start-up in the same order. The clock is pinned again before Make(),
    // so the ages of the loaded entries are measured from the test's now and not from the real
    // date.
    engine::Application::ResetForTests();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    engine::WallClock::SetSource([&now] { return now; });
    m = Make();
    // The four entries from the label table and the Epic extracted after them. Even the oldest is
    // still inside its window at now, with 30 minutes or less to go, so loading drops none.
    EXPECT_EQ(m->DeletedCards().Entries().size(), 5u);
    m->UpdateSoulPowerText(BigDouble(39.0));
    // The reference still points at the item from before the restart, while the history was read
    // back from text, so the entry has to be found by something that survives the save, not by
    // pointer. A refused restore leaves the entry in place, and the next attempt succeeds.
    EXPECT_FALSE(m->RestoreDeletedCard(card)) << "39 is short of 40";
    m->UpdateSoulPowerText(BigDouble(45.0));
    EXPECT_TRUE(m->RestoreDeletedCard(card));
    // 45 - 40 = 5, the total from before the extraction, so extracting and restoring a card gains
    // nothing.
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(5.0));
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    EXPECT_TRUE(m->InventoryItems()[0]->restoredFromDeletedHistory);
    EXPECT_EQ(m->DeletedCards().Entries().size(), 4u);
}

}  // namespace

namespace {

// One preview sets which buttons show, which can be pressed and what the equip button says. The
// outcome depends on the card's kind and lock, on whether the deleted view is on and on the save
// slot, so each preview is made again after one of these changes.
TEST_F(SoulArmoryScreen, ThePreviewsButtonsFollowTheCard) {
    auto shown = [](const engine::Ref<engine::Button>& b) { return b->gameObject()->activeSelf(); };
    auto label = [](const engine::Ref<engine::Button>& b) { return ArmoryButtons::Label(b.get()); };
    const ItemRef bow = Card(Rarity::Rare), artifact = Card(Rarity::Epic, CardType::Artifact, 0),
                  locked = Card(Rarity::Rare);
    locked->isLocked = true;
    m->Inventory().Assign({bow, artifact, locked});

    m->PreviewItem(bow, true);
    EXPECT_TRUE(shown(m->Buttons().Equip()));
    EXPECT_EQ(label(m->Buttons().Equip()), "Equip");
    EXPECT_TRUE(shown(m->Buttons().Extract()));
    EXPECT_TRUE(m->Buttons().Extract()->interactable);
    m->PreviewItem(locked, true);
    EXPECT_TRUE(shown(m->Buttons().Extract()));
    // Shown but not pressable, unlike the artifact below, whose extract button is hidden
    // altogether.
    EXPECT_FALSE(m->Buttons().Extract()->interactable) << "a locked card cannot be extracted";
    m->PreviewItem(artifact, true);
    EXPECT_FALSE(shown(m->Buttons().Equip()));
    EXPECT_FALSE(shown(m->Buttons().Extract()));

    // The deleted-card view restores instead.
    m->ExtractInventoryCard(bow, false);
    m->Grid().SetShowingDeleted(true);
    m->PreviewItem(bow, true);
    EXPECT_TRUE(shown(m->Buttons().Equip()));
    EXPECT_EQ(label(m->Buttons().Equip()), "Restore");
    EXPECT_FALSE(shown(m->Buttons().Extract()));
    m->Grid().SetShowingDeleted(false);

    // The eternal slot applies cards (an attack card is a takeable stat card).
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Uses the locked card because the bow has been extracted by now. The lock doesn't keep it
    // from being applied.
    m->PreviewItem(locked, true);
    EXPECT_EQ(label(m->Buttons().Equip()), "Apply");
    EXPECT_TRUE(shown(m->Buttons().Equip()));
}

}  // namespace

namespace {

// Levelling an equipped card must add only what the level gained. Adding the whole new attack on
// top of the old would count the first 10 twice.
TEST_F(SoulArmoryScreen, LvlUpPaysItsPriceAndChangesAnEquippedCardByTheDifference) {
    engine::GameObject::Create("Archer")->AddComponent<Archer>();
    const ItemRef bow = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Epic, BigDouble(100.0), CardType::Bow, 1);
    // Fixes which stat the level raises. The ledger check reads attack alone, so with another stat
    // chosen it would compare zero with zero.
    bow->statToUpgradeNext = StatType::Attack;
    m->Inventory().Assign({bow});
    m->EquipCard(bow, 0);
    const float attackBefore = vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards);
    m->PreviewItem(bow, true);
    m->OnUpgradeButtonClicked();
    ASSERT_TRUE(m->IsInUpgradeMode());
    const BigDouble price = SoulArmoryManagerBody::CalculateUpgradeCost(bow.get());
    // A total equal to the price is enough and leaves exactly zero, which also sets up the refused
    // press that follows.
    m->UpdateSoulPowerText(price);  // exactly the price
    m->PerformLvlUp();
    EXPECT_EQ(bow->cLvl, 2);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards) - attackBefore, static_cast<float>(bow->attack - 10))
        << "only the difference reaches the archer";
    m->PerformLvlUp();
    EXPECT_EQ(bow->cLvl, 2) << "no soul power left";

    // A low rarity stops at 50 Lvl Ups, an Epic does not.
    struct Case {
        Rarity rarity;
        int level;
    };
    // Cards begin at level 1, so level 51 stands for 50 Lvl Ups. The Rare stays there and the Epic
    // goes on to 52.
    const Case cases[] = {{Rarity::Rare, 51}, {Rarity::Epic, 52}};
    for (const Case& c : cases) {
        const ItemRef card = std::make_shared<Item>(10, 0, 0, 0, 0, c.rarity, BigDouble(100.0), CardType::Bow, 51);
        // Sets the card to level directly, without a preview, and with so much soul power that a
        // refusal can only come from the level limit.
        m->LvlUp().SetCandidate(card);
        m->UpdateSoulPowerText(BigDouble(1e9));
        m->PerformLvlUp();
        EXPECT_EQ(card->cLvl, c.level) << RarityName(c.rarity);
    }
}

// The wait before the card view refreshes depends on the pace: 0.52 s after a single press, 0.08 s
// when the next press follows within a short time, and 0.045 s for the replay after a hold.
TEST_F(SoulArmoryScreen, QuickTapsRefreshSoonerAndAHoldReplaysTheEffectOnce) {
    const ItemRef bow = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Epic, BigDouble(100.0), CardType::Bow, 1);
    m->Inventory().Assign({bow});
    m->PreviewItem(bow, true);
    m->OnUpgradeButtonClicked();
    m->UpdateSoulPowerText(BigDouble(1e6));
    m->PerformLvlUp();
    EXPECT_FLOAT_EQ(m->UpgradeFx().LastWait(), 0.52f);
    Frames(6);  // 0.1 s later
    m->PerformLvlUp();
    EXPECT_FLOAT_EQ(m->UpgradeFx().LastWait(), 0.08f) << "two taps 0.1 s apart";

    m->SetCardViewUpgradeFxSuppressed(true);
    // While suppressed, the effect is only noted as owed. Three levels leave one debt, which the
    // release pays with a single replay.
    for (int i = 0; i < 3; ++i) m->PerformLvlUp();
    EXPECT_TRUE(m->UpgradeFx().HasHeldBack());
    m->SetCardViewUpgradeFxSuppressed(false);
    EXPECT_FALSE(m->UpgradeFx().HasHeldBack());
    EXPECT_FLOAT_EQ(m->UpgradeFx().LastWait(), 0.045f) << "the held-back effect plays once after the release";
    // The volume scale is clamped to the range 0 to 1: 1.4 becomes 1 and -0.2 becomes 0.
    m->SetContinuousUpgradeSoundScale(1.4f);
    EXPECT_FLOAT_EQ(m->UpgradeFx().HoldSoundScale(), 1);
    m->SetContinuousUpgradeSoundScale(-0.2f);
    EXPECT_FLOAT_EQ(m->UpgradeFx().HoldSoundScale(), 0);
}

// ---- extraction texts, the eternal payout, the Legendary flourish ----

using cardtest::MakeDialog;

// Finds the cell now showing this very item, or null when the grid has none, for example because a
// filter hides it. A rebuild can replace the cells, so the tests look a cell up again each time
// instead of keeping the pointer.
InventoryCardUI* CellOf(SoulArmoryManagerBody* m, const ItemRef& card) {
    for (InventoryCardUI* c : m->Grid().Cells())
        if (c->itemData == card) return c;
    return nullptr;
}

// The dialog's count and sum cover the cards that will go: 40 + 50 + 60 = 150 for three cards,
// with the locked one left out of both. Nothing changes until yes is pressed.
TEST_F(SoulArmoryScreen, ExtractAllAsksWithItsCountThenPaysAndRecordsEveryCard) {
    ConfirmationPanel* panel = MakeDialog();
    m->ExtractionScreen().SetConfirmationPanel(panel);
    const ItemRef a = Card(Rarity::Rare, CardType::Bow, 40), b = Card(Rarity::Rare, CardType::Armor, 50),
                  c = Card(Rarity::Common, CardType::Spell, 60), locked = Card(Rarity::Rare);
    locked->isLocked = true;
    m->Inventory().Assign({a, b, c, locked});
    m->OnExtractAllButtonClicked();
    EXPECT_EQ(panel->titleText->text(), "Extract All");
    EXPECT_EQ(panel->messageText->text(),
              "Extract 3 cards?\n\n<b>Gain 150 <sprite name=\"SoulPowerIcon\"></b>\n\n(Locked and equipped cards stay)");
    EXPECT_EQ(m->InventoryItems().size(), 4u) << "nothing goes before the answer";
    panel->OnYesClicked();
    // The totals and stored texts are read two frames after the answer, so the checks hold whether
    // the work is done at once or in the following frame.
    Frames(2);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(150.0));
    EXPECT_EQ(m->InventoryItems(), std::vector<ItemRef>{locked});
    const auto history = engine::json::FromText<DeletedCardHistoryData>(PPAdapter::GetString("SoulArmoryDeletedCards"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history.value->deletedCards.size(), 3u);
    const auto saved = engine::json::FromText<AllCardLoadoutsWrapper>(PPAdapter::GetString("allCardLoadouts"));
    ASSERT_TRUE(saved) << "the armory was saved";
}

// In the eternal slot a card pays gold instead of soul power. Four hours are 240 minutes of the
// current income, and the entry records that amount along with a soul power refund of "0".
TEST_F(SoulArmoryScreen, InTheEternalSlotAnEpicPaysFourHoursOfGold) {
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    const ItemRef epic = Card(Rarity::Epic);
    m->Inventory().Assign({epic});
    const BigDouble perMinute = gold->GetGoldPerMinute();
    // Without an income the expected refund would be zero, and the comparison below would pass
    // without showing anything.
    ASSERT_GT(perMinute, BigDouble(0.0));
    m->ExtractInventoryCard(epic, false);
    ASSERT_EQ(m->DeletedCards().Entries().size(), 1u);
    EXPECT_TRUE(m->DeletedCards().Entries()[0].eternalReward);
    EXPECT_EQ(m->DeletedCards().Entries()[0].soulPowerRefund, "0");
    // Refunds are stored as text, so the expected amount goes through the same conversion before
    // it is compared.
    EXPECT_EQ(m->DeletedCards().Entries()[0].goldRefund, (perMinute * BigDouble(240.0)).ToString());
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
}

// The effect starts between 0.1 s and 0.2 s after the extraction: 6 frames are too few and 12 are
// enough. The Rare card gets 15 frames, longer than that, so its silence is not just an effect
// still on its way.
TEST_F(SoulArmoryScreen, ALegendaryExtractionPlaysItsEffectAMomentLater) {
    engine::GameObject* burst = engine::GameObject::Create("Burst");
    burst->SetActive(false);
    m->ExtractionScreen().SetLegendaryBurst(burst);
    const ItemRef legendary = Card(Rarity::Legendary), rare = Card(Rarity::Rare);
    m->Inventory().Assign({legendary, rare});
    m->ExtractInventoryCard(rare, false);
    Frames(15);
    EXPECT_FALSE(burst->activeSelf()) << "only Legendary cards";
    m->ExtractInventoryCard(legendary, false);
    Frames(6);  // 0.1 s
    EXPECT_FALSE(burst->activeSelf());
    Frames(6);
    EXPECT_TRUE(burst->activeSelf());
}

// ---- compare ----

TEST_F(SoulArmoryScreen, TheCompareButtonIsMadeBesideEquipAndShowsOnlyForAnotherEquippedCardOfTheKind) {
    // The fixture never supplies a compare button, so the armory has made this one itself, to the
    // left of Equip by Equip's width plus a gap of 14 and at the same height.
    ASSERT_TRUE(m->Buttons().Compare()) << "made when the screen has none";
    EXPECT_EQ(m->Buttons().Compare()->gameObject()->name(), "CompareButton");
    EXPECT_EQ(ArmoryButtons::Label(m->Buttons().Compare().get()), "Compare");
    auto* equip = engine::RectTransform::Of(m->Buttons().Equip()->gameObject());
    auto* compare = engine::RectTransform::Of(m->Buttons().Compare()->gameObject());
    EXPECT_FLOAT_EQ(compare->anchoredPosition.x, equip->anchoredPosition.x - (equip->size().x + 14));
    EXPECT_FLOAT_EQ(compare->anchoredPosition.y, equip->anchoredPosition.y);

    auto shown = [](const engine::Ref<engine::Button>& b) { return b->gameObject()->activeSelf(); };
    const ItemRef worn = Card(Rarity::Rare), other = Card(Rarity::Epic), armour = Card(Rarity::Epic, CardType::Armor),
                  artifact = Card(Rarity::Epic, CardType::Artifact, 0);
    // One equipped bow and three candidates: another bow is comparable, while an armor card and an
    // artifact have no equipped counterpart.
    m->Inventory().Assign({worn, other, armour, artifact});
    m->EquipCard(worn, 0);
    m->PreviewItem(worn, true);
    EXPECT_FALSE(shown(m->Buttons().Compare())) << "the equipped card itself";
    m->PreviewItem(armour, true);
    EXPECT_FALSE(shown(m->Buttons().Compare())) << "nothing equipped of its kind";
    m->PreviewItem(artifact, true);
    EXPECT_FALSE(shown(m->Buttons().Compare()));
    m->PreviewItem(other, true);
    EXPECT_TRUE(shown(m->Buttons().Compare()));

    // Opening hides the extract and upgrade buttons; closing brings back just those that showed.
    m->Compare().SetView(engine::UiFactory::CreateNode("CompareView", &m->Detail().View()->transform())->gameObject(), nullptr);
    m->Compare().View()->SetActive(false);
    m->Buttons().SetUpgrade(engine::UiFactory::CreateButton("Upgrade", &m->Detail().View()->transform(), "Upgrade"));
    // Hidden on purpose before the view opens. Closing must bring back the buttons that showed and
    // leave this one hidden, so the earlier state has to be remembered rather than all buttons
    // switched on.
    m->Buttons().Upgrade()->gameObject()->SetActive(false);
    // The same click handler opens and closes the view, depending on whether it is visible.
    m->OnCompareButtonClicked();
    ASSERT_TRUE(m->IsCompareViewVisible());
    ASSERT_TRUE(m->Compare().CardInstance());
    // The preview still shows the other bow; the compare view shows the equipped one. The leading
    // :: is needed because inside the fixture the plain name means its helper function, which
    // cannot serve as a type.
    EXPECT_EQ(m->Compare().CardInstance()->GetComponent<::Card>()->boundItem, worn);
    EXPECT_FALSE(shown(m->Buttons().Extract()));
    EXPECT_FALSE(shown(m->Buttons().Compare()));
    m->OnCompareButtonClicked();
    EXPECT_FALSE(m->IsCompareViewVisible());
    EXPECT_FALSE(m->Compare().CardInstance());
    EXPECT_TRUE(shown(m->Buttons().Extract()));
    EXPECT_FALSE(shown(m->Buttons().Upgrade())) << "it was hidden before";
    EXPECT_TRUE(shown(m->Buttons().Compare()));
}

// ---- multi-select ----

class ArmoryPress {
public:
    // Plays a whole press on a cell: down, frames of a sixtieth of a second for about the given
    // time, up, then click. The click is sent after long presses too, as a real pointer would, so
    // the cell itself has to ignore it when the press was a hold.
    static void Hold(InventoryCardUI* cell, float seconds) {
        engine::PointerEventData e;
        cell->OnPointerDown(e);
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) engine::Engine::Step(1.0f / 60.0f);
        cell->OnPointerUp(e);
        cell->OnPointerClick(e);
    }
};

// Multi-select starts with a press of 0.6 s, while 0.4 s still counts as a click. The chosen cards
// pay 40 + 30 = 70 and the two others stay in the inventory.
TEST_F(SoulArmoryScreen, ALongPressStartsMultiSelectAndExtractSelectedPaysTheChosenCards) {
    ConfirmationPanel* panel = MakeDialog();
    m->ExtractionScreen().SetConfirmationPanel(panel);
    const ItemRef a = Card(Rarity::Rare, CardType::Bow, 40), b = Card(Rarity::Rare, CardType::Armor, 30),
                  c = Card(Rarity::Rare, CardType::Spell, 20), locked = Card(Rarity::Rare);
    locked->isLocked = true;
    m->Inventory().Assign({a, b, c, locked});
    m->UpdateInventoryDisplay(false);

    ArmoryPress::Hold(CellOf(m, locked), 0.6f);
    EXPECT_FALSE(m->IsMultiSelectMode()) << "a locked card never starts it";
    EXPECT_FALSE(m->IsCardViewVisible()) << "and the long press is no click";
    ArmoryPress::Hold(CellOf(m, a), 0.4f);
    EXPECT_FALSE(m->IsMultiSelectMode()) << "0.4 s is a click";
    EXPECT_TRUE(m->IsCardViewVisible());
    ArmoryPress::Hold(CellOf(m, a), 0.6f);
    ASSERT_TRUE(m->IsMultiSelectMode());
    EXPECT_EQ(ArmoryButtons::Label(m->Buttons().ExtractAll().get()), "Extract Selected");
    // The first card is still chosen after the press ends. If the closing click counted, it would
    // toggle that card off again and end the mode at once.
    EXPECT_EQ(m->MultiSelected().Cells(), std::vector<InventoryCardUI*>{CellOf(m, a)});

    // A click now toggles the choice instead of opening the preview. The locked card is passed
    // over, and the second click on the same cell removes it.
    m->HandleCardClick(CellOf(m, locked));
    m->HandleCardClick(CellOf(m, b));
    m->HandleCardClick(CellOf(m, c));
    m->HandleCardClick(CellOf(m, c));  // taken back out
    EXPECT_EQ(m->MultiSelected().Cells(), (std::vector<InventoryCardUI*>{CellOf(m, a), CellOf(m, b)}));

    // Raised through the button itself, since its label and its action both change with the mode.
    m->Buttons().ExtractAll()->onClick.Raise();
    EXPECT_EQ(panel->titleText->text(), "Extract Selected");
    EXPECT_EQ(panel->messageText->text(),
              "Extract 2 selected cards?\n\nYou will receive <b>70 <sprite name=\"SoulPowerIcon\"></b>");
    panel->OnYesClicked();
    Frames(2);
    EXPECT_FALSE(m->IsMultiSelectMode());
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(70.0));
    EXPECT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(m->DeletedCards().Entries().size(), 2u);
    // Back to the text the button had when the screen was built, spelled as the fixture wrote it.
    EXPECT_EQ(ArmoryButtons::Label(m->Buttons().ExtractAll().get()), "ExtractAll");
}

// The choice belongs to the cards, not to the cells that show them. It therefore outlives a
// rebuild, and the mode ends by itself when the last chosen card is clicked off.
TEST_F(SoulArmoryScreen, DeselectingTheLastCardEndsMultiSelectAndARebuildKeepsTheChoice) {
    const ItemRef a = Card(Rarity::Rare), b = Card(Rarity::Epic);
    m->Inventory().Assign({a, b});
    m->UpdateInventoryDisplay(false);
    m->StartMultiSelect(CellOf(m, a));
    m->HandleCardClick(CellOf(m, b));
    // A card arriving mid-selection rebuilds the grid: the choice moves to the new cells.
    m->Inventory().Add(Card(Rarity::Common));
    m->UpdateInventoryDisplay(true);
    ASSERT_TRUE(m->IsMultiSelectMode());
    // The Rare card was chosen first and stays first, although the grid sorts the Epic ahead of
    // it.
    EXPECT_EQ(m->MultiSelected().Cells(), (std::vector<InventoryCardUI*>{CellOf(m, a), CellOf(m, b)})) << "in the order chosen";
    m->HandleCardClick(CellOf(m, a));
    m->HandleCardClick(CellOf(m, b));
    EXPECT_FALSE(m->IsMultiSelectMode());
    EXPECT_EQ(ArmoryButtons::Label(m->Buttons().ExtractAll().get()), "ExtractAll");
    // The deleted-card view has no multi-select.
    m->Grid().SetShowingDeleted(true);
    m->StartMultiSelect(CellOf(m, a));
    EXPECT_FALSE(m->IsMultiSelectMode());
}

// ---- Lvl Up mode, the hold button ----

TEST_F(SoulArmoryScreen, TheCostLineFollowsTheCardAndTheTotal) {
    auto* cost = engine::UiFactory::CreateLabel("Cost", &m->Detail().View()->transform(), "", 20);
    m->LvlUp().SetCostText(cost);
    m->Buttons().SetLvlUp(engine::UiFactory::CreateButton("LvlUp", &m->Detail().View()->transform(), "Lvl Up"));
    const std::string sprite = "Cost: <sprite name=\"SoulPowerIcon\"> ";
    struct Case {
        double soul;
        int level;
        Rarity rarity;
        double total;
        std::string text;
        bool can;
    };
    // At level 1 the price is a fifth of the card's soul power: 30 costs 6 and 100 costs 20, while
    // 20 would cost 4 and is raised to 5. A card of 1000 costs 104 at level 49 and still 104 at
    // level 51, so the price no longer falls there.
    const Case cases[] = {
        {20, 1, Rarity::Rare, 100, sprite + "5", true},        // 4 is below the least price
        {30, 1, Rarity::Rare, 100, sprite + "6", true},
        {1000, 49, Rarity::Epic, 1000, sprite + "104", true},  // the factor stops at 1.04 from 48 Lvl Ups
        {100, 1, Rarity::Rare, 19, sprite + "20", false},      // short
        {100, 51, Rarity::Rare, 1e9, "Cost: MAX LEVEL", false},
        {1000, 51, Rarity::Epic, 1e9, sprite + "104", true},
    };
    for (const Case& c : cases) {
        const ItemRef card = std::make_shared<Item>(10, 0, 0, 0, 0, c.rarity, BigDouble(c.soul), CardType::Bow, c.level);
        m->Inventory().Assign({card});
        // The total is set before the mode is entered, so the cost line and the button are judged
        // against this case's soul power and not the remainder of the last one.
        m->UpdateSoulPowerText(BigDouble(c.total));
        m->PreviewItem(card, true);
        m->OnUpgradeButtonClicked();
        EXPECT_EQ(cost->text(), c.text) << c.soul << " at " << c.level;
        EXPECT_EQ(m->Buttons().LvlUp()->interactable, c.can) << c.text;
        ASSERT_TRUE(m->LvlUp().DisabledOverlay());
        EXPECT_EQ(m->LvlUp().DisabledOverlay()->activeSelf(), !c.can) << "the cover catches taps on a refused button";
        // The press is made in refused cases too: the manager has to refuse by itself, without
        // relying on the disabled button to keep the call away.
        m->PerformLvlUp();
        EXPECT_EQ(card->cLvl, c.level + (c.can ? 1 : 0)) << c.text;
        // Leaves the mode so that the next case enters it afresh with its own card.
        m->OnAbortUpgradeClicked();
    }
}

// While the guide for the first upgrade is active, a level costs nothing. The total is 0
// throughout, so the first press can only succeed because it is free, and the second, with the
// guide done, must fail for lack of soul power.
TEST_F(SoulArmoryScreen, TheGuidesFreeLevelCostsNothingAndShortSoulPowerSaysSo) {
    auto* track = engine::GameObject::Create("Milestones");
    track->SetActive(false);
    auto* milestones = track->AddComponent<MilestoneManagerBody>();
    track->SetActive(true);
    // Sets up the guide's condition: the track holds one soul release milestone, already claimed,
    // in loop 1, and the guide is marked as not done. The assertion below confirms the state
    // before anything depends on it.
    MilestoneDefinition three;
    three.type = MilestoneType::ReleaseSouls;
    three.targetValue = 1;
    milestones->track.ReplaceForTests({three}, 1);
    milestones->track.StateForTests(0).isClaimed = true;
    milestones->track.SetLoopNumberForTests(1);
    milestones->onboarding.SetSoulUpgradeGuideDoneForTests(false);
    ASSERT_TRUE(milestones->IsSoulEquipUpgradeIntroActive());

    m->LvlUp().SetCostText(engine::UiFactory::CreateLabel("Cost", &m->Detail().View()->transform(), "", 20));
    const ItemRef card = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Rare, BigDouble(100.0), CardType::Bow, 1);
    m->Inventory().Assign({card});
    m->PreviewItem(card, true);
    m->OnUpgradeButtonClicked();
    EXPECT_EQ(m->LvlUp().CostText()->text(), "Cost: FREE");
    m->PerformLvlUp();
    EXPECT_EQ(card->cLvl, 2);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0)) << "the total is kept";
    EXPECT_EQ(card->soulPower, BigDouble(120.0)) << "the card grows as after a paid level";

    // Without the guide and without soul power the press says why, at the button.
    milestones->onboarding.SetSoulUpgradeGuideDoneForTests(true);
    m->LvlUp().SetShortText(engine::UiFactory::CreateLabel("Short", &m->Detail().View()->transform(), "", 20));
    m->LvlUp().ShortText()->gameObject()->SetActive(false);
    m->PerformLvlUp();
    EXPECT_EQ(card->cLvl, 2);
    EXPECT_EQ(m->LvlUp().ShortText()->text(), "Not enough Soul Power!") << "no tooltip system: the label";
    EXPECT_TRUE(m->LvlUp().ShortText()->gameObject()->activeSelf());
    // 120 frames are 2 s, longer than the 0.75 + 1 = 1.75 s the message needs to disappear.
    Frames(120);  // 0.75 s, then a one-second fade
    EXPECT_FALSE(m->LvlUp().ShortText()->gameObject()->activeSelf());
}

// Entering the mode shows the card as it would be one level higher, without touching the card: the
// copy has level 2 and 100 + 20 = 120 soul power while the original remains at level 1. Aborting
// removes the copy and returns to the normal preview.
TEST_F(SoulArmoryScreen, TheLvlUpModeShowsTheNextLevelAndAbortGoesBack) {
    engine::GameObject* nextView = engine::UiFactory::CreateNode("UpgradePreview", &m->Detail().View()->transform())->gameObject();
    m->LvlUp().SetPreview(nextView, engine::RectTransform::Of(nextView));
    const ItemRef card = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Epic, BigDouble(100.0), CardType::Bow, 1);
    m->Inventory().Assign({card});
    m->PreviewItem(card, true);
    m->OnUpgradeButtonClicked();
    // The choice is stored on the card when the mode opens, so the level shown in the preview and
    // the one bought afterwards can raise the same stat.
    EXPECT_NE(card->statToUpgradeNext, StatType::None) << "the next stat is fixed before the press";
    ASSERT_TRUE(m->LvlUp().PreviewCardInstance());
    const auto* next = m->LvlUp().PreviewCardInstance()->GetComponent<::Card>();
    ASSERT_TRUE(next->boundItem);
    EXPECT_EQ(next->boundItem->cLvl, 2);
    EXPECT_EQ(next->boundItem->soulPower, BigDouble(120.0));
    EXPECT_EQ(card->cLvl, 1) << "the preview is a copy";
    EXPECT_FALSE(m->Buttons().Equip()->gameObject()->activeSelf());
    EXPECT_FALSE(m->Buttons().Extract()->gameObject()->activeSelf());
    m->OnAbortUpgradeClicked();
    EXPECT_FALSE(m->IsInUpgradeMode());
    EXPECT_FALSE(m->LvlUp().PreviewCardInstance());
    EXPECT_FALSE(m->LvlUp().PreviewView()->activeSelf());
    EXPECT_TRUE(m->Buttons().Equip()->gameObject()->activeSelf()) << "the card's own preview again";
}

// Adds a hold button to an armory that is already in Lvl Up mode. The card is an Epic, which
// levels past 51, and the total is 1e12, so neither the limit nor the price ends a hold during
// these tests.
class HoldToLvlUp : public SoulArmoryScreen {
protected:
    void SetUp() override {
        SoulArmoryScreen::SetUp();
        card = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Epic, BigDouble(100.0), CardType::Bow, 1);
        m->Inventory().Assign({card});
        m->UpdateSoulPowerText(BigDouble(1e12));
        m->PreviewItem(card, true);
        m->OnUpgradeButtonClicked();
        auto* b = engine::UiFactory::CreateButton("Hold", &m->Detail().View()->transform(), "Lvl Up");
        hold = b->gameObject()->AddComponent<HoldToLvlUpButton>();
        hold->armory = m;
        Frames(15);  // the detail view takes taps once its fade is done
    }
    ItemRef card;
    HoldToLvlUpButton* hold = nullptr;
    engine::PointerEventData e;
};

// Covers a hold from start to end. The first level comes with the press, repeating begins after
// 0.2 s, the pause between levels shrinks to the armory's minimum and the volume falls from about
// 0.7 to 0.5.
TEST_F(HoldToLvlUp, APressLevelsAtOnceThenRepeatsFasterWithAFallingVolume) {
    hold->OnPointerDown(e);
    EXPECT_EQ(card->cLvl, 2) << "at once";
    Frames(11);  // 0.18 s
    EXPECT_EQ(card->cLvl, 2);
    EXPECT_FALSE(m->UpgradeFx().Suppressed());
    // 11 + 2 = 13 frames are about 0.217 s, just over the threshold, whereas 11 frames were about
    // 0.183 s.
    Frames(2);  // past 0.2 s: repeating begins, the per-level flash held back
    EXPECT_TRUE(m->UpgradeFx().Suppressed());
    EXPECT_NEAR(m->UpgradeFx().HoldSoundScale(), 0.7f, 0.02f);
    Frames(60 * 3);
    const int level = card->cLvl;
    // At a steady 0.3 s, three seconds would add only about ten levels, so passing 20 shows that
    // the repeats really speed up.
    EXPECT_GT(level, 20) << "0.3 s at first, 0.08 s at the end";
    EXPECT_FLOAT_EQ(hold->curInterval, m->MinimumContinuousUpgradeInterval()) << "never below the armory's minimum";
    EXPECT_FLOAT_EQ(m->UpgradeFx().HoldSoundScale(), 0.5f);
    hold->OnPointerUp(e);
    EXPECT_FALSE(m->UpgradeFx().Suppressed());
    EXPECT_FALSE(m->UpgradeFx().UsesSoundScale());
    EXPECT_FLOAT_EQ(m->UpgradeFx().LastWait(), 0.045f) << "one flash, right after the release";
    // Half a second more would be room for several repeats at the shortest interval, so the
    // unchanged level shows that the release ended them.
    Frames(30);
    EXPECT_EQ(card->cLvl, level);
}

// A press of 6 frames, 0.1 s, ends before repeating begins, so it counts as an ordinary level: no
// volume scale, nothing held back, and the long wait of 0.52 s.
TEST_F(HoldToLvlUp, ATapLevelsOnceWithoutTheHoldsEffectsAndADisabledButtonStops) {
    hold->OnPointerDown(e);
    Frames(6);
    EXPECT_FALSE(m->UpgradeFx().UsesSoundScale());
    hold->OnPointerUp(e);
    Frames(60);
    EXPECT_EQ(card->cLvl, 2);
    EXPECT_FLOAT_EQ(m->UpgradeFx().LastWait(), 0.52f) << "its own flash, no replay";

    hold->OnPointerDown(e);
    Frames(30);
    const int level = card->cLvl;
    // Switched off while the pointer is still down: the hold has to check the button as it runs,
    // not only when the press begins.
    hold->GetComponent<engine::Button>()->interactable = false;
    Frames(60);
    EXPECT_EQ(card->cLvl, level) << "no repeats while the button is off";
    hold->OnPointerUp(e);
}

// ---- the cell ----

TEST_F(SoulArmoryScreen, ACellShowsStacksSoulPowerAndWhereTheLoadoutsUseIt) {
    // Each card stands for one display: stack counts, use in other loadouts, worn in the current
    // one, and unused.
    const ItemRef stack0 = Card(Rarity::Epic, CardType::Artifact, 0), stack7 = Card(Rarity::Epic, CardType::Artifact, 0),
                  shared = Card(Rarity::Rare), worn = Card(Rarity::Common), loose = Card(Rarity::Legendary);
    stack0->stackCount = 0;
    stack7->stackCount = 7;
    m->Inventory().Assign({stack0, stack7, shared, worn, loose});
    m->Loadouts().SetSlot(0, 0, shared);
    m->Loadouts().SetSlot(2, 0, shared);
    m->SwitchCardLoadout(1);
    m->EquipCard(worn, 1);
    m->UpdateInventoryDisplay(false);
    auto soul = [&](const ItemRef& c) { return CellOf(m, c)->soulPowerText->text(); };
    // A stack count of 0 is shown as 1, so a card that is present never reads "x0".
    EXPECT_EQ(soul(stack0), "x1");
    EXPECT_EQ(soul(stack7), "x7");
    EXPECT_EQ(soul(loose), "<sprite name=\"SoulPowerIcon\"> 40");

    InventoryCardUI* usedElsewhere = CellOf(m, shared);
    ASSERT_TRUE(usedElsewhere->loadoutUsageText);
    // Loadouts count from 0 in code and from 1 on the badge, so indices 0 and 2 read T1/T3. The
    // current loadout is index 1, which makes both of them other loadouts.
    EXPECT_EQ(usedElsewhere->loadoutUsageText->text(), "USED T1/T3");
    EXPECT_EQ(usedElsewhere->loadoutUsageText->color, usedElsewhere->otherLoadoutBadgeTextColor);
    EXPECT_EQ(usedElsewhere->equippedFrameImage->color, usedElsewhere->usedInOtherLoadoutFrameColor);
    InventoryCardUI* here = CellOf(m, worn);
    EXPECT_EQ(here->loadoutUsageText->text(), "EQUIPPED");
    EXPECT_EQ(here->loadoutUsageBadgeBackground->color, here->currentLoadoutBadgeBackgroundColor);
    EXPECT_EQ(here->equippedFrameImage->color, here->equippedFrameEquippedColor);
    EXPECT_FALSE(CellOf(m, loose)->loadoutUsageText) << "no badge on a free card";

    // The eternal slot shows no soul power on a card.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // The unused card is the one to look at here, since the eternal slot leaves loadout cards out
    // of its grid.
    m->UpdateInventoryDisplay(false);
    EXPECT_FALSE(CellOf(m, loose)->soulPowerText->gameObject()->activeSelf());
}

// ---- the loadout linker ----

class LinkedLoadouts : public SoulArmoryScreen {
protected:
    void SetUp() override {
        SoulArmoryScreen::SetUp();
        spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
        auto* go = engine::GameObject::Create("Linker");
        go->SetActive(false);
        linker = go->AddComponent<LoadoutLinker>();
    }
    SpellManager* spells = nullptr;
    LoadoutLinker* linker = nullptr;
};

// Changes travel both ways for the loadout index and for the boss mark, where -1 means that none
// is marked. The stored link setting is 0 before the linker is enabled and reads 1 afterwards.
TEST_F(LinkedLoadouts, EitherSideSwitchesTheOtherAndBossMarksFollow) {
    CardSaveKeys::LoadoutLinkEnabled.Set(0);
    linker->gameObject()->SetActive(true);
    EXPECT_EQ(CardSaveKeys::LoadoutLinkEnabled.Get(), 1) << "always linked";

    spells->SwitchLoadout(2);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2);
    m->SwitchCardLoadout(0);
    EXPECT_EQ(spells->CurrentLoadoutIndex(), 0);

    spells->SetBossLoadoutIndex(1);
    EXPECT_EQ(m->BossCardLoadoutIndex(), 1);
    m->SetBossCardLoadoutIndex(2);
    EXPECT_EQ(spells->BossLoadoutIndex(), 2);
    spells->SetBossLoadoutIndex(-1);
    EXPECT_EQ(m->BossCardLoadoutIndex(), -1) << "cleared on both sides";
}

// The two sides differ before the link is enabled, spells at 2 and cards at 0. The spells win: the
// cards move to 2 and the spells stay where they were.
TEST_F(LinkedLoadouts, EnablingAlignsTheCardsOnTheSpellsAndTheEternalSlotMirrorsNothing) {
    spells->SwitchLoadout(2);
    ASSERT_EQ(m->CurrentCardLoadoutIndex(), 0);
    linker->gameObject()->SetActive(true);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2);
    EXPECT_EQ(spells->CurrentLoadoutIndex(), 2);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    const int cardsBefore = m->CurrentCardLoadoutIndex();
    // Picks an index other than the current one, so that the spell side really switches. Otherwise
    // the unchanged card side would prove nothing.
    spells->SwitchLoadout(spells->CurrentLoadoutIndex() == 1 ? 0 : 1);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), cardsBefore);
}

// No save is called here, so levelling or the armory's destruction must have stored both the card
// and the total. Three levels take the card from 1 to 4.
TEST_F(SoulArmoryScreen, ALevelAndTheSoulPowerSurviveARestart) {
    const ItemRef card = std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Epic, BigDouble(100.0), CardType::Bow, 1);
    m->Inventory().Assign({card});
    m->UpdateSoulPowerText(BigDouble(1000.0));
    m->PreviewItem(card, true);
    m->OnUpgradeButtonClicked();
    for (int i = 0; i < 3; ++i) m->PerformLvlUp();
    // Expected values are copied out before the old armory is destroyed. The loaded card is a new
    // object, so it is matched by its id and values.
    const BigDouble left = m->TotalSoulPower(), soul = card->soulPower;
    const std::string id = card->itemId;
    engine::DestroyImmediate(m->gameObject());
    m = Make();
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    EXPECT_EQ(m->InventoryItems()[0]->itemId, id);
    EXPECT_EQ(m->InventoryItems()[0]->cLvl, 4);
    EXPECT_EQ(m->InventoryItems()[0]->soulPower, soul);
    EXPECT_EQ(m->TotalSoulPower(), left);
}

}  // namespace

// ---- filters and lock-select mode ----

namespace {

// Adds a filter row with three buttons to the screen and lets the armory make the fourth, for
// deleted cards, itself. The row starts 100 wide, too narrow for four, so growing it is part of
// what gets checked.
class ArmoryFilters : public SoulArmoryScreen {
protected:
    void SetUp() override {
        SoulArmoryScreen::SetUp();
        row = engine::UiFactory::CreateNode("Filters", m->Detail().View()->transform().parent());
        row->sizeDelta = {100, 20};
        row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 5;
        auto make = [&](const char* name) {
            engine::Button* b = engine::UiFactory::CreateButton(name, &row->transform(), name);
            engine::RectTransform::Of(b->gameObject())->sizeDelta = {40, 20};
            return b;
        };
        engine::Button* bow = make("Bow");
        engine::Button* armor = make("Armor");
        engine::Button* spell = make("Spell");
        m->FilterRow().SetFilters(bow, armor, spell);
        // Clears the reference first, so that the next call finds no such button and has to make
        // one.
        m->FilterRow().SetDeleted(nullptr);
        m->EnsureDeletedCardsFilterButton();
    }
    // Tells whether a filter is active by its background color, compared with the tuning's color
    // for active filters rather than a fixed value.
    bool Yellow(const engine::Ref<engine::Button>& b) const {
        return b->gameObject()->GetComponent<engine::Image>()->color == m->Tuning().activeFilterColor;
    }
    engine::RectTransform* row = nullptr;
};

// Tapping the active filter again clears it, and the same rule holds inside the deleted view. The
// deleted button is off while the history is empty, except when its view is open, because the
// button is then still needed to leave it.
TEST_F(ArmoryFilters, AFilterTapsOnAndOffAndTheDeletedViewFiltersToo) {
    ASSERT_TRUE(m->FilterRow().Deleted()) << "made beside the filters";
    EXPECT_EQ(m->FilterRow().Deleted()->gameObject()->name(), "DeletedCardsFilterButton");
    EXPECT_EQ(m->FilterRow().Deleted()->transform().GetSiblingIndex(), 3);
    // 4 * 40 + 3 * 5 = 175, so the row has grown from its initial 100.
    EXPECT_GE(row->size().x, 175.0f) << "four buttons 40 wide with spacing 5";
    EXPECT_FALSE(m->FilterRow().Deleted()->interactable) << "nothing deleted yet";

    const ItemRef bow = Card(Rarity::Rare), armour = Card(Rarity::Rare, CardType::Armor),
                  oldArmour = Card(Rarity::Epic, CardType::Armor), oldBow = Card(Rarity::Epic);
    m->Inventory().Assign({bow, armour, oldArmour, oldBow});
    m->ExtractInventoryCard(oldArmour, false);
    m->ExtractInventoryCard(oldBow, false);
    EXPECT_TRUE(m->FilterRow().Deleted()->interactable);

    m->ApplyFilter(CardType::Bow);
    EXPECT_EQ(m->Grid().Cells().size(), 1u);
    EXPECT_TRUE(Yellow(m->FilterRow().Bow()));
    m->ApplyFilter(CardType::Bow);
    EXPECT_EQ(m->Grid().Cells().size(), 2u) << "a second tap shows every card";
    EXPECT_FALSE(Yellow(m->FilterRow().Bow()) || Yellow(m->FilterRow().Armor()) || Yellow(m->FilterRow().Spell()));

    m->FilterRow().Deleted()->onClick.Raise();
    m->ApplyFilter(CardType::Armor);
    ASSERT_EQ(m->Grid().Cells().size(), 1u);
    EXPECT_EQ(m->Grid().Cells()[0]->itemData->cardType, CardType::Armor);
    EXPECT_TRUE(Yellow(m->FilterRow().Deleted()));
    // Restoring the last entries keeps the button on while its view shows.
    m->UpdateSoulPowerText(BigDouble(1e6));
    m->RestoreDeletedCard(m->Grid().Cells()[0]->itemData);
    // A second tap on the armor filter switches it off. The armor card has just been restored, so
    // the remaining cell, the old bow, only comes into view without the filter.
    m->ApplyFilter(CardType::Armor);
    m->RestoreDeletedCard(m->Grid().Cells()[0]->itemData);
    ASSERT_TRUE(m->DeletedCards().Empty());
    EXPECT_TRUE(m->FilterRow().Deleted()->interactable);
    m->ResetFilter();
    EXPECT_FALSE(m->Grid().ShowingDeleted());
    EXPECT_FALSE(m->FilterRow().Deleted()->interactable);
}

// Locks set in this mode are pending until it is ended properly. Leaving by a filter tap puts each
// card back as it was, and a save made meanwhile must not contain them.
TEST_F(ArmoryFilters, LockModeKeepsItsLocksOnlyThroughTheEndButton) {
    const ItemRef a = Card(Rarity::Rare), b = Card(Rarity::Rare), c = Card(Rarity::Rare);
    m->Inventory().Assign({a, b, c});
    m->UpdateInventoryDisplay(false);
    // Starts the mode and clicks each card once. An ASSERT inside a lambda returns only from the
    // lambda, so a failure here is recorded but the test goes on.
    auto lockAll = [&] {
        m->StartLockSelectMode();
        for (const ItemRef& card : {a, b, c}) m->HandleCardClick(CellOf(m, card));
        ASSERT_TRUE(a->isLocked && b->isLocked && c->isLocked);
    };
    lockAll();
    m->ApplyFilter(CardType::Bow);
    EXPECT_FALSE(a->isLocked || b->isLocked || c->isLocked) << "a filter tap drops the changes";
    EXPECT_FALSE(m->IsLockSelectMode());

    // A save while the mode runs (leaving the screen) stores the locks from before it.
    lockAll();
    m->HandleCardClick(CellOf(m, c));  // c back off: two taps, its state from before the mode counts
    // Serves as a save that happens while the mode is running. What it writes shows whether the
    // pending locks are held back.
    m->DismissAllNewCardIndicators();
    // Counts locked cards in the stored inventory text rather than in memory, since the two are
    // meant to differ while the mode runs.
    auto stored = [] {
        const auto read = engine::json::FromText<ArmorySaveData>(PPAdapter::GetString("SoulArmoryInventory"));
        int locked = 0;
        if (read)
            for (const ItemData& d : read.value->inventoryItems) locked += d.isLocked ? 1 : 0;
        return locked;
    };
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(a->isLocked) << "the screen keeps the pending locks";
    m->Buttons().SetEndLockMode(engine::UiFactory::CreateButton("EndLock", &m->Detail().View()->transform(), "Keep"));
    // Two locks remain, on the first two cards; the third was clicked twice and ends as it began,
    // unlocked. Only now do the stored text and the screen agree.
    m->EndSelectionModes();
    EXPECT_TRUE(a->isLocked && b->isLocked);
    EXPECT_FALSE(c->isLocked);
    EXPECT_EQ(stored(), 2) << "the end button keeps and saves them";
}

}  // namespace
