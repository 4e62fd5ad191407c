// The armory screen in the game scene as the game builds it from data/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/TooltipSystem.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "armory/DrawItemButton.h"
#include "armory/ItemButton.h"
#include "armory/LevelManager.h"
#include "armory/PlayerStats.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "economy/CurrencyManager.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"

using engine::UiTestDriver;

namespace {

class ArmoryScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(2);
        bar = ButtonHighlightManager::Instance;
        armory = ArmoryManager::Instance;
        bows = BowManager::Instance;
        capes = ArmorManager::Instance;
        book = CurrencyManager::Instance;
        ASSERT_TRUE(bar && armory && bows && capes && book && PlayerStats::Instance);
    }
    void Open() {
        bar->OnMainToggleClicked(2);
        Frames(70);
        ASSERT_TRUE(bar->IsMainPanelOpen(2));
    }
    template <class Button>
    int Unlocked(const std::vector<engine::Ref<Button>>& tiles) {
        int n = 0;
        for (const auto& t : tiles) n += t && t->IsUnlocked();
        return n;
    }
    DrawBowButton* BowDraw(int count) {
        for (DrawBowButton* b : engine::FindObjectsOfType<DrawBowButton>())
            if (b->numberOfItems == count) return b;
        return nullptr;
    }
    void Shot(const std::string& name, int w, int h) {
        if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + ".png", w, h, &err)) << err;
        }
    }
    ButtonHighlightManager* bar = nullptr;
    ArmoryManager* armory = nullptr;
    BowManager* bows = nullptr;
    ArmorManager* capes = nullptr;
    CurrencyManager* book = nullptr;
};

TEST_F(ArmoryScreen, BothTabsListTheWholeCatalogueWithOnlyTheStandardItemsEquipped) {
    Open();
    EXPECT_EQ(bows->Buttons().size(), bows->allItems.size());
    EXPECT_EQ(capes->Buttons().size(), capes->allItems.size());
    EXPECT_EQ(Unlocked(bows->Buttons()), 0) << "a fresh slot owns nothing";
    ASSERT_TRUE(PlayerStats::Instance->equippedBow);
    EXPECT_EQ(PlayerStats::Instance->equippedBow->bowName, "Standard Bow");
    EXPECT_EQ(PlayerStats::Instance->equippedArmor->armorName, "Standard Armor");
    EXPECT_TRUE(armory->IsBowTabActive());
    ASSERT_TRUE(UiTestDriver::Click(armory->showArmorsButton->gameObject()));
    Frames(30);
    EXPECT_TRUE(armory->IsArmorTabActive());
    EXPECT_FLOAT_EQ(armory->armorUIGroup->alpha, 1);
    EXPECT_FLOAT_EQ(armory->bowUIGroup->alpha, 0);
}

TEST_F(ArmoryScreen, ADrawSpendsShardsShowsNewTilesAndRaisesTheArchersDamage) {
    Open();
    DrawBowButton* ten = BowDraw(10);
    ASSERT_NE(ten, nullptr);
    ASSERT_TRUE(ten->costText);
    EXPECT_EQ(ten->costText->text(), std::to_string(ten->cost));
    EXPECT_FALSE(ten->button->interactable) << "no shards yet";
    book->AddSoulShards(ten->cost + 5);
    EXPECT_TRUE(ten->button->interactable);

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    const engine::BigDouble before = archer->CalculateFinalDamage();
    ASSERT_TRUE(UiTestDriver::Click(ten->button->gameObject()));
    EXPECT_EQ(book->soulShards, 5);
    EXPECT_TRUE(bows->drawPanel->activeInHierarchy());
    int shown = 0, fresh = 0;
    for (const auto& tile : bows->DrawTiles())
        if (tile && tile->gameObject()->activeSelf()) {
            ++shown;
            fresh += tile->newIndicatorObject->activeSelf() && tile->newIndicatorText->text() == "NEW";
        }
    EXPECT_EQ(shown, 10);
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(LevelManager::Instance->currentBowLevel, 1 + (LevelManager::Instance->bowLevels[0].requiredPoints <= 10));
    EXPECT_GT(bows->GetTotalBowLevels(), 0);
    EXPECT_GT(archer->CalculateFinalDamage(), before) << "the summed bow levels push the final damage";
    EXPECT_FLOAT_EQ(PlayerStats::Instance->globalFinalDamageMult, 1 + 0.01f * bows->GetTotalBowLevels());
    EXPECT_EQ(armory->totalBowBonusText->text(),
              "Total Final Damage from All Levels:  " + std::to_string(bows->GetTotalBowLevels()) + ".0%");

    ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
    EXPECT_FALSE(bows->drawPanel->activeSelf());
}

// While the onboarding guide offers the first draw it reads "FREE" and costs nothing.
TEST_F(ArmoryScreen, TheGuidedFirstDrawIsFree) {
    Open();
    DrawBowButton* one = BowDraw(1);
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->button->interactable);
    engine::Transform* guided = &one->transform();
    BowManager::hooks.isIntroGuidedDrawFree = [guided](engine::Transform* t) { return t == guided; };
    Frames(1);
    EXPECT_EQ(one->costText->text(), "FREE");
    EXPECT_TRUE(one->button->interactable);
    ASSERT_TRUE(UiTestDriver::Click(one->button->gameObject()));
    EXPECT_EQ(bows->GetTotalBowLevels(), 1);
    EXPECT_EQ(book->soulShards, 0);
    BowManager::hooks.isIntroGuidedDrawFree = nullptr;
    Frames(1);
    EXPECT_EQ(one->costText->text(), std::to_string(one->cost));
}

TEST_F(ArmoryScreen, ADoubleTapEquipsAndTheCardShowsTheGainAgainstTheEquippedBow) {
    Open();
    // Own a stronger bow than the standard one.
    std::shared_ptr<const Bow> strong = bows->FindByName("Silver Recurve");
    ASSERT_TRUE(strong);
    bows->AddBowToInventory(strong);
    bows->PopulateBowList();
    Frames(2);
    BowButton* tile = nullptr;
    for (const auto& b : bows->Buttons())
        if (b && b->item == strong) tile = b.get();
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->IsPingVisible()) << "the best owned bow that beats the equipped one";

    ASSERT_TRUE(UiTestDriver::Click(tile->gameObject()));  // one tap: select and preview
    EXPECT_EQ(armory->selectedBow, strong);
    EXPECT_EQ(armory->bowCard.bonus->text(), "DMG: +160.0%");
    EXPECT_EQ(armory->bowCard.level->text(), "Lvl 1");
    // The standard bow is equipped but only known (level 0): it compares at 0.9 of its 100 %.
    EXPECT_EQ(armory->bowCard.deltaValue->text(), "+70.0%");
    EXPECT_TRUE(armory->bowCard.deltaImage->gameObject()->activeSelf());
    EXPECT_TRUE(armory->bowCard.equipButton->interactable);
    EXPECT_FALSE(tile->newIndicatorObject->activeSelf()) << "selecting clears NEW";

    Frames(30);  // long enough apart that the next two taps are a double tap of their own
    EXPECT_EQ(PlayerStats::Instance->equippedBow->bowName, "Standard Bow") << "a single tap does not equip";
    engine::Ref<engine::GameObject> tapped = tile->gameObject();
    ASSERT_TRUE(UiTestDriver::Click(tapped.get()));
    ASSERT_TRUE(tapped) << "the first tap of the pair rebuilt nothing";
    ASSERT_TRUE(UiTestDriver::Click(tapped.get()));
    EXPECT_EQ(PlayerStats::Instance->equippedBow, strong);
    EXPECT_EQ(MyGame::PPAdapter::GetString("equippedBowName"), "Silver Recurve");
    EXPECT_FLOAT_EQ(Archer::Instance->bowDamage, 1.6f);
    EXPECT_EQ(armory->bowCard.deltaValue->text(), "+0.0%");
    EXPECT_FALSE(armory->bowCard.equipButton->interactable);
}

TEST_F(ArmoryScreen, TheCapeTotalsTooltipShowsTheDamageReduction) {
    Open();
    for (int i = 0; i < 12; ++i) capes->AddArmorToInventory(capes->allItems[static_cast<size_t>(i % 4)]);
    EXPECT_EQ(capes->GetTotalArmorLevels(), 4);
    for (auto& r : capes->playerInventory) r.level = r.level > 0 ? 3 : 0;
    capes->NotifyLevelsChanged();
    EXPECT_EQ(armory->totalArmorText->text(), "Total Armor Bonus from All Levels: 120");
    EXPECT_EQ(LifeManager::Instance->flatArmorFromLevels, 120);
    ASSERT_TRUE(UiTestDriver::Click(armory->showArmorsButton->gameObject()));
    Frames(30);
    ASSERT_TRUE(UiTestDriver::Click(armory->totalArmorButton->gameObject()));
    Frames(2);
    ASSERT_TRUE(TooltipSystem::Instance && TooltipSystem::Instance->tooltipText);
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "Damage Reduction: 2.7%");
}

// What the fight shows: the upgrade screen's attack value grows with the bows drawn.
TEST_F(ArmoryScreen, ADrawRaisesTheAttackTheUpgradeScreenShows) {
    Archer* archer = Archer::Instance;
    ASSERT_TRUE(archer && archer->damageText);
    bar->OnMainToggleClicked(0);
    Frames(70);
    const std::string before = archer->damageText->text();
    Shot("fight-before-draw-720x1280", 720, 1280);
    book->AddSoulShards(900);
    Open();
    for (int i = 0; i < 10; ++i) {  // the draw panel covers the screen until it is closed
        ASSERT_TRUE(UiTestDriver::Click(BowDraw(10)->button->gameObject()));
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
    }
    ASSERT_TRUE(UiTestDriver::Click(armory->bowUpgradeAllButton->gameObject()));
    if (bows->drawPanel->activeSelf()) {
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
    }
    bar->OnMainToggleClicked(0);
    Frames(70);
    EXPECT_NE(archer->damageText->text(), before);
    std::printf("attack shown before the draws %s, after %s\n", before.c_str(), archer->damageText->text().c_str());
    EXPECT_GT(PlayerStats::Instance->globalFinalDamageMult, 1.1f) << "100 bows and their upgrades";
    Shot("fight-after-draw-720x1280", 720, 1280);
}

// Through the drawing code at two phone sizes; VELLISK_SHOT_DIR keeps the PNGs.
TEST_F(ArmoryScreen, TheScreenDrawsAtPhoneSizes) {
    book->AddSoulShards(500);
    Open();
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(UiTestDriver::Click(armory->showBowsButton->gameObject()));
        Frames(30);
        Shot("armory-bows-" + tag, w, h);
        ASSERT_TRUE(UiTestDriver::Click(BowDraw(10)->button->gameObject()));
        Frames(5);
        Shot("armory-bow-draw-" + tag, w, h);
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
        Frames(5);
        // The strongest owned bow that is not the equipped one: the card shows its gain.
        engine::Ref<engine::GameObject> best;
        float strength = 0;
        for (const auto& b : bows->Buttons())
            if (b && b->IsUnlocked() && b->item != PlayerStats::Instance->equippedBow &&
                bows->GetBowDamage(b->item.get()) > strength) {
                strength = bows->GetBowDamage(b->item.get());
                best = b->gameObject();
            }
        ASSERT_TRUE(best) << tag;
        ASSERT_TRUE(UiTestDriver::Click(best.get()));
        Frames(30);
        Shot("armory-bows-selected-" + tag, w, h);
        ASSERT_TRUE(UiTestDriver::Click(best.get()));
        ASSERT_TRUE(best);
        ASSERT_TRUE(UiTestDriver::Click(best.get()));  // a double tap equips
        Frames(5);
        EXPECT_EQ(armory->bowCard.deltaValue->text(), "+0.0%") << tag;
        Shot("armory-bows-equipped-" + tag, w, h);
        ASSERT_TRUE(UiTestDriver::Click(armory->showArmorsButton->gameObject()));
        Frames(30);
        Shot("armory-capes-" + tag, w, h);
        engine::GameObject* panel = engine::GameObject::Find("ArmoryPanel");
        ASSERT_NE(panel, nullptr);
        for (engine::Label* label : panel->GetComponentsInChildren<engine::Label>())
                EXPECT_FALSE(label->isOverflowing()) << tag << " " << label->gameObject()->name() << ": " << label->text();
    }
}

}  // namespace
