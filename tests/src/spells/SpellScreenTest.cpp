/*
 * Plays the spell screen inside a full game scene, partly through clicks on named UI objects and
 * partly through direct calls on the running spell manager. A draw is started, frames are stepped
 * until the reveal reaches the wanted point, and the cards, panels, slots and stat ledger are then
 * read back. Game state moves on as frames are stepped, so the order of clicks, frames and checks
 * matters throughout. Tests that need a known rarity replace the draw table before they draw.
 */
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include "state/SpellStats.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "armory/LevelManager.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/spells/Froststrike.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Random.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/ui/Toggle.h"
#include "spells/AutoCastManager.h"
#include "spells/DrawSpellButton.h"
#include "spells/SpellArmoryManager.h"
#include "spells/LoadoutUIManager.h"
#include "spells/SpellButton.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellUIManager.h"
#include "src/combat/QuietGameScene.h"
#include "state/RunSaves.h"
#include "src/run/SpawnerProbe.h"

using engine::UiTestDriver;

namespace {

class SpellScreen : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so that a preference store set earlier is already replaced
        // when the scene is built and starts reading from it.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        m = SpellManagerBody::Running();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use m and
        // these singletons without checking them again.
        ASSERT_NE(m, nullptr);
        ASSERT_NE(CurrencyManager::Instance, nullptr);
        ASSERT_NE(LevelManager::Instance, nullptr);
        Frames(3);
    }
    void TearDown() override {
        // One test installs a scripted random source; clearing it here keeps its fixed rolls out
        // of the next test, even when that test stops early at a failed ASSERT.
        engine::Random::SetSource(nullptr);
        QuietGameScene::TearDown();
    }
    // Every rarity open at the current draw level, with this chance list.
    void DrawTable(std::vector<SpellRaritySpawnChance> chances) {
        { SpellTuning tuning = m->Tuning(); tuning.spawnConfigurations = {{SpellRarity::Common, std::move(chances)}}; m->SetTuning(tuning); }
        // The level table becomes a single entry for level 1, and the current level is set to 1 to
        // match it. Both are needed: the chances say how likely a rarity is, while this entry
        // lists the rarities the level allows.
        LevelManager::Instance->spellLevels = {
            {1, 1000000,
             {SpellRarity::Common, SpellRarity::Rare, SpellRarity::Epic, SpellRarity::Legendary, SpellRarity::Mythic}}};
        LevelManager::Instance->currentSpellLevel = 1;
    }
    // The frame limit keeps a draw that never ends from hanging the run. Reaching it reports
    // nothing, so the caller has to check the outcome itself.
    void RunUntilDrawEnds(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && m->IsDrawing(); ++i) Frame();
    }
    // Does nothing when keep is null, which is the case when the environment variable is not set.
    // The tag 720x1280 with -screen gives the file spells-720x1280-screen.png in the kept
    // directory. A failed ASSERT in here returns from this helper alone; the test goes on but is
    // marked as failed.
    void Shot(const char* keep, const std::string& name, int w, int h) {
        if (!keep) return;
        std::string err;
        ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/spells-" + name + ".png", w, h, &err)) << err;
    }
    SpellManagerBody* m = nullptr;
};

// The screen opens from the bar, a draw spends shards and reveals its spells, a spell goes
// into a slot and the tabs switch loadouts; with VELLISK_SHOT_DIR set the frames are kept.
TEST_F(SpellScreen, OpensFromTheBarDrawsWithShardsEquipsAndSwitchesTabs) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    RunSaves::WorldNumber.Set(25);  // three slots open
    // Enough for both passes of the loop, as each one spends 90 shards: 2 x 90 = 180.
    CurrencyManager::Instance->AddSoulShards(300);
    // The second pass resizes the window over the same running scene, where the screen is already
    // open. Opening it and the equip steps therefore belong to the first pass.
    bool first = true;
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        engine::Screen::SetSize(w, h);
        Frame();
        if (first) {
            ASSERT_TRUE(UiTestDriver::Click("MainToggle1"));
            Frames(30);
        }
        engine::GameObject* screen = UiTestDriver::FindAny("SpellScreen");
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->activeInHierarchy()) << tag;
        Shot(keep, tag + "-screen", w, h);

        // Read anew in each pass, because the first draw has already lowered the balance; the
        // check is on the difference of 90, not on a fixed total.
        const int before = CurrencyManager::Instance->soulShards;
        ASSERT_TRUE(UiTestDriver::Click("DrawSpells10")) << tag;
        EXPECT_EQ(CurrencyManager::Instance->soulShards, before - 90) << tag;
        ASSERT_TRUE(m->drawShow.Panel()->activeInHierarchy());
        // Picks a moment for the picture in the middle of the reveal. How many cards are out by
        // then is not checked; the count of 10 is read once the draw has ended.
        Frames(70);
        Shot(keep, tag + "-reveal", w, h);
        RunUntilDrawEnds();
        Frames(10);
        EXPECT_EQ(m->DrawListCards().size(), 10u) << tag;
        Shot(keep, tag + "-drawn", w, h);
        ASSERT_TRUE(UiTestDriver::Click("CloseDrawPanel"));
        EXPECT_FALSE(m->drawShow.Panel()->activeInHierarchy());
        Frames(5);

        if (first) {
            // Boomerang came first; pick it in the grid and equip it.
            SpellButton* boomerang = nullptr;
            // Cards may be null or carry no spell, so both are tested before the name is read.
            for (auto& b : m->screen.Cards())
                if (b && b->spell && b->spell->spellName == "Boomerang") boomerang = b.get();
            ASSERT_NE(boomerang, nullptr);
            ASSERT_TRUE(UiTestDriver::Click(boomerang->gameObject()));
            Frames(2);
            EXPECT_EQ(m->SpellArmory()->spellNameText->text(), "Boomerang");
            Shot(keep, tag + "-detail", w, h);
            ASSERT_TRUE(UiTestDriver::Click("EquipSpell"));
            EXPECT_EQ(m->EquippedSlots()[0], m->FindInstanceByName("Boomerang"));
            Frames(5);
            Shot(keep, tag + "-equipped", w, h);

            // Equipping wrote to loadout 0, the current one. Slot 0 must therefore be empty under
            // loadout 1, and Boomerang must be back when loadout 0 is chosen again, without a
            // second equip.
            ASSERT_TRUE(UiTestDriver::Click("LoadoutTab1"));
            EXPECT_EQ(m->CurrentLoadoutIndex(), 1);
            EXPECT_EQ(m->EquippedSlots()[0], nullptr);
            ASSERT_TRUE(UiTestDriver::Click("LoadoutTab0"));
            EXPECT_EQ(m->CurrentLoadoutIndex(), 0);
            EXPECT_EQ(m->EquippedSlots()[0], m->FindInstanceByName("Boomerang"));
        }
        first = false;
    }
}

TEST_F(SpellScreen, AMythicAlwaysCountsUpWithTwoIntroShakes) {
    DrawTable({{SpellRarity::Mythic, 1}});
    // Marks the forced first Boomerang as already given. Otherwise it could take the place of the
    // one card that has to come from the Mythic table.
    MyGame::PPAdapter::SetInt("FirstSpellForcedBoomerangDone", 1);
    ASSERT_TRUE(m->TryDrawSpells(1, 0));
    Frames(8);
    // These pointers are taken during the reveal and read again after it, so the test also relies
    // on one card object lasting from the silhouette to the final look.
    std::vector<SpellButton*> cards = m->DrawListCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0]->hiddenSilhouette) << "the count-up starts from a hidden card";
    RunUntilDrawEnds();
    EXPECT_EQ(cards[0]->spell->spellName, "Black Hole");
    EXPECT_EQ(cards[0]->shakesPlayed, 3) << "two intro shakes and the Legendary-to-Mythic step";
    EXPECT_EQ(cards[0]->shownRarity, SpellRarity::Mythic);
    EXPECT_FALSE(cards[0]->hiddenSilhouette);

    // A Legendary drawn from a list without anything above it comes in plainly.
    DrawTable({{SpellRarity::Common, 1}, {SpellRarity::Legendary, 1}});
    auto random = std::make_shared<engine::ScriptedRandom>();
    // Two entries with a chance of 1 each share the roll evenly, Common in the lower half and
    // Legendary in the upper, so a roll of 1.0 lands on the last entry, Legendary.
    random->Values({1.0f});  // the top of the roll
    engine::Random::SetSource(random);
    ASSERT_TRUE(m->TryDrawSpells(1, 0));
    RunUntilDrawEnds();
    // The second draw has its own cards, so the list is fetched again instead of reading the
    // pointers of the first draw.
    cards = m->DrawListCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->spell->rarity, SpellRarity::Legendary);
    EXPECT_EQ(cards[0]->shakesPlayed, 0);
}

TEST_F(SpellScreen, CloseDuringARevealShowsTheRestAndASecondPressCloses) {
    DrawTable({{SpellRarity::Common, 1}});
    ASSERT_TRUE(m->TryDrawSpells(5, 0));
    Frame();
    ASSERT_TRUE(m->IsDrawing());
    // The test needs a reveal that is still under way: with all 5 cards already out, the first
    // press would have nothing to skip.
    ASSERT_LT(m->DrawListCards().size(), 5u) << "the cards come one after another";
    // The same call has two effects, depending on whether a draw is running: here it ends the
    // reveal with all cards shown, and the later call, with no draw left, hides the panel.
    m->HandlePanelClose();
    Frames(3);
    EXPECT_FALSE(m->IsDrawing());
    EXPECT_EQ(m->DrawListCards().size(), 5u);
    EXPECT_TRUE(m->drawShow.Panel()->activeInHierarchy()) << "the first press only skips";
    m->HandlePanelClose();
    EXPECT_FALSE(m->drawShow.Panel()->activeInHierarchy());
}

TEST_F(SpellScreen, TheDrawButtonReadsFreeWhileTheGuideOffersItAndNeverANegativePrice) {
    ASSERT_TRUE(UiTestDriver::Click("MainToggle1"));
    Frames(5);
    auto* button = engine::FindObjectOfType<DrawSpellButton>();
    ASSERT_NE(button, nullptr);
    CurrencyManager::Instance->soulShards = 0;
    bool guided = true;
    // The hook holds references to the locals guided and button, so flipping guided changes the
    // answer at the next query, and the hook must be removed before the test returns. The checks
    // in between are EXPECTs, which do not leave the function, so the removal at the end is
    // reached.
    SpellManager::SetHook(&SpellManager::Hooks::isIntroGuidedSummonFree, [&](const engine::Transform* t) { return guided && t == &button->transform(); });
    Frame();
    EXPECT_EQ(button->costText->text(), "FREE");
    EXPECT_TRUE(button->button->interactable) << "free with 0 shards";
    EXPECT_EQ(button->GetEffectiveCost(), 0);
    guided = false;
    Frame();
    EXPECT_EQ(button->costText->text(), std::to_string(button->cost)) << "back within one frame";
    EXPECT_FALSE(button->button->interactable);

    // No frame is stepped before the checks, so SetCost itself has to refresh the label and the
    // button. A price of -5 counts as 0, which a balance of 0 shards can pay.
    button->SetCost(-5);
    EXPECT_EQ(button->costText->text(), "0");
    EXPECT_TRUE(button->button->interactable);
    button->OnButtonClicked();
    EXPECT_TRUE(m->IsDrawing() || m->drawShow.Panel()->activeInHierarchy());
    SpellManager::SetHook(&SpellManager::Hooks::isIntroGuidedSummonFree, nullptr);
}

TEST_F(SpellScreen, TheBossTabIsLabelledAndTheActiveTabLit) {
    m->SetBossLoadoutIndex(2);  // while the screen is hidden: the tabs catch up when it opens
    ASSERT_TRUE(UiTestDriver::Click("MainToggle1"));
    Frame();
    auto* tabs = engine::FindObjectOfType<LoadoutUIManager>(true);
    ASSERT_NE(tabs, nullptr);
    // Takes the loadout index, which starts at 0, while the plain captions count from 1: index 0
    // reads Loadout 1. The search includes inactive children, so a hidden label is found too.
    auto label = [&](int i) { return tabs->loadoutToggles[static_cast<size_t>(i)]->GetComponentInChildren<engine::Label>(true); };
    EXPECT_EQ(label(2)->text(), "Boss Tab");
    EXPECT_EQ(label(2)->color, tabs->bossTabTextColor);
    EXPECT_EQ(label(0)->text(), "Loadout 1");
    EXPECT_EQ(label(0)->color, tabs->activeTextColor);
    EXPECT_EQ(label(1)->color, tabs->inactiveTextColor);
}


// In the real scene a drawn Mythic rises from its silhouette to its final look, and a tap on
// its grid card opens the detail panel with live values and greyed steps; with
// VELLISK_SHOT_DIR set the frames are kept at both sizes.
TEST_F(SpellScreen, AMythicRevealAndItsDetailPanelInTheScene) {
    const char* keep = std::getenv("VELLISK_SHOT_DIR");
    DrawTable({{SpellRarity::Mythic, 1}});
    MyGame::PPAdapter::SetInt("FirstSpellForcedBoomerangDone", 1);
    RunSaves::WorldNumber.Set(25);
    bool first = true;
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        engine::Screen::SetSize(w, h);
        Frame();
        if (first) {
            ASSERT_TRUE(UiTestDriver::Click("MainToggle1"));
        }
        first = false;
        Frames(5);
        ASSERT_TRUE(m->TryDrawSpells(1, 0));
        Frames(12);
        std::vector<SpellButton*> cards = m->DrawListCards();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_TRUE(cards[0]->hiddenSilhouette) << tag;
        Shot(keep, tag + "-mythic-hidden", w, h);
        // Steps to the third shake, where the card turns from Legendary to Mythic, to take the
        // picture there. The loop also stops when the draw ends or after 600 frames, so a missing
        // shake cannot hang the test.
        int frames = 0;
        while (m->IsDrawing() && cards[0]->shakesPlayed < 3 && frames++ < 600) Frame();
        Frames(4);
        Shot(keep, tag + "-mythic-step", w, h);
        RunUntilDrawEnds();
        EXPECT_EQ(cards[0]->shownRarity, SpellRarity::Mythic) << tag;
        Shot(keep, tag + "-mythic-final", w, h);
        ASSERT_TRUE(UiTestDriver::Click("CloseDrawPanel"));
        Frames(3);

        SpellButton* card = nullptr;
        for (auto& b : m->screen.Cards())
            if (b && b->spell && b->spell->spellName == "Black Hole") card = b.get();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->glowImage->enabled()) << "an owned Mythic glows in the grid";
        ASSERT_TRUE(UiTestDriver::Click(card->gameObject()));
        Frames(2);
        SpellArmoryManager* panel = m->SpellArmory();
        ASSERT_TRUE(panel->IsOpen()) << tag;
        EXPECT_EQ(panel->spellNameText->text(), "Black Hole");
        // The colour tags are part of the label text, so they can be searched for as plain
        // characters: grey for upgrade steps, green for the damage value.
        EXPECT_NE(panel->spellUpgradeInfoText->text().find("<color=#8C8C8C>"), std::string::npos);
        EXPECT_NE(panel->spellDamageText->text().find("DMG: <color=#00FF00>"), std::string::npos);
        EXPECT_EQ(panel->GetButtonLabel()->text(), "Equip");
        Shot(keep, tag + "-mythic-detail", w, h);
        // Closed at the end of each pass, so that at the second size the panel is open because of
        // that pass's own tap.
        ASSERT_TRUE(UiTestDriver::Click("CloseSpellView"));
        Frames(2);
        EXPECT_FALSE(panel->IsOpen());
    }
}

// Froststrike's line reads the freeze time of the projectile the game fires.
TEST_F(SpellScreen, FroststrikesDescriptionTakesTheFreezeOfItsProjectile) {
    const SpellRef frost = m->GetSpellByName("Froststrike");
    ASSERT_TRUE(frost && frost->spellTemplate);
    auto* projectile = frost->spellTemplate->GetComponent<FroststrikeProjectile>();
    ASSERT_NE(projectile, nullptr);
    SpellArmoryManager* panel = m->SpellArmory();
    ASSERT_NE(panel, nullptr);
    // The component sits on the spell's template, not on a copy made for this test, so the
    // designed value is kept and put back after the check.
    const float designed = projectile->freezeDuration;
    // The description has to follow this value: 2.5 from the projectile plus 0.5 from level 3
    // gives 3.0, written with one decimal.
    projectile->freezeDuration = 2.5f;
    panel->UpdateSpellArmoryPanel(frost, 0, 3);  // level 3 adds half a second
    EXPECT_NE(panel->spellDescriptionText->text().find("<color=#00FF00>3.0</color>s"), std::string::npos)
        << panel->spellDescriptionText->text();
    projectile->freezeDuration = designed;
    panel->CloseSpellViewPanel();
}

// A spell slot reload drops the spell stats the cards pushed (a stray share of the last
// slot goes) and the armory's equipped card pushes its own again, once.
TEST_F(SpellScreen, ASlotReloadKeepsExactlyTheEquippedCardsSpellStats) {
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    ASSERT_NE(armory, nullptr);
    // Takes back what the current loadout has already applied before its card is swapped, so that
    // the ledger starts without it and the sum of 40 comes from the new card alone.
    armory->RemoveCurrentLoadoutStatsIfApplied();
    auto card = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(9.0), CardType::Spell, 1);
    card->spellDamageGlobal = 40;
    armory->Loadouts().SetWorn(2, card);
    armory->ApplyStatsForCurrentLoadoutOnce();
    ASSERT_FLOAT_EQ(vtest::LedgerSum(Stat::SpellDamage, SourceKind::SoulCards), 40);
    // These stray values must be gone after the reload. Keeping them would push the sum past 40,
    // and so would adding the card's share a second time; clearing without a new push would leave
    // 0.
    SpellStats::ApplySpellCardStats(99, 0, 7, 0, "", 0, {});  // left over from another slot's cards

    m->ReloadFromActiveSaveSlot();
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::SpellDamage, SourceKind::SoulCards), 40)
        << "stated again, not lost and not twice";
    EXPECT_FLOAT_EQ(m->TotalAbilityHaste(), 0);

    // Without cards to push them again, the reload still clears them.
    SpellManager::SetHook(&SpellManager::Hooks::cardDerivedSpellStatsReset, nullptr);
    // With the hook removed nothing answers the reset, so the sum drops from 40 to 0. This shows
    // that the earlier 40 was pushed again through the hook and had not simply survived the
    // reload.
    m->ReloadFromActiveSaveSlot();
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::SpellDamage, SourceKind::SoulCards), 0);
}

}  // namespace

namespace {

// On the spell screen an empty open slot that could take an owned spell pings with a copy
// of the detail panel's marker; the auto-cast toggle is bound through the toggle registry.
TEST_F(SpellScreen, EmptySlotsPingWithTheDetailPanelsMarkerAndAutoCastFindsItsToggle) {
    ASSERT_TRUE(spawner);
    spawnerprobe::SetWorldNumber(spawner, 25);  // three slots open
    // Raising the level is enough to make the spell owned, and it enters no slot that way. Without
    // such a spell the empty slots would have nothing to take and would not ping.
    m->FindInstanceByName("Grenade")->level = 1;  // owned, not equipped
    ASSERT_TRUE(UiTestDriver::Click("MainToggle1"));
    Frames(30);
    ASSERT_TRUE(m->SpellArmory() && m->SpellArmory()->spellArmoryPingFx);
    int pinging = 0;
    for (const auto& ref : m->screen.SlotViews()) {
        SpellUIManager* slot = ref.get();
        // The list can also hold slots in another interaction mode, such as those of the combat
        // bar; only the spell screen's own slots are counted.
        if (!slot || slot->InteractionMode() != SpellUIManager::SlotInteractionMode::ArmoryEquip) continue;
        engine::GameObject* marker = slot->armorySlotPingSignal.get();
        if (!slot->IsSlotUnlocked()) continue;
        ASSERT_NE(marker, nullptr) << slot->spellSlotIndex;
        EXPECT_EQ(marker->name(), "ArmorySlotPingSignal");
        EXPECT_EQ(marker->transform().parent(), &slot->transform());
        if (marker->activeSelf()) ++pinging;
    }
    EXPECT_EQ(pinging, 3) << "each open empty slot";

    auto* autoCast = engine::FindObjectOfType<AutoCastManager>(true);
    ASSERT_NE(autoCast, nullptr);
    ASSERT_TRUE(autoCast->autoCastToggle);
    EXPECT_EQ(autoCast->autoCastToggle->gameObject()->name(), "AutoCastToggle");
    const auto& joined = AutoCastManager::RegisteredToggles();
    // Compares addresses, so the registry must hold the very toggle the manager uses, not just one
    // of the same name.
    EXPECT_TRUE(std::any_of(joined.begin(), joined.end(),
                            [&](const auto& t) { return t.get() == autoCast->autoCastToggle.get(); }));
}

}  // namespace
