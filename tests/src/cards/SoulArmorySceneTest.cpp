/*
 * Plays the soul armory inside a running game scene: cards are made as shared Items, handed to the
 * running SoulArmoryManagerBody, and then worked through taps on named buttons. Checks read the
 * result from the manager, from the grid cell that shows a card, from the Stat ledger or from
 * recorded sounds. Order and frame counts matter throughout, since fades, slides and delayed
 * effects need their frames before the next tap or check. Screenshots are a by-product, written
 * only when a target directory is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "support/LedgerReads.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "cards/Card.h"
#include "cards/CardViewFx.h"
#include "cards/FilterUIController.h"
#include "cards/InventoryCardUI.h"
#include "cards/CardColorConfig.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/archer/Archer.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"

using engine::BigDouble;

namespace {

class SoulArmoryScene : public vtest::QuietGameScene {
protected:
    // The default preference store is cleared before the base class sets the scene up, and cleared
    // again after the scene is torn down, so scene code runs only between the two resets. The
    // loading screen is switched off if there is one, and three frames let the scene settle before
    // a test looks at it.
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(3);
    }
    void TearDown() override {
        QuietGameScene::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(SoulArmoryScene, TheArmoryScreenHoldsTheThreeEquippedSlotsAndTheCardsPush) {
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->EquippedSlots().HolderCount(), 3);
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    ASSERT_NE(bar, nullptr);
    engine::RectTransform* frame = bar->MainPanelContent(bar->soulArmoryPanelIndex);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 3; ++i) {
        engine::RectTransform* slot = m->EquippedSlots().Holder(i);
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->transform().IsChildOf(&frame->transform())) << "the slots sit in the soul armory frame";
    }

    auto bow = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Epic, BigDouble(30.0), CardType::Bow, 1);
    bow->attackDamagePercent = 5;
    m->AddItemToInventory(bow, true);
    // The bow goes into slot 0 of loadout 1 and loadout 0 stays empty. Nothing is worn until the
    // switch to 1, and the switch back at the end must empty the slot again.
    m->Loadouts().SetSlot(1, 0, bow);
    m->SwitchCardLoadout(1);
    ASSERT_TRUE(m->EquippedSlots().Shows(0));
    EXPECT_FALSE(m->EquippedSlots().Shows(1));
    Card* view = m->EquippedSlots().CardView(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundItem, bow);
    EXPECT_EQ(view->cardImage->color, CardColorConfig::RarityPrimaryColor(Rarity::Epic));
    EXPECT_EQ(view->SpawnedStatLineCount(), 2);
    EXPECT_TRUE(view->transform().IsChildOf(&m->EquippedSlots().Holder(0)->transform()));

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.10f) << "the field's archer takes the card";
    m->SwitchCardLoadout(0);
    // A product over no cards is the neutral 1.0, so this proves that the bow's 1.10 was taken out
    // of the ledger and not merely hidden on screen.
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.0f);
    EXPECT_FALSE(m->EquippedSlots().Shows(0));
}

}  // namespace

namespace {

// A null keep means no screenshots are wanted, which makes the call free in a normal run. With
// keep "/out" and name "720x1280-grid" the picture goes to /out/cards-720x1280-grid.png. A failed
// save is a fatal assertion, but it leaves only this function: the calling test is marked failed
// and carries on.
void Shot(const char* keep, const std::string& name, int w, int h) {
    if (!keep) return;
    std::string err;
    ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/cards-" + name + ".png", w, h, &err)) << err;
}

// Finds the grid cell showing this very card: the shared pointers are compared, so two cards with
// equal values stay distinct. The result is null when the grid does not list the card, for example
// under a filter. Look the cell up again after each refresh and do not keep the pointer, because
// cells are pooled and may by then show another card.
InventoryCardUI* CellOf(SoulArmoryManagerBody* m, const std::shared_ptr<Item>& card) {
    for (InventoryCardUI* cell : m->Grid().Cells())
        if (cell && cell->itemData == card) return cell;
    return nullptr;
}

// Each cell's rarity effect is a particle system of the engine, tinted by the card's rarity;
// a pooled cell handed to a card of another rarity takes that rarity's colour.
TEST_F(SoulArmoryScene, EachCellsMotesRiseInItsCardsRarityColour) {
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    auto legendary = std::make_shared<Item>(12, 0, 0, 150, 0, Rarity::Legendary, BigDouble(40.0), CardType::Bow, 1);
    auto common = std::make_shared<Item>(12, 0, 0, 150, 0, Rarity::Common, BigDouble(41.0), CardType::Armor, 1);
    m->AddItemToInventory(legendary, true);
    m->AddItemToInventory(common, true);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    // Sixty frames of 1/60 s give the particle systems a second to emit, without which the count
    // below could still be zero.
    Frames(60);
    for (const auto& card : {legendary, common}) {
        InventoryCardUI* cell = CellOf(m, card);
        ASSERT_NE(cell, nullptr);
        engine::ParticleSystem* motes = cell->rarityParticleSystem.get();
        ASSERT_NE(motes, nullptr);
        EXPECT_TRUE(motes->isPlaying());
        EXPECT_GT(motes->particleCount(), 0) << "a second on screen shows motes";
        // The member a is compared with a whole colour here, so it is not an alpha channel.
        EXPECT_EQ(motes->main.startColor.a, CardColorConfig::RarityPrimaryColor(card->rarity));
    }
    InventoryCardUI* cell = CellOf(m, legendary);
    // Binds the Legendary card's cell straight to the Common card, as happens when the pool hands
    // a used cell to a new card.
    cell->Setup(common, m);
    EXPECT_EQ(cell->rarityParticleSystem->main.startColor.a, CardColorConfig::RarityPrimaryColor(Rarity::Common));
    // Guards the check above: if both rarities had the same colour, a cell that kept its old tint
    // would pass unnoticed.
    EXPECT_NE(CardColorConfig::RarityPrimaryColor(Rarity::Common), CardColorConfig::RarityPrimaryColor(Rarity::Legendary));
}

// The grid's cells are borrowed from their pool and handed back at every refresh: a
// narrower grid returns the cells it no longer needs, without their marks, and a wider one
// takes them again instead of making new ones; a borrowed cell shows only its new card's marks.
TEST_F(SoulArmoryScene, GridCellsComeFromTheirPoolAndGoBackWithoutTheirMarks) {
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    PoolManager* pools = PoolManager::Instance;
    ASSERT_TRUE(m && pools);
    std::vector<std::shared_ptr<Item>> cards;
    for (int i = 0; i < 6; ++i) {
        // Cards 0 and 1 are bows and cards 2 to 5 armor, so the bow filter later keeps two cells
        // and frees four.
        auto card = std::make_shared<Item>(12 + i, 0, 0, 150, 0, Rarity::Rare, BigDouble(40.0 + i),
                                           i < 2 ? CardType::Bow : CardType::Armor, 1);
        m->AddItemToInventory(card, true);
        cards.push_back(card);
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        // Both flags are written on every card after it was added, so exactly card 3 is locked and
        // card 4 is new, whatever adding set. Both are armor, so the marked cards are among those
        // the filter drops.
        cards[i]->isLocked = i == 3;
        cards[i]->isNewlyAcquired = i == 4;
    }
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    Frames(30);
    ASSERT_EQ(m->Grid().Cells().size(), 6u);
    // The pool may hold spare cells beyond the six in use, so later counts are measured against
    // this number and not against 6.
    const int made = pools->CountOf(InventoryCardUI::PoolTag);
    ASSERT_GE(made, 6) << "the cells are the pool's";
    // A copy, because the grid's own list changes at the next refresh. The pointers in it stay
    // usable since cells are returned to the pool and not destroyed.
    const std::vector<InventoryCardUI*> first = m->Grid().Cells();
    ASSERT_TRUE(CellOf(m, cards[3])->lockedIcon->activeSelf());
    ASSERT_TRUE(CellOf(m, cards[4])->isNewText->gameObject()->activeSelf());

    m->Grid().SetFilter(CardType::Bow);  // two cells remain
    m->UpdateInventoryDisplay(false);
    Frame();
    ASSERT_EQ(m->Grid().Cells().size(), 2u);
    // Every cell except the two in use must be free: with 6 made that is 4, with 8 made it would
    // be 6.
    EXPECT_EQ(pools->FreeCountOf(InventoryCardUI::PoolTag), made - 2);
    int returned = 0;
    for (InventoryCardUI* cell : first) {
        // Which two of the first cells the grid kept is left open. A kept cell may have shown the
        // locked or the new card before, so its marks are checked as well as those of the returned
        // cells.
        if (std::find(m->Grid().Cells().begin(), m->Grid().Cells().end(), cell) != m->Grid().Cells().end()) {
            EXPECT_FALSE(cell->lockedIcon->activeSelf()) << "a bow is not locked";
            EXPECT_FALSE(cell->isNewText->gameObject()->activeSelf()) << "nor new";
            continue;
        }
        ++returned;
        EXPECT_FALSE(cell->gameObject()->activeSelf());
        // A returned cell is moved under the pool manager's own transform, so it no longer takes
        // part in the grid's layout.
        EXPECT_EQ(cell->transform().parent(), &pools->transform());
        EXPECT_FALSE(cell->isNewText->gameObject()->activeSelf());
        EXPECT_FALSE(cell->shineEffectRect->activeSelf());
        EXPECT_FALSE(cell->checkmarkImage->activeSelf());
    }
    // Six cells less the two still showing bows. The sum only works out if the refresh reused
    // cells from the first set.
    EXPECT_EQ(returned, 4);

    // CardType::None stands for no filter, so all six cards are listed again.
    m->Grid().SetFilter(CardType::None);
    m->UpdateInventoryDisplay(false);
    Frame();
    ASSERT_EQ(m->Grid().Cells().size(), 6u);
    EXPECT_EQ(pools->CountOf(InventoryCardUI::PoolTag), made) << "none made anew";
    // Each cell is checked for having its marks and for lacking them, which catches a mark left
    // over from the card the cell showed before.
    for (size_t i = 0; i < cards.size(); ++i) {
        InventoryCardUI* cell = CellOf(m, cards[i]);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->lockedIcon->activeSelf(), i == 3) << i;
        EXPECT_EQ(cell->isNewText->gameObject()->activeSelf(), i == 4) << i;
    }
}

// The screen from the bar: the grid lists the cards, a tap opens the detail view with its
// fade, the card equips, levels, goes through the yes/no panel and comes back from the
// deleted-card view. With VELLISK_SHOT_DIR set the frames are kept.
TEST_F(SoulArmoryScene, TheScreenListsEquipsLevelsExtractsAndRestores) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    std::vector<std::shared_ptr<Item>> cards;
    const Rarity rarities[] = {Rarity::Legendary, Rarity::Epic, Rarity::Rare, Rarity::Uncommon, Rarity::Common};
    for (int i = 0; i < 7; ++i) {
        // The type repeats every three cards and the rarity every five: cards 0, 3 and 6 share a
        // type, and card 4 is the only Common one. Later steps pick cards by these positions.
        auto card = std::make_shared<Item>(12 + i, 0, 0, 150, 0, rarities[i % 5], BigDouble(40.0 + i),
                                           static_cast<CardType>(i % 3), 1);
        card->ratingAttack = "A";
        m->AddItemToInventory(card, true);
        cards.push_back(card);
    }
    // Sets the soul power that the level-ups further down are paid from; 500 is the figure they
    // compare with.
    m->UpdateSoulPowerText(BigDouble(500.0));
    m->SaveAllCardLoadouts();
    // Both screen sizes go through the same open and close of the detail view. The loop ends on
    // 1080x1920, which is why the later shots carry that size as a fixed name.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        engine::Screen::SetSize(w, h);
        Frame();
        // Only the first round has to open the armory; in the second the grid is normally still
        // showing, so the bar is left alone.
        if (!m->Grid().RuntimeActive()) {
            ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
            Frames(30);
        }
        ASSERT_EQ(m->Grid().Cells().size(), 7u) << tag;
        Shot(keep, tag + "-grid", w, h);

        InventoryCardUI* cell = CellOf(m, cards[1]);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(engine::UiTestDriver::Click(cell->gameObject())) << tag;
        Frame();
        ASSERT_TRUE(m->IsCardViewVisible()) << tag;
        Frames(20);  // the fade
        Shot(keep, tag + "-detail", w, h);
        // Closing the view puts the grid back in reach for the next round and for the steps after
        // the loop.
        ASSERT_TRUE(engine::UiTestDriver::Click("ClosePreviewButton"));
        Frame();
        EXPECT_FALSE(m->IsCardViewVisible()) << tag;
    }

    // Equip the Legendary bow (slot 0 of the active loadout).
    auto bow = cards[0];  // Legendary bow
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, bow)->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("EquipButton"));
    Frames(5);
    EXPECT_EQ(m->GetEquippedItems()[0], bow);
    ASSERT_TRUE(m->EquippedSlots().Shows(0));
    Shot(keep, "1080x1920-equipped", 1080, 1920);

    // Another bow beside the equipped one: the compare view shows the worn card.
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[3])->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("CompareButton"));
    Frame();
    EXPECT_TRUE(m->IsCompareViewVisible());
    Shot(keep, "1080x1920-compare", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("ClosePreviewButton"));
    Frame();
    EXPECT_FALSE(m->IsCompareViewVisible());

    // A held press starts multi-select; a tap adds a card; Done leaves it.
    const engine::Vector2 at = engine::UiTestDriver::ScreenCenterOf(CellOf(m, cards[2])->gameObject());
    // A touch is queued by hand because Click is a whole tap. The finger stays down for 40 frames,
    // about 0.67 s at 1/60 s each, so the press counts as held and starts multi-select where a tap
    // would open the detail view.
    engine::Input::QueueTouch(0, at, engine::TouchPhase::Began);
    Frames(40);
    engine::Input::QueueTouch(0, at, engine::TouchPhase::Ended);
    Frame();
    ASSERT_TRUE(m->IsMultiSelectMode());
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[1])->gameObject()));
    Frame();
    // The held card is selected by the press itself and the tap adds the second, which makes two.
    EXPECT_EQ(m->MultiSelected().Cells().size(), 2u);
    EXPECT_EQ(ArmoryButtons::Label(m->Buttons().ExtractAll().get()), "Extract Selected");
    Shot(keep, "1080x1920-multiselect", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("EndMultiSelectButton"));
    Frame();
    EXPECT_FALSE(m->IsMultiSelectMode());

    // The bow filter narrows the grid; lock mode locks two cards and keeps them.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterToggle"));
    Frames(40);  // the slide-in
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterBowButton"));
    Frame();
    for (InventoryCardUI* c : m->Grid().Cells()) EXPECT_EQ(c->itemData->cardType, CardType::Bow);
    Shot(keep, "1080x1920-filtered", 1080, 1920);
    // A second tap on the active filter button switches the filter off, so all seven cards return.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterBowButton"));
    Frame();
    EXPECT_EQ(m->Grid().Cells().size(), 7u);
    ASSERT_TRUE(engine::UiTestDriver::Click("StartLockModeButton"));
    Frame();
    ASSERT_TRUE(m->IsLockSelectMode());
    // In lock mode a tap flips the card's lock where it would otherwise open the detail view. The
    // same two taps therefore lock the cards in this round and unlock them in the next.
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[5])->gameObject()));
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[6])->gameObject()));
    Frame();
    Shot(keep, "1080x1920-lockmode", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("EndLockModeButton"));
    Frame();
    EXPECT_FALSE(m->IsLockSelectMode());
    // Read after the mode has ended, so the locks must have stayed on the cards themselves.
    EXPECT_TRUE(cards[5]->isLocked && cards[6]->isLocked);
    ASSERT_TRUE(engine::UiTestDriver::Click("StartLockModeButton"));
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[5])->gameObject()));
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[6])->gameObject()));
    ASSERT_TRUE(engine::UiTestDriver::Click("EndLockModeButton"));
    Frame();
    EXPECT_FALSE(cards[5]->isLocked || cards[6]->isLocked) << "and unlocks them again";

    // Level it up through the detail view.
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, bow)->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("CardUpgradeButton"));
    Frame();
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLvlUpButton"));
    // Gives the flash time to play out, so the held press below starts from a settled view.
    Frames(40);
    EXPECT_EQ(bow->cLvl, 2);
    EXPECT_LT(m->TotalSoulPower(), BigDouble(500.0));
    // Holding keeps levelling; the cost line and the next level's card follow.
    const engine::Vector2 lvlUp = engine::UiTestDriver::ScreenCenterOf(m->Buttons().LvlUp()->gameObject());
    // The finger rests on the button for 45 frames, or 0.75 s. From level 2 a single press would
    // reach 3, so a level above 3 proves that holding repeats the upgrade.
    engine::Input::QueueTouch(0, lvlUp, engine::TouchPhase::Began);
    Frames(45);
    engine::Input::QueueTouch(0, lvlUp, engine::TouchPhase::Ended);
    Frames(5);
    EXPECT_GT(bow->cLvl, 3);
    // The number of repeats is not fixed, so the expected text is worked out from the level the
    // bow ended on. The line must show the price of the next step and not the one just paid.
    EXPECT_EQ(m->LvlUp().CostText()->text(), "Cost: <sprite name=\"SoulPowerIcon\"> " +
                                              NumberFormatter::FormatCurrency(SoulArmoryManagerBody::CalculateUpgradeCost(bow.get())));
    ASSERT_TRUE(m->LvlUp().PreviewCardInstance());
    // The preview is bound to an item one level ahead: with the bow at level 4 it shows level 5.
    EXPECT_EQ(m->LvlUp().PreviewCardInstance()->GetComponent<Card>()->boundItem->cLvl, bow->cLvl + 1);
    Shot(keep, "1080x1920-levelled", 1080, 1920);
    // Two views are stacked here, so the level-up view is left first and the detail view under it
    // second.
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLvlUpBackButton"));
    ASSERT_TRUE(engine::UiTestDriver::Click("ClosePreviewButton"));
    Frame();

    // Extract an unequipped card through the yes/no panel, then restore it.
    auto spare = cards[4];  // Common armour
    // Taken after the levelling, so the refund is measured against what is left and not against
    // the 500 at the start.
    const BigDouble before = m->TotalSoulPower();
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, spare)->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("ExtractButton"));
    Frames(10);
    Shot(keep, "1080x1920-extract", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("YesButton"));
    Frames(10);
    EXPECT_FALSE(m->InventoryContainsItemByIdentity(spare));
    // Card 4 was built with the value 40.0 + 4 = 44.0, and extracting it pays out exactly that.
    EXPECT_EQ(m->TotalSoulPower(), before + BigDouble(44.0));
    ASSERT_TRUE(engine::UiTestDriver::Click("DeletedCardsFilterButton"));
    Frames(5);
    ASSERT_EQ(m->Grid().Cells().size(), 1u);
    Shot(keep, "1080x1920-deleted", 1080, 1920);
    // The deleted-card view lists just the one extracted card, so its cell can be taken by index.
    ASSERT_TRUE(engine::UiTestDriver::Click(m->Grid().Cells()[0]->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("EquipButton"));  // reads "Restore" here
    Frames(5);
    EXPECT_TRUE(m->InventoryContainsItemByIdentity(spare));
    // Adding 44 and taking it away again can leave a rounding remainder in floating point, hence a
    // tolerance and not equality.
    EXPECT_NEAR(m->TotalSoulPower().ToDouble(), before.ToDouble(), 1e-9);  // the refund is what was paid
}

// The folding filter row from its toggle: the buttons slide in last one first with a
// rising run of clicks, the toggle folds it away again and resets the filter, and a
// switch to another main panel hides it at once with the toggle off.
TEST_F(SoulArmoryScene, TheFilterRowSlidesInWithRisingClicksAndFoldsAwayOnAPanelSwitch) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    engine::RecordingAudioBackend* audio = engine::Audio::Record();
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    auto* row = engine::FindObjectOfType<FilterUIController>(true);
    ASSERT_TRUE(m && row);
    // Six cards over three types give two of each, the count expected once the armor filter is on.
    for (int i = 0; i < 6; ++i)
        m->AddItemToInventory(std::make_shared<Item>(10 + i, 0, 0, 150, 0, Rarity::Rare, BigDouble(30.0 + i),
                                                     static_cast<CardType>(i % 3), 1),
                              true);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    Frames(30);
    engine::GameObject* rowObject = row->filterButtonContainer->gameObject();
    EXPECT_FALSE(rowObject->activeSelf()) << "the row starts folded";
    // A button inside the folded row cannot be tapped, and Click reports that by returning false.
    EXPECT_FALSE(engine::UiTestDriver::Click("FilterBowButton"));
    ASSERT_EQ(row->filterButtons.size(), 4u) << "three types and the bin";

    // Drops the sounds made while the armory opened, so the log holds only what the filter row
    // plays.
    audio->Clear();
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterToggle"));  // the tap runs a frame of its own
    // Read after the tap, whose own frame has already run. Times are counted from the end of that
    // frame, which is why the first click comes out at exactly 0.
    const double start = engine::Time::unscaledTimeAsDouble();
    std::vector<std::pair<double, float>> clicks;  // (seconds after the tap's frame, pitch)
    size_t seen = 0;
    // Reads only the log entries added since the last call, with seen as the position reached. A
    // click gets the time at which it is collected, so this has to run after every frame; the
    // times are then exact to one frame.
    auto collect = [&] {
        for (; seen < audio->entries().size(); ++seen) {
            const auto& e = audio->entries()[seen];
            if (e.kind == engine::RecordingAudioBackend::Kind::Play && e.clip.find("InventorySelection") != std::string::npos)
                clicks.emplace_back(engine::Time::unscaledTimeAsDouble() - start, e.params.pitch);
        }
    };
    collect();
    // Sixty frames of 5 ms cover 0.3 s, enough for the last click, due about 0.19 s after the
    // tap's frame. The short frames keep the measured times fine enough to tell the clicks apart.
    for (int f = 0; f < 60; ++f) {
        Frame(0.005f);
        collect();
        // About 0.1 s in, between the second and the third click, so the picture catches the
        // buttons in mid-slide.
        if (f == 20 && keep) {
            std::string err;
            for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}})
                ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/cards-" + std::to_string(w) + "x" +
                                                               std::to_string(h) + "-row-sliding.png",
                                                           w, h, &err))
                    << err;
        }
    }
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[0].first, 0) << "the first click sounds with the tap";
    const float pitches[] = {0.9f, 1.0f, 1.1f, 1.2f};
    for (size_t i = 0; i < 4; ++i) {
        // The tap's frame took 1/60 s of each wait; the frames after it are 5 ms.
        if (i > 0) {
            // Clicks are 0.07 s apart. Click 1 is due at 0.07 - 0.0167 = 0.0533 s and is seen at
            // the end of the frame that passes it, at 0.055 s. The tolerance is one 5 ms frame
            // plus a little for rounding.
            EXPECT_NEAR(clicks[i].first, 0.07 * static_cast<double>(i) - 1.0 / 60, 0.0051) << "click " << i;
        }
        EXPECT_NEAR(clicks[i].second, pitches[i], 1e-4) << "click " << i;
    }
    Frames(60);
    // Zero is the resting place of each button, so the slide must have ended fully and not just
    // come close.
    for (const auto& b : row->filterButtons) EXPECT_FLOAT_EQ(b->anchoredPosition.x, 0) << b->gameObject()->name();
    EXPECT_FLOAT_EQ(row->filterContainerCanvasGroup->alpha, 1);
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{720, 1280}}) {
        engine::Screen::SetSize(w, h);
        // A frame of zero length lays the screen out for the new size without moving time on.
        Frame(0);
        Shot(keep, std::to_string(w) + "x" + std::to_string(h) + "-row-open", w, h);
    }

    // Folding it by its toggle resets the filter once the fade is done.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterArmorButton"));
    Frame();
    ASSERT_EQ(m->Grid().Filter(), CardType::Armor);
    ASSERT_EQ(m->Grid().Cells().size(), 2u);
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterToggle"));
    // The filter already reads None after the tap's own frame. The row needs the 30 frames that
    // follow to fade before its object goes inactive.
    EXPECT_EQ(m->Grid().Filter(), CardType::None);
    Frames(30);
    EXPECT_FALSE(rowObject->activeSelf());
    EXPECT_EQ(m->Grid().Cells().size(), 6u);

    // Open again, filter, then another main panel: hidden at once, toggle off, filter reset.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterToggle"));
    Frames(40);
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterSpellButton"));
    Frame();
    ASSERT_EQ(m->Grid().Filter(), CardType::Spell);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle1"));
    // No frames are run between the tap on the other panel and these checks, so a row that faded
    // out here as it does by its toggle would fail.
    EXPECT_FALSE(rowObject->activeSelf());
    EXPECT_FALSE(row->filterVisibilityToggle->isOn());
    EXPECT_EQ(m->Grid().Filter(), CardType::None);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    Frames(30);
    EXPECT_FALSE(rowObject->activeSelf()) << "back on the armory the row is still folded";

    // Folded again during the slide-in: the buttons stop where they are, the row fades
    // out, and the clicks still due sound all the same.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterToggle"));
    // The tap's 1/60 s and three frames of 0.02 s make about 0.077 s. That is past the second
    // click at 0.07 s and short of the third at 0.14 s, so clearing the log now leaves exactly two
    // clicks to come.
    Frames(3, 0.02f);
    audio->Clear();
    // The toggle is set directly because a tap would run another frame and shift the timing.
    row->filterVisibilityToggle->SetIsOn(false);
    std::vector<float> stopped;
    for (const auto& b : row->filterButtons) stopped.push_back(b->anchoredPosition.x);
    // The first button slides in last, so it must still be on its way here; otherwise the check
    // that it stops would prove nothing.
    EXPECT_GT(stopped.front(), 0) << "the first button had not arrived";
    // Half a second and more, long enough for the fade, for the two clicks still due, and for a
    // slide that had not been stopped to show itself.
    Frames(30, 0.02f);
    for (size_t i = 0; i < row->filterButtons.size(); ++i)
        EXPECT_FLOAT_EQ(row->filterButtons[i]->anchoredPosition.x, stopped[i]) << i;
    EXPECT_FALSE(rowObject->activeSelf());
    EXPECT_EQ(audio->Count(engine::RecordingAudioBackend::Kind::Play, "InventorySelectionSound"), 2)
        << "the two clicks still due when the row folded";
}

// The loadout tabs on the screen: a tab switches the cards in the slots and the archer
// takes the new loadout's card; the boss loadout's tab says so.
TEST_F(SoulArmoryScene, TheLoadoutTabsSwitchTheCardsAndTheArchersValuesFollow) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    Archer* archer = Archer::Instance;
    ASSERT_TRUE(m && archer);
    auto bow = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Epic, BigDouble(30.0), CardType::Bow, 1);
    bow->attackDamagePercent = 5;
    m->AddItemToInventory(bow, true);
    // The bow waits in loadout 1 while loadout 0 is the active one, so owning it must not change
    // the archer yet.
    m->Loadouts().SetSlot(1, 0, bow);
    m->SetBossCardLoadoutIndex(2);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    Frames(30);
    // A missing tab gives "(none)", so the comparison fails with a readable text and the test does
    // not run into a null pointer.
    auto labelOf = [](const char* tab) {
        engine::GameObject* g = engine::UiTestDriver::FindAny(tab);
        return g ? g->GetComponentInChildren<engine::Label>(true)->text() : std::string("(none)");
    };
    // Tab names count from 1 while the loadout indices count from 0; the boss loadout's name
    // replaces the number.
    EXPECT_EQ(labelOf("CardLoadoutTab0"), "Loadout 1");
    EXPECT_EQ(labelOf("CardLoadoutTab2"), "Boss Tab");
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.0f);

    ASSERT_TRUE(engine::UiTestDriver::Click("CardLoadoutTab1"));
    Frames(5);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 1);
    EXPECT_EQ(m->GetEquippedItems()[0], bow);
    ASSERT_TRUE(m->EquippedSlots().Shows(0)) << "the slot shows the loadout's bow";
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.10f);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(2);
        Shot(keep, std::to_string(w) + "x" + std::to_string(h) + "-tabs", w, h);
    }
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLoadoutTab0"));
    Frames(5);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 0);
    EXPECT_FALSE(m->EquippedSlots().Shows(0));
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.0f);
}

// Extracting a Legendary card through the yes/no panel: its glow bursts on the screen a
// moment later and hides itself again; a Common card's extraction shows none.
TEST_F(SoulArmoryScene, ALegendaryExtractionBurstsInGoldAndACommonOneDoesNot) {
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    engine::GameObject* burst = m->ExtractionScreen().LegendaryBurst();
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->activeSelf());
    auto legendary = std::make_shared<Item>(12, 0, 0, 150, 0, Rarity::Legendary, BigDouble(40.0), CardType::Bow, 1);
    auto common = std::make_shared<Item>(12, 0, 0, 150, 0, Rarity::Common, BigDouble(40.0), CardType::Armor, 1);
    m->AddItemToInventory(legendary, true);
    m->AddItemToInventory(common, true);
    ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
    Frames(30);
    // Takes one card from the grid to the confirmed extraction. Only a single frame runs after the
    // yes, so the caller can still see the time before the burst. A failed assertion inside leaves
    // this lambda only, not the test.
    auto extract = [&](const std::shared_ptr<Item>& card) {
        ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, card)->gameObject()));
        Frames(15);
        ASSERT_TRUE(engine::UiTestDriver::Click("ExtractButton"));
        Frames(10);
        ASSERT_TRUE(engine::UiTestDriver::Click("YesButton"));
        Frame();
        ASSERT_FALSE(m->InventoryContainsItemByIdentity(card));
    };
    // The Common card goes first, while no burst has been started that could blur the result. Its
    // 20 frames are more than the 12 after which the Legendary one must show, so a burst started
    // by mistake would be seen.
    extract(common);
    Frames(20);
    EXPECT_FALSE(burst->activeSelf());
    extract(legendary);
    EXPECT_FALSE(burst->activeSelf()) << "it waits its delay";
    Frames(12);
    // Being active in the hierarchy also needs every parent to be active, which is more than the
    // burst's own flag says.
    EXPECT_TRUE(burst->activeInHierarchy()) << "shown over the armory screen";
    Frames(60);
    EXPECT_FALSE(burst->activeSelf()) << "gone once it faded";
}

}  // namespace

namespace {

// The detail view's card comes from its pool and goes back there; a Lvl Up restarts its
// animator into the flash, and the yes of an extraction sends it flying off the panel
// from where it stood on screen, then returns it to the pool in its first placement.
TEST_F(SoulArmoryScene, TheShownCardFlashesOnALvlUpAndFliesOutWhenExtracted) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    auto spare = std::make_shared<Item>(12, 0, 0, 150, 0, Rarity::Rare, BigDouble(40.0), CardType::Armor, 1);
    auto other = std::make_shared<Item>(8, 0, 0, 90, 0, Rarity::Common, BigDouble(20.0), CardType::Bow, 1);
    m->AddItemToInventory(spare, true);
    m->AddItemToInventory(other, true);
    // Far more soul power than one level costs, so the upgrade cannot fail for lack of it.
    m->UpdateSoulPowerText(BigDouble(1e6));
    engine::Screen::SetSize(1080, 1920);
    if (!m->Grid().RuntimeActive()) {
        ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
        Frames(30);
    }
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, spare)->gameObject()));
    Frames(15);
    engine::GameObject* view = m->GetPreviewCardView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetComponent<PooledId>(), nullptr) << "taken from the card view pool";
    auto* animator = view->GetComponent<engine::Animator>();
    auto* fx = view->GetComponent<CardViewFx>();
    ASSERT_TRUE(animator && fx);
    EXPECT_TRUE(animator->IsInState(m->Tuning().upgradeFxIdleStateName));

    // Lvl Up: the animator restarts into the flash and the view shows the new level only
    // after the wait.
    ASSERT_TRUE(engine::UiTestDriver::Click("CardUpgradeButton"));
    Frame();
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLvlUpButton"));
    Frame();
    // The item's level rises at once, while the refresh of the view waits in the routine until the
    // flash is over.
    EXPECT_EQ(spare->cLvl, 2);
    EXPECT_TRUE(animator->IsInState(m->Tuning().upgradeFxTriggerName));
    EXPECT_EQ(fx->pulses(), 1);
    EXPECT_TRUE(m->UpgradeFx().Routine().Running()) << "waiting for the flash before the refresh";
    Frames(40);
    EXPECT_FALSE(m->UpgradeFx().Routine().Running());
    EXPECT_TRUE(animator->IsInState(m->Tuning().upgradeFxIdleStateName)) << "back to idle after the flash";
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLvlUpBackButton"));
    Frames(5);
    // Leaving the level-up view may or may not leave the detail view open, so it is opened again
    // only when needed.
    if (!m->IsCardViewVisible()) {
        ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, spare)->gameObject()));
        Frames(15);
    }
    // The view and its components are fetched again, since the steps above may have put another
    // pooled view on show.
    view = m->GetPreviewCardView();
    ASSERT_NE(view, nullptr);
    animator = view->GetComponent<engine::Animator>();
    fx = view->GetComponent<CardViewFx>();
    auto* rect = engine::RectTransform::Of(view);
    // Both positions are taken before the extraction: the anchored one to compare with the next
    // view from the pool, the one on screen to see where the flight begins.
    const engine::Vector2 startAnchored = rect->anchoredPosition;
    const engine::Vector2 onScreen = rect->ScreenCenter();

    // Extract: the view moves onto the canvas where it stood and flies off.
    ASSERT_TRUE(engine::UiTestDriver::Click("ExtractButton"));
    Frames(5);
    ASSERT_TRUE(engine::UiTestDriver::Click("YesButton"));
    EXPECT_FALSE(m->InventoryContainsItemByIdentity(spare));
    EXPECT_FALSE(m->IsCardViewVisible());
    engine::Canvas* canvas = rect->canvas();
    ASSERT_NE(canvas, nullptr);
    // The panel closes at once, so the view has to hang from the canvas itself to stay visible
    // while it flies.
    EXPECT_EQ(view->transform().parent(), &canvas->transform());
    Frame();
    EXPECT_TRUE(view->activeInHierarchy());
    // The first frame of the flight may already have moved the card along y, which is why y is
    // allowed 12 and x only 2.
    EXPECT_NEAR(rect->ScreenCenter().x, onScreen.x, 2.0f);
    EXPECT_NEAR(rect->ScreenCenter().y, onScreen.y, 12.0f);
    EXPECT_TRUE(animator->IsInState(CardViewFx::ExtractTrigger));
    EXPECT_EQ(fx->flights(), 1);
    Frames(12);
    Shot(keep, "1080x1920-extract-flight", 1080, 1920);
    EXPECT_GT(std::abs(rect->ScreenCenter().y - onScreen.y), 40.0f) << "it flies";
    Frames(30);
    // Reading the old pointer is fine here, because the view is deactivated and kept by the pool,
    // not destroyed.
    EXPECT_FALSE(view->activeSelf()) << "back in its pool after the flight";

    // The next card shown takes a view in its first placement again.
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, other)->gameObject()));
    Frames(15);
    engine::GameObject* next = m->GetPreviewCardView();
    ASSERT_NE(next, nullptr);
    // The pool may hand out the view that has just flown, so position, scale, alpha and animator
    // state must all be back at their starting values.
    EXPECT_EQ(engine::RectTransform::Of(next)->anchoredPosition, startAnchored);
    EXPECT_EQ(next->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(next->GetComponent<engine::PanelGroup>()->alpha, 1.0f);
    EXPECT_TRUE(next->GetComponent<engine::Animator>()->IsInState(m->Tuning().upgradeFxIdleStateName));
}

// The template rules: each view kind has its own pool tag, so none is forced to a copy;
// a template sharing the plain view's tag always is, and artifacts use their own frame.
TEST_F(SoulArmoryScene, CardViewTemplatesPoolByTheirOwnTags) {
    SoulArmoryManagerBody* m = SoulArmoryManagerBody::Running();
    ASSERT_NE(m, nullptr);
    const CardViewTemplates& templates = m->Templates();
    EXPECT_FALSE(templates.ShouldForceInstantiate(templates.Card()));
    EXPECT_FALSE(templates.ShouldForceInstantiate(templates.Eternal()));
    EXPECT_FALSE(templates.ShouldForceInstantiate(templates.Artifact()));
    // Without a template there is no tag to find a pool by, so the answer is to force a copy.
    EXPECT_TRUE(templates.ShouldForceInstantiate(nullptr));
    engine::GameObject* twin = Card::CreateTemplate("TwinCard", nullptr);
    // With the plain card's tag on it, the twin could not be told apart from that card by its
    // pool, so it has to be copied.
    twin->AddComponent<PooledId>()->tag = templates.Card()->GetComponent<PooledId>()->tag;
    EXPECT_TRUE(templates.ShouldForceInstantiate(twin));
    // Comparing the twin with itself makes the tags equal for certain, so only the rule about
    // blank tags can give false.
    twin->GetComponent<PooledId>()->tag = " ";
    EXPECT_FALSE(CardViewTemplates::HasSharedPoolTag(twin, twin)) << "a blank tag is no pool";

    EXPECT_EQ(templates.ArtifactPreview(), templates.Artifact());
    // The eternal frame counts as an artifact preview too, though it is a template of its own;
    // only the plain card does not.
    EXPECT_TRUE(templates.IsArtifactPreview(templates.Eternal()));
    EXPECT_FALSE(templates.IsArtifactPreview(templates.Card()));
    EXPECT_FALSE(templates.IsFallbackEternalPreview(templates.Eternal()))
        << "the armory has its own eternal frame";
    // The twin was made by this test and belongs to no pool, so the test removes it itself.
    engine::Destroy(twin);
}

}  // namespace
