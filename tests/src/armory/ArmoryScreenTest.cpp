// The armory screen in the game scene as the game builds it from data/.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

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
#include "armory/SpawnInfoDisplay.h"
#include "armory/TotalStatsPanel.h"
#include "app/format/NumberFormatter.h"
#include "engine/ui/RectTransform.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "economy/CurrencyManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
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

// Runs against the game scene, so tests work through its live singletons. The pointers are
// borrowed from the scene and are set again for each test.
class ArmoryScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Comes before the scene is built so that its managers do not load values saved by an
        // earlier test; the expectation that a fresh slot owns nothing rests on this.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(2);
        bar = ButtonHighlightManager::Instance;
        armory = ArmoryManager::Instance;
        bows = BowManager::Instance;
        capes = ArmorManager::Instance;
        book = CurrencyManager::Instance;
        // A fatal failure in SetUp keeps the test body from running, so tests use these pointers
        // without checking them again.
        ASSERT_TRUE(bar && armory && bows && capes && book && PlayerStats::Instance);
    }
    // Main toggle 2 opens the armory, and 70 frames let the opening finish before the state is
    // checked. A failed ASSERT in a helper like this one leaves only the helper; the calling test
    // carries on.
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
    // The first press of the panel's button skips the reveal, the second closes the panel.
    void SkipTheReveal() {
        // Call this only while a reveal is running: with no reveal the same press closes the
        // panel.
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
        Frames(6);  // the skipped tile's last short waits
        ASSERT_FALSE(bows->IsDrawing());
    }
    void SkipAndClose() {
        SkipTheReveal();
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
        ASSERT_FALSE(bows->drawPanel->activeSelf());
    }
    // Tells the draw buttons apart by how many items they give and returns null when none matches.
    // The search leaves out inactive objects, so the armory's bow tab has to be open first.
    DrawBowButton* BowDraw(int count) {
        for (DrawBowButton* b : engine::FindObjectsOfType<DrawBowButton>())
            if (b->numberOfItems == count) return b;
        return nullptr;
    }
    // Does nothing unless VELLISK_SHOT_DIR is set, so ordinary runs write no files. When it is
    // set, a screenshot that cannot be saved fails the test.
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
    // Equipped does not mean owned: no tile counts as unlocked, yet the standard pair is already
    // in use.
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
    // Five more than the price, so the 5 left after the click proves that exactly the cost was
    // taken. The button follows the balance at once, without a frame in between.
    book->AddSoulShards(ten->cost + 5);
    EXPECT_TRUE(ten->button->interactable);

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    const engine::BigDouble before = archer->CalculateFinalDamage();
    ASSERT_TRUE(UiTestDriver::Click(ten->button->gameObject()));
    EXPECT_EQ(book->soulShards, 5);
    EXPECT_TRUE(bows->drawPanel->activeInHierarchy());
    EXPECT_TRUE(bows->IsDrawing()) << "the tiles come one after another";
    // The click has already paid for all ten, but the tiles arrive singly, so right after it fewer
    // than ten exist.
    EXPECT_LT(bows->DrawTiles().size(), 10u);
    SkipTheReveal();
    EXPECT_TRUE(bows->drawPanel->activeInHierarchy()) << "the first press only skips";
    int shown = 0, fresh = 0;
    for (const auto& tile : bows->DrawTiles())
        if (tile && tile->gameObject()->activeSelf()) {
            ++shown;
            // The sum adds 1 for each visible tile marked NEW. A draw may repeat a bow, so the
            // test can only ask for at least one.
            fresh += tile->newIndicatorObject->activeSelf() && tile->newIndicatorText->text() == "NEW";
        }
    EXPECT_EQ(shown, 10);
    EXPECT_GT(fresh, 0);
    // Ten draws count as 10 points. The comparison adds 1 as a bool: a first threshold of 10 gives
    // level 2, one of 11 leaves level 1.
    EXPECT_EQ(LevelManager::Instance->currentBowLevel, 1 + (LevelManager::Instance->bowLevels[0].requiredPoints <= 10));
    EXPECT_GT(bows->GetTotalBowLevels(), 0);
    EXPECT_GT(archer->CalculateFinalDamage(), before) << "the summed bow levels push the final damage";
    // Each summed level is worth one percent: 7 levels give a factor of 1.07 and the text 7.0%.
    EXPECT_FLOAT_EQ(PlayerStats::Instance->globalFinalDamageMult, 1 + 0.01f * bows->GetTotalBowLevels());
    EXPECT_EQ(armory->totalBowBonusText->text(),
              "Total Final Damage from All Levels:  " + std::to_string(bows->GetTotalBowLevels()) + ".0%");

    ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
    EXPECT_FALSE(bows->drawPanel->activeSelf());
}

TEST_F(ArmoryScreen, TheChancePanelOpensAtTheDrawLevelAndListsRaritiesInOrder) {
    Open();
    auto* chances = engine::FindObjectOfType<SpawnInfoDisplay>(true);
    ASSERT_NE(chances, nullptr);
    EXPECT_FALSE(chances->IsPanelVisible());
    // Level 7 lies beyond the five rows, so the panel opens on the last one and shows Level 5. The
    // chances are entered out of order to show that the list is sorted by rarity, and 0.5 checks
    // that a fraction is kept while 10 prints without decimals.
    bows->spawnConfigurations.resize(5);
    bows->spawnConfigurations[4].spawnChances = {{BowRarity::Legendary, 10}, {BowRarity::Common, 40},
                                                 {BowRarity::Rare, 50}, {BowRarity::Divine, 0.5f}};
    // An empty row must still get a page, with a notice in place of the list; one step left from
    // the fifth row reaches it.
    bows->spawnConfigurations[3].spawnChances.clear();
    LevelManager::Instance->currentBowLevel = 7;
    ASSERT_TRUE(UiTestDriver::Click(chances->bowInfoButton->gameObject()));
    EXPECT_TRUE(chances->IsPanelVisible());
    EXPECT_EQ(chances->categoryTitleText->text(), "Bows Spawn Chances");
    EXPECT_EQ(chances->infoText->text(),
              "<align=center><b><color=white><size=110%>Level 5</size></b></align></color>\n\n"
              "<color=#CCCCCC>Common</color> 40%\n<color=#99CCFF>Rare</color> 50%\n"
              "<color=#FF8000>Legendary</color> 10%\n<color=#FFFFFF>Divine</color> 0.5%\n");
    EXPECT_TRUE(chances->leftButton->interactable);
    EXPECT_FALSE(chances->rightButton->interactable);

    ASSERT_TRUE(UiTestDriver::Click(chances->leftButton->gameObject()));
    EXPECT_EQ(chances->infoText->text(),
              "<align=center><b><color=white><size=110%>Level 4</size></b></align></color>\n\n"
              "<align=center>No specific chances defined.</align>\n");
    EXPECT_TRUE(chances->rightButton->interactable);
    ASSERT_TRUE(UiTestDriver::Click(chances->okButton->gameObject()));
    EXPECT_FALSE(chances->IsPanelVisible());

    // Capes at level 0 open on the first row; a kind without a table shows the error.
    LevelManager::Instance->currentArmorLevel = 0;
    chances->ShowSpawnInfo("Armor");
    EXPECT_EQ(chances->CurrentLevelIndex(), 0);
    EXPECT_EQ(chances->categoryTitleText->text(), "Capes Spawn Chances");
    // rfind with position 0 matches only at the start, so this is a prefix check; the rows after
    // the heading come from the game's data and are left open. This heading carries no colour or
    // size tags, unlike the bow ones.
    EXPECT_EQ(chances->infoText->text().rfind("<align=center><b>Level 1</b></align>\n\n", 0), 0u);
    // The spell screen's info button reads the spell draw's table.
    ASSERT_TRUE(chances->spellInfoButton) << "wired by the spell screen";
    chances->ShowSpawnInfo("Spell");
    EXPECT_EQ(chances->categoryTitleText->text(), "Spells Spawn Chances");
    EXPECT_EQ(chances->infoText->text().rfind("<align=center><b>Level 1</b></align>\n\n<color=#CCCCCC>Common</color> ", 0), 0u)
        << chances->infoText->text();
    chances->petChances = {};
    chances->ShowSpawnInfo("Pet");
    EXPECT_EQ(chances->categoryTitleText->text(), "Spawn Chances");
    EXPECT_EQ(chances->infoText->text(), "<align=center>Error loading data.</align>");
    EXPECT_FALSE(chances->leftButton->interactable);
    EXPECT_FALSE(chances->rightButton->interactable);
    chances->HidePanel();
}

// Every draw lands on Mythic: a count-up for each tile.
void DrawOnlyMythics(BowManager* bows) {
    // Mythic is added at each level so that the current one allows it, whichever that is. The
    // chance table is then cut to one row with Mythic at 100, which leaves no other result.
    for (auto& row : LevelManager::Instance->bowLevels) row.unlockedBowRarities.push_back(BowRarity::Mythic);
    bows->spawnConfigurations = {{BowRarity::Common, {{BowRarity::Mythic, 100}}}};
}

TEST_F(ArmoryScreen, ClosingDuringACountUpShowsTheRestAtOnceWithOneSound) {
    DrawOnlyMythics(bows);
    book->AddSoulShards(1000);
    Open();
    engine::RecordingAudioBackend* audio = engine::Audio::Record();
    ASSERT_TRUE(UiTestDriver::Click(BowDraw(10)->button->gameObject()));
    Frames(30);
    ASSERT_TRUE(bows->IsDrawing());
    // A copy of the list, so it has to be fetched again after the skip to see the new tiles.
    std::vector<engine::Ref<BowButton>> tiles = bows->DrawTiles();
    ASSERT_EQ(tiles.size(), 1u) << "the first Mythic is still counting up";
    EXPECT_GT(audio->Count(engine::RecordingAudioBackend::Kind::Play), 0) << "the count-up ticks";

    // Drops the ticks recorded so far, leaving only what the skip itself plays.
    audio->Clear();
    SkipTheReveal();
    tiles = bows->DrawTiles();
    ASSERT_EQ(tiles.size(), 10u) << "the rest appear at once";
    // The first tile was cut off in mid-animation, so its scale, alpha and colours have to be put
    // back to rest values, just as the nine added by the skip have to start there.
    for (const auto& tile : tiles) {
        EXPECT_FLOAT_EQ(tile->transform().localScale().x, 1) << "focus reset";
        EXPECT_FLOAT_EQ(tile->group->alpha, 1);
        EXPECT_EQ(tile->rarityColorImage->color, tile->baseRarityColor) << "on its real rarity";
        EXPECT_EQ(tile->iconImage->color, tile->baseIconColor);
    }
    int plays = 0;
    for (const auto& e : audio->entries()) plays += e.kind == engine::RecordingAudioBackend::Kind::Play;
    EXPECT_EQ(plays, 1) << "one sound for the whole rest of the draw";
    const auto* last = audio->Last(engine::RecordingAudioBackend::Kind::Play);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->clip, "CardLegendarySound") << "a high rarity wins the sound";
    ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
    EXPECT_FALSE(bows->drawPanel->activeSelf());
}

TEST_F(ArmoryScreen, UpgradeAllRevealsTheItemsItUnlocked) {
    Open();
    bows->InitializeInventory();
    auto& first = bows->playerInventory[0];
    const std::shared_ptr<const Bow> firstItem = first.item;
    // Level 1 with 4 of 4 progress is one upgrade ready to take. That upgrade unlocks the bow that
    // follows in the catalogue, and this is the single tile expected; the upgraded bow itself gets
    // none.
    first.level = 1;
    first.progress = 4;
    first.maxProgress = 4;
    const int index = bows->CatalogueIndex(firstItem.get());
    ASSERT_GE(index, 0);
    ASSERT_LT(index + 1, static_cast<int>(bows->allItems.size()));
    const std::shared_ptr<const Bow> next = bows->allItems[static_cast<size_t>(index + 1)];
    ASSERT_TRUE(bows->UpgradeAll());
    EXPECT_TRUE(bows->drawPanel->activeSelf());
    SkipTheReveal();
    std::vector<engine::Ref<BowButton>> tiles = bows->DrawTiles();
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->item, next);
    EXPECT_EQ(tiles[0]->newIndicatorText->text(), "NEW");
}

TEST_F(ArmoryScreen, TileStepsShowTheHiddenRarityAndCapesKeepTheirShakeSide) {
    Open();
    std::shared_ptr<const Bow> ultimate;
    for (const auto& b : bows->allItems)
        if (b->rarity == BowRarity::Ultimate) ultimate = b;
    ASSERT_TRUE(ultimate);
    // The tiles are made straight from the draw prefab, so each reveal step can be called on its
    // own, without a draw and its timing.
    auto* bowTile = engine::Instantiate(bows->drawButtonPrefab.get(), &bows->drawListContent->transform(), false)
                        ->GetComponent<BowButton>();
    ASSERT_NE(bowTile, nullptr);
    bowTile->Initialize(ultimate, 0, 1, 4, false);  // owned: the glow shows
    bowTile->ApplyRarityStepVisual(BowRarity::Ultimate, true);
    // The step hides what was drawn: the icon becomes a nearly black shape, and only the faint
    // rarity colour and the slightly shrunk glow hint at the rarity.
    EXPECT_EQ(bowTile->iconImage->color, (engine::Color{0.05f, 0.05f, 0.05f, 0.96f}));
    EXPECT_FLOAT_EQ(bowTile->rarityColorImage->color.a, 0.34f);
    EXPECT_FLOAT_EQ(bowTile->rarityColorImage->color.r, 1);
    EXPECT_TRUE(bowTile->glowImage->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(bowTile->glowImage->transform().localScale().x, 0.94f);

    // Two shakes swing to opposite sides; a bow tile's reset starts on the positive side again.
    EXPECT_FLOAT_EQ(bowTile->PlayStepShake(false), 0.12f);
    EXPECT_FALSE(bowTile->shakeStartsPositive);
    // The argument picks the strength, 0.12 or 0.17, and each call flips the starting side:
    // negative after the first, positive after the second.
    EXPECT_FLOAT_EQ(bowTile->PlayStepShake(true), 0.17f);
    EXPECT_TRUE(bowTile->shakeStartsPositive);
    // A third shake leaves the side negative, so the reset has something to change; after two it
    // would already be positive.
    bowTile->PlayStepShake(false);
    bowTile->ResetRevealPresentation();
    EXPECT_TRUE(bowTile->shakeStartsPositive);

    // Capes: their own step colours (their own rarity and the ones without an entry take the
    // cape's colour) and the side carries over a reset.
    std::shared_ptr<const Armor> cape;
    for (const auto& a : capes->allItems)
        if (a->rarity == ArmorRarity::Divine) cape = a;
    ASSERT_TRUE(cape);
    auto* capeTile = engine::Instantiate(capes->drawButtonPrefab.get(), &capes->drawListContent->transform(), false)
                         ->GetComponent<ArmorButton>();
    ASSERT_NE(capeTile, nullptr);
    capeTile->Initialize(cape, 0, 1, 4, false);
    EXPECT_EQ(capeTile->ResolveStepColor(ArmorRarity::Mythic), engine::Color::FromBytes(255, 82, 82, 255));
    EXPECT_EQ(capeTile->ResolveStepColor(ArmorRarity::Exotic), cape->rarityColor);
    EXPECT_EQ(capeTile->ResolveStepColor(ArmorRarity::Divine), cape->rarityColor);
    EXPECT_EQ(bowTile->ResolveStepColor(BowRarity::Mythic), engine::Color::FromBytes(255, 0, 0, 255));
    capeTile->PlayStepShake(false);
    capeTile->ResetRevealPresentation();
    EXPECT_FALSE(capeTile->shakeStartsPositive) << "the next reveal's first shake follows the last one";

    // A tile whose glow is off (not owned) keeps it off through an accent.
    bowTile->Initialize(ultimate, 0, 0, 4, false);
    bowTile->PlayStepAccent(BowRarity::Mythic, true);
    // Only a few frames, so that the flash is still under way and the rarity colour differs from
    // its base.
    Frames(3);
    EXPECT_FALSE(bowTile->glowImage->gameObject()->activeSelf());
    EXPECT_NE(bowTile->rarityColorImage->color, bowTile->baseRarityColor) << "the rarity image flashes";
}

// While the onboarding guide offers the first draw it reads "FREE" and costs nothing.
TEST_F(ArmoryScreen, TheGuidedFirstDrawIsFree) {
    Open();
    DrawBowButton* one = BowDraw(1);
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->button->interactable);
    engine::Transform* guided = &one->transform();
    // Only the one-item button is recognised as guided. The hook is static and so outlives this
    // test's scene; it is set back to null further down, which also lets the test see the price
    // return.
    BowManager::hooks.isIntroGuidedDrawFree = [guided](engine::Transform* t) { return t == guided; };
    Frames(1);
    EXPECT_EQ(one->costText->text(), "FREE");
    EXPECT_TRUE(one->button->interactable);
    ASSERT_TRUE(UiTestDriver::Click(one->button->gameObject()));
    EXPECT_EQ(bows->GetTotalBowLevels(), 1);
    // No shards were ever added, so a balance of 0 and one gained level together show a draw that
    // was granted but not charged.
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
    // Adding to the inventory and rebuilding the tiles are separate steps. The tile is looked up
    // only afterwards, since a pointer from before a rebuild could be stale.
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
    // An engine Ref turns null when its object is destroyed, so the check between the taps notices
    // a list rebuild; the raw tile pointer could not show that.
    engine::Ref<engine::GameObject> tapped = tile->gameObject();
    ASSERT_TRUE(UiTestDriver::Click(tapped.get()));
    ASSERT_TRUE(tapped) << "the first tap of the pair rebuilt nothing";
    ASSERT_TRUE(UiTestDriver::Click(tapped.get()));
    EXPECT_EQ(PlayerStats::Instance->equippedBow, strong);
    // Equipping also saves the name at once and books the damage as a factor: the card's 160 % is
    // 1.6 in the ledger.
    EXPECT_EQ(MyGame::PPAdapter::GetString("equippedBowName"), "Silver Recurve");
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::DamageFactor, SourceKind::Bow), 1.6f);
    EXPECT_EQ(armory->bowCard.deltaValue->text(), "+0.0%");
    EXPECT_FALSE(armory->bowCard.equipButton->interactable);
}

TEST_F(ArmoryScreen, TheCapeTotalsTooltipShowsTheDamageReduction) {
    Open();
    // i % 4 gives three copies of each of the first four capes. The total is 4 levels, not 12: the
    // first copy unlocks a cape at level 1 and the other two do not raise it.
    for (int i = 0; i < 12; ++i) capes->AddArmorToInventory(capes->allItems[static_cast<size_t>(i % 4)]);
    EXPECT_EQ(capes->GetTotalArmorLevels(), 4);
    // Owned capes go to level 3 and the rest stay at 0, so 4 x 3 = 12 levels yield 120, or 10
    // each. The records are written directly, so NotifyLevelsChanged has to follow before the text
    // and the castle's armour are read.
    for (auto& r : capes->playerInventory) r.level = r.level > 0 ? 3 : 0;
    capes->NotifyLevelsChanged();
    EXPECT_EQ(armory->totalArmorText->text(), "Total Armor Bonus from All Levels: 120");
    EXPECT_EQ(LifeManager::Instance->GetStatSnapshot(false).ArmorFromLevels, 120);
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
    // The text is copied because the label changes with the draws. Comparing strings shows that
    // there was a change, not its direction.
    const std::string before = archer->damageText->text();
    Shot("fight-before-draw-720x1280", 720, 1280);
    // Has to cover all ten draws of ten below.
    book->AddSoulShards(900);
    Open();
    for (int i = 0; i < 10; ++i) {  // the draw panel covers the screen until it is closed
        ASSERT_TRUE(UiTestDriver::Click(BowDraw(10)->button->gameObject()));
        SkipAndClose();
    }
    ASSERT_TRUE(UiTestDriver::Click(armory->bowUpgradeAllButton->gameObject()));
    // The panel opens only if the upgrades unlocked something, which depends on the random draws.
    if (bows->drawPanel->activeSelf()) SkipAndClose();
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
        // The second pass goes on in the same scene, with the inventory and the equipped bow of
        // the first, and begins by leaving the capes tab where that pass ended.
        engine::Screen::SetSize(w, h);
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(UiTestDriver::Click(armory->showBowsButton->gameObject()));
        Frames(30);
        Shot("armory-bows-" + tag, w, h);
        auto* chances = engine::FindObjectOfType<SpawnInfoDisplay>(true);
        ASSERT_NE(chances, nullptr);
        ASSERT_TRUE(UiTestDriver::Click(chances->bowInfoButton->gameObject()));
        Frames(2);
        Shot("armory-bow-chances-" + tag, w, h);
        EXPECT_FALSE(chances->infoText->isOverflowing()) << tag;
        ASSERT_TRUE(UiTestDriver::Click(chances->okButton->gameObject()));
        ASSERT_TRUE(UiTestDriver::Click(BowDraw(10)->button->gameObject()));
        Frames(5);
        Shot("armory-bow-draw-reveal-" + tag, w, h);
        SkipTheReveal();
        Shot("armory-bow-draw-" + tag, w, h);
        ASSERT_TRUE(UiTestDriver::Click(bows->closeDrawPanelButton->gameObject()));
        Frames(5);
        // The strongest owned bow that is not the equipped one: the card shows its gain.
        engine::Ref<engine::GameObject> best;
        float strength = 0;
        // Picks the highest damage among the owned tiles. The equipped bow is left out because
        // tapping it would show no gain and the double tap would change nothing.
        for (const auto& b : bows->Buttons())
            if (b && b->IsUnlocked() && b->item != PlayerStats::Instance->equippedBow &&
                bows->GetBowDamage(b->item.get()) > strength) {
                strength = bows->GetBowDamage(b->item.get());
                best = b->gameObject();
            }
        ASSERT_TRUE(best) << tag;
        ASSERT_TRUE(UiTestDriver::Click(best.get()));
        // Separates the selecting tap from the next two, which must count as a double tap of their
        // own.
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
        // Runs at both sizes while the capes tab is open; a text too long for its box fails with
        // the object's name and content.
        for (engine::Label* label : panel->GetComponentsInChildren<engine::Label>())
                EXPECT_FALSE(label->isOverflowing()) << tag << " " << label->gameObject()->name() << ": " << label->text();
    }
}

}  // namespace

// Lies outside the unnamed namespace but can still use ArmoryScreen, since names from there are
// visible in the rest of the same source file.
TEST_F(ArmoryScreen, TheHudStatsButtonOpensTheWholeBuildAndItsTextIsASnapshot) {
    auto* report = engine::FindObjectOfType<TotalStatsPanel>(true);
    ASSERT_TRUE(report && report->panelRoot && report->statsText && report->toggleButton);
    EXPECT_FALSE(report->panelRoot->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click(report->toggleButton->gameObject()));
    Frames(2);
    ASSERT_TRUE(report->panelRoot->activeSelf());
    // Keeps the text as first built. After two size changes and several frames it is compared
    // again, to prove that the open page is a snapshot rather than a live view.
    const std::string text = report->statsText->text();
    for (const char* section : {"Overview", "Offensive", "Defensive", "Equipment", "Card Bonuses", "Upgrade Levels",
                                "Skill Tree", "Prestige & Eternal", "Economy"})
        EXPECT_NE(text.find(std::string("<color=#FFD166>") + section + "</color>"), std::string::npos) << section;
    // The live archer and castle and the equipped standard bow are read.
    const std::string damage = NumberFormatter::FormatStat(Archer::Instance->GetStatSnapshot(false).FinalDamage, 1);
    // The expected damage is formatted from the archer's own snapshot, so the check does not
    // depend on a fixed number; on failure only the first 400 characters are printed.
    EXPECT_NE(text.find("Attack damage</color>: <b>" + damage + "</b>"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Bow</color>: <b>Standard Bow (Lvl "), std::string::npos);
    EXPECT_NE(text.find("Gold Reward</color>: <b>0</b>"), std::string::npos);
    // The page is fitted to the text once and scrolls inside its frame.
    EXPECT_GT(engine::RectTransform::Of(report->statsText->gameObject())->sizeDelta.y, 1000);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(2);
        Shot("stats-page-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    }
    EXPECT_EQ(report->statsText->text(), text);  // nothing rebuilds it while it stays open
    ASSERT_TRUE(UiTestDriver::Click(report->closeButton->gameObject()));
    EXPECT_FALSE(report->panelRoot->activeSelf());
}
