#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/CardColorConfig.h"
#include "cards/SoulArmoryManager.h"
#include "combat/archer/Archer.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"

using engine::BigDouble;

namespace {

class SoulArmoryScene : public vtest::QuietGameScene {
protected:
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
    SoulArmoryManager* m = SoulArmoryManager::Instance;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->equippedCardSlots.size(), 3u);
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    ASSERT_NE(bar, nullptr);
    engine::RectTransform* frame = bar->MainPanelContent(bar->soulArmoryPanelIndex);
    ASSERT_NE(frame, nullptr);
    for (const auto& slot : m->equippedCardSlots) {
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->transform().IsChildOf(&frame->transform())) << "the slots sit in the soul armory frame";
    }

    auto bow = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Epic, BigDouble(30.0), CardType::Bow, 1);
    bow->attackDamagePercent = 5;
    m->AddItemToInventory(bow, true);
    m->cardLoadouts[1][0] = bow;
    m->SwitchCardLoadout(1);
    ASSERT_TRUE(m->equippedCardInstances[0]);
    EXPECT_FALSE(m->equippedCardInstances[1]);
    Card* view = m->equippedCardInstances[0]->GetComponent<Card>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundItem, bow);
    EXPECT_EQ(view->cardImage->color, CardColorConfig::RarityPrimaryColor(Rarity::Epic));
    EXPECT_EQ(view->SpawnedStatLineCount(), 2);
    EXPECT_TRUE(view->transform().IsChildOf(&m->equippedCardSlots[0]->transform()));

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    EXPECT_FLOAT_EQ(archer->equippedBowFinalDamageMultiplier, 1.10f) << "the field's archer takes the card";
    m->SwitchCardLoadout(0);
    EXPECT_FLOAT_EQ(archer->equippedBowFinalDamageMultiplier, 1.0f);
    EXPECT_FALSE(m->equippedCardInstances[0]);
}

}  // namespace

namespace {

void Shot(const char* keep, const std::string& name, int w, int h) {
    if (!keep) return;
    std::string err;
    ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/cards-" + name + ".png", w, h, &err)) << err;
}

InventoryCardUI* CellOf(SoulArmoryManager* m, const std::shared_ptr<Item>& card) {
    for (InventoryCardUI* cell : m->allInventoryCards)
        if (cell && cell->itemData == card) return cell;
    return nullptr;
}

// The screen from the bar: the grid lists the cards, a tap opens the detail view with its
// fade, the card equips, levels, goes through the yes/no panel and comes back from the
// deleted-card view. With VELLISK_SHOT_DIR set the frames are kept.
TEST_F(SoulArmoryScene, TheScreenListsEquipsLevelsExtractsAndRestores) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    SoulArmoryManager* m = SoulArmoryManager::Instance;
    ASSERT_NE(m, nullptr);
    std::vector<std::shared_ptr<Item>> cards;
    const Rarity rarities[] = {Rarity::Legendary, Rarity::Epic, Rarity::Rare, Rarity::Uncommon, Rarity::Common};
    for (int i = 0; i < 7; ++i) {
        auto card = std::make_shared<Item>(12 + i, 0, 0, 150, 0, rarities[i % 5], BigDouble(40.0 + i),
                                           static_cast<CardType>(i % 3), 1);
        card->ratingAttack = "A";
        m->AddItemToInventory(card, true);
        cards.push_back(card);
    }
    m->UpdateSoulPowerText(BigDouble(500.0));
    m->SaveAllCardLoadouts();
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        engine::Screen::SetSize(w, h);
        Frame();
        if (!m->inventoryCardsRuntimeActive) {
            ASSERT_TRUE(engine::UiTestDriver::Click("MainToggle3"));
            Frames(30);
        }
        ASSERT_EQ(m->allInventoryCards.size(), 7u) << tag;
        Shot(keep, tag + "-grid", w, h);

        InventoryCardUI* cell = CellOf(m, cards[1]);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(engine::UiTestDriver::Click(cell->gameObject())) << tag;
        Frame();
        ASSERT_TRUE(m->IsCardViewVisible()) << tag;
        Frames(20);  // the fade
        Shot(keep, tag + "-detail", w, h);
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
    EXPECT_EQ(m->equippedItems[0], bow);
    ASSERT_TRUE(m->equippedCardInstances[0]);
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
    engine::Input::QueueTouch(0, at, engine::TouchPhase::Began);
    Frames(40);
    engine::Input::QueueTouch(0, at, engine::TouchPhase::Ended);
    Frame();
    ASSERT_TRUE(m->isMultiSelectMode);
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[1])->gameObject()));
    Frame();
    EXPECT_EQ(m->selectedCards.size(), 2u);
    EXPECT_EQ(SoulArmoryManager::GetButtonLabel(m->extractAllButton.get()), "Extract Selected");
    Shot(keep, "1080x1920-multiselect", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("EndMultiSelectButton"));
    Frame();
    EXPECT_FALSE(m->isMultiSelectMode);

    // The bow filter narrows the grid; lock mode locks two cards and keeps them.
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterBowButton"));
    Frame();
    for (InventoryCardUI* c : m->allInventoryCards) EXPECT_EQ(c->itemData->cardType, CardType::Bow);
    Shot(keep, "1080x1920-filtered", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("FilterBowButton"));
    Frame();
    EXPECT_EQ(m->allInventoryCards.size(), 7u);
    ASSERT_TRUE(engine::UiTestDriver::Click("StartLockModeButton"));
    Frame();
    ASSERT_TRUE(m->isLockSelectMode);
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[5])->gameObject()));
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, cards[6])->gameObject()));
    Frame();
    Shot(keep, "1080x1920-lockmode", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("EndLockModeButton"));
    Frame();
    EXPECT_FALSE(m->isLockSelectMode);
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
    Frames(40);
    EXPECT_EQ(bow->cLvl, 2);
    EXPECT_LT(m->totalSoulPower, BigDouble(500.0));
    // Holding keeps levelling; the cost line and the next level's card follow.
    const engine::Vector2 lvlUp = engine::UiTestDriver::ScreenCenterOf(m->lvlUpButton->gameObject());
    engine::Input::QueueTouch(0, lvlUp, engine::TouchPhase::Began);
    Frames(45);
    engine::Input::QueueTouch(0, lvlUp, engine::TouchPhase::Ended);
    Frames(5);
    EXPECT_GT(bow->cLvl, 3);
    EXPECT_EQ(m->upgradeCostText->text(), "Cost: <sprite name=\"SoulPowerIcon\"> " +
                                              NumberFormatter::FormatCurrency(SoulArmoryManager::CalculateUpgradeCost(bow.get())));
    ASSERT_TRUE(m->upgradePreviewCardInstance);
    EXPECT_EQ(m->upgradePreviewCardInstance->GetComponent<Card>()->boundItem->cLvl, bow->cLvl + 1);
    Shot(keep, "1080x1920-levelled", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("CardLvlUpBackButton"));
    ASSERT_TRUE(engine::UiTestDriver::Click("ClosePreviewButton"));
    Frame();

    // Extract an unequipped card through the yes/no panel, then restore it.
    auto spare = cards[4];  // Common armour
    const BigDouble before = m->totalSoulPower;
    ASSERT_TRUE(engine::UiTestDriver::Click(CellOf(m, spare)->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("ExtractButton"));
    Frames(10);
    Shot(keep, "1080x1920-extract", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click("YesButton"));
    Frames(10);
    EXPECT_FALSE(m->InventoryContainsItemByIdentity(spare));
    EXPECT_EQ(m->totalSoulPower, before + BigDouble(44.0));
    ASSERT_TRUE(engine::UiTestDriver::Click("DeletedCardsFilterButton"));
    Frames(5);
    ASSERT_EQ(m->allInventoryCards.size(), 1u);
    Shot(keep, "1080x1920-deleted", 1080, 1920);
    ASSERT_TRUE(engine::UiTestDriver::Click(m->allInventoryCards[0]->gameObject()));
    Frames(15);
    ASSERT_TRUE(engine::UiTestDriver::Click("EquipButton"));  // reads "Restore" here
    Frames(5);
    EXPECT_TRUE(m->InventoryContainsItemByIdentity(spare));
    EXPECT_NEAR(m->totalSoulPower.ToDouble(), before.ToDouble(), 1e-9);  // the refund is what was paid
}

}  // namespace
