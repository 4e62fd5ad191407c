// The flask's card draw in the real game scene, as a player taps through it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManagerBody.h"
#include "economy/DragonEssenceManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/EternalStatsManager.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "run/EnemySpawner.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

using engine::UiTestDriver;

namespace {

// Plays whole draws in the loaded game scene: a charge is put in the bank, the flask is tapped or
// told to spawn, frames are run until the cards have turned, and a card or the gamble card is
// taken. The checks follow the souls from the bank through the open draw to the armory, along with
// the dealing guard that refuses a second draw, the saved values and the started and resolved
// events. Flask, bank and armory are pointers into the current scene, so a test that loads the
// scene again must fetch those it goes on using. Waits are given in game seconds and are chosen to
// land between the steps of a draw.
class FlaskDraw : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // The default store is global and would carry over from an earlier test, so it is reset
        // before the scene loads and its objects start reading saved values.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        // The loading screen, if the scene has one, is switched off so that it does not stand
        // between the taps and the flask.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        // The scene's objects need these frames to start before they can be looked up.
        Frames(2);
        flask = FlaskManagerBody::Running();
        bank = SoulBank::Instance;
        armory = SoulArmoryManagerBody::Running();
        ASSERT_TRUE(flask && bank && armory && flask->drawPanel.Bound().spawnPanel);
        // These events belong to manual draws; the moth's free card must leave both counts at
        // zero. The subscriptions are members, so they last beyond this setup.
        started = FlaskManagerBody::ManualCardSpawnStarted().Subscribe([this] { ++startedCount; });
        resolved = FlaskManagerBody::ManualCardSpawnResolved().Subscribe([this] { ++resolvedCount; });
    }
    // Exactly one charge, so a paid draw leaves the bank at zero and a refused one leaves it full.
    void FillOneCharge() { bank->SetTotal(bank->CapacityPerSlider); }
    // Frames are counted at 60 a second, and the extra one makes up for the fraction the cast
    // drops: 0.5 seconds runs 31 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f) + 1); }
    Card* Dealt(int i) { return flask->openDraw.Cards().at(static_cast<size_t>(i)).get(); }
    // Select a dealt card, then press its Keep button.
    void Keep(Card* card) {
        // Keeping takes two taps, because the Keep button is the selection text, which shows once
        // the card is selected. A failed ASSERT leaves just this helper, and the calling test goes
        // on.
        ASSERT_TRUE(UiTestDriver::Click(card->gameObject()));
        Frame();
        ASSERT_EQ(Card::currentlySelectedCard, card);
        ASSERT_TRUE(card->selectionText && card->selectionText->activeInHierarchy());
        ASSERT_TRUE(UiTestDriver::Click(card->selectionText.get()));
        Frame();
    }
    void Shot(const std::string& name, int w, int h) {
        // Without the variable naming a directory this does nothing: the screen keeps its size and
        // no frames pass.
        if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
            // Lay the screen out at the shot's size first.
            engine::Screen::SetSize(w, h);
            Frames(2);
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + ".png", w, h, &err)) << err;
        }
    }
    FlaskManagerBody* flask = nullptr;
    SoulBank* bank = nullptr;
    SoulArmoryManagerBody* armory = nullptr;
    engine::Subscription started, resolved;
    int startedCount = 0, resolvedCount = 0;
};

TEST_F(FlaskDraw, ATapDealsThreeCardsAndTheKeptOneGoesToTheArmory) {
    FillOneCharge();
    // Counted before the tap, so the kept card shows up as exactly one more.
    const size_t owned = armory->InventoryItems().size();
    ASSERT_TRUE(UiTestDriver::Click(flask->SliderButton()->gameObject()));
    Frame();
    EXPECT_EQ(bank->Total, 0) << "the charge is spent";
    EXPECT_TRUE(flask->openDraw.Dealing());
    EXPECT_TRUE(flask->drawPanel.Bound().spawnPanel->activeSelf());
    EXPECT_EQ(startedCount, 1);

    // A second full charge makes the running deal the reason for the refusal, and not an empty
    // bank.
    FillOneCharge();
    flask->SpawnCards();
    EXPECT_EQ(bank->Total, bank->CapacityPerSlider) << "a tap during the deal is refused without spending";
    EXPECT_EQ(startedCount, 1);

    Seconds(1.0f);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Dealt(i)->hasFlipped) << i;
    EXPECT_NE(flask->drawPanel.Bound().legendText->text().find("Level 1"), std::string::npos);
    Card* pick = Dealt(1);
    ASSERT_TRUE(UiTestDriver::Click(pick->gameObject()));
    Seconds(0.5f);
    Shot("i38-draw-1080", 1080, 1920);
    Shot("i38-draw-720", 720, 1280);

    // The card's values are copied before it is kept, since keeping ends the draw that the card
    // view belongs to.
    const Rarity rarity = pick->cardRarity;
    const CardType type = pick->cardType;
    const int accuracy = pick->boundItem->accuracy;
    Keep(pick);
    ASSERT_EQ(armory->InventoryItems().size(), owned + 1);
    // A kept card is added at the end of the inventory.
    const auto& kept = armory->InventoryItems().back();
    EXPECT_EQ(kept->rarity, rarity);
    EXPECT_EQ(kept->cardType, type);
    EXPECT_EQ(kept->accuracy, accuracy);
    EXPECT_EQ(kept->cLvl, 1);
    EXPECT_TRUE(MyGame::PPAdapter::HasKey("SoulArmoryInventory")) << "the armory is saved";
    EXPECT_FALSE(flask->drawPanel.Bound().spawnPanel->activeSelf());
    EXPECT_FALSE(flask->openDraw.Dealing());
    EXPECT_EQ(resolvedCount, 1);
    // The level counts draws and not cards: three were dealt, and the count rises by one.
    EXPECT_EQ(flask->level.DrawsThisLevel(), 1);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("SpawnCounterThisLevel", -1), 1);
    // The draw's routine still runs for a while after the card is kept; waiting past its end shows
    // that it does not report the draw as resolved a second time.
    Seconds(2.0f);
    EXPECT_EQ(resolvedCount, 1) << "settled once";
}

// A draw's souls are spent when the cards are dealt and the card is kept later, with no time
// limit: the game may die in between. Every commit holds the souls either in the bank, owed
// back by the open draw, or as the kept card; a start that finds a draw owed gives it back.
TEST_F(FlaskDraw, SoulsOfADrawNeverKeptComeBackAtTheNextStartAndAKeptDrawOwesNothing) {
    auto& store = engine::PrefStore::Default();
    // The process number keeps test runs going on at the same time from sharing one file.
    const std::string path = ::testing::TempDir() + "flask-open-draw-" + std::to_string(::getpid()) + ".db";
    std::remove(path.c_str());
    ASSERT_TRUE(store.Open(path));
    // Counts the cards in the saved record and not in the live armory, because the commits are
    // what is being checked. Parsing runs without exceptions, so broken text yields a value that
    // is no object and counts as zero cards.
    const auto items = [] {
        const auto record = nlohmann::json::parse(MyGame::PPAdapter::GetString("SoulArmoryInventory", "{}"), nullptr, false);
        return record.is_object() && record.contains("inventoryItems") ? record["inventoryItems"].size() : size_t{0};
    };
    // What a start after a kill finds: the file as committed, a new scene.
    const auto killAndStart = [&] {
        // Nothing is saved here before the file is closed, so the next scene sees what the running
        // game had written by itself.
        store.Close();
        ASSERT_TRUE(store.Open(path));
        engine::SceneManager::LoadSceneImmediate("TD");
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        Frames(2);
        // The load replaced the old scene, so the pointers into it must be fetched again before
        // anything uses them.
        flask = FlaskManagerBody::Running();
        bank = SoulBank::Instance;
        armory = SoulArmoryManagerBody::Running();
        ASSERT_TRUE(flask && bank && armory);
    };
    FillOneCharge();
    // The starting state is committed before the observer is set: a full charge in the bank,
    // nothing owed and the record's first card count.
    armory->SaveAllCardLoadouts();
    ASSERT_TRUE(store.Flush());
    const int charge = bank->CapacityPerSlider;
    const size_t startItems = items();
    int commitsSeen = 0;
    // With a charge of C the sum stays at C in each state: C + 0 + 0 before the draw, 0 + C + 0
    // while it is open, and 0 + 0 + C once a card is kept. Souls taken in one commit and recorded
    // as owed in a later one would break it in between.
    store.SetCommitObserver([&](uint64_t) {
        ++commitsSeen;
        const int souls = MyGame::PPAdapter::GetInt("TotalSouls", -1);
        const int owed = MyGame::PPAdapter::GetInt("FlaskOpenDrawSouls", 0);
        const int kept = static_cast<int>(items() - startItems);
        EXPECT_EQ(souls + owed + kept * charge, charge)
            << "a commit with souls " << souls << ", owed " << owed << ", kept " << kept;
    });

    flask->SpawnCards();
    Seconds(1.0f);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    // The sum is checked inside the observer, so without a single commit that check would pass
    // unseen.
    EXPECT_GT(commitsSeen, 0);
    killAndStart();  // before the pick
    EXPECT_EQ(bank->Total, charge) << "the souls come back";
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskOpenDrawSouls"));
    // A second start with no draw in between: if the debt were not cleared as it is paid, the bank
    // would now hold two charges.
    killAndStart();
    EXPECT_EQ(bank->Total, charge) << "and only once";

    // The souls that came back pay for this draw; no new charge is added.
    flask->SpawnCards();
    Seconds(1.0f);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    Keep(Dealt(0));
    EXPECT_EQ(items(), startItems + 1);
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskOpenDrawSouls")) << "a kept card settles its draw";
    killAndStart();
    EXPECT_EQ(bank->Total, 0) << "a kept draw gives nothing back";
    EXPECT_EQ(items(), startItems + 1);
    // The observer refers to locals of this test, so it is taken off before they go out of scope.
    store.SetCommitObserver(nullptr);
    store.Close();
    std::remove(path.c_str());
}

TEST_F(FlaskDraw, AnEarlierDrawsTailLeavesTheNextDrawsGuardAlone) {
    FillOneCharge();
    flask->SpawnCards();
    Seconds(0.9f);
    Keep(Dealt(0));
    // The first draw still waits out its tail (about a second) when the second begins.
    FillOneCharge();
    flask->SpawnCards();
    ASSERT_TRUE(flask->openDraw.Dealing());
    // 1.2 seconds is past the first draw's tail but short of the second draw's own end, which has
    // come after one second more. A guard cleared by the wrong draw would show in this gap.
    Seconds(1.2f);
    EXPECT_TRUE(flask->openDraw.Dealing()) << "the first draw's end must not clear the second draw's guard";
    EXPECT_EQ(flask->openDraw.Cards().size(), 3u);
    Seconds(1.0f);
    EXPECT_FALSE(flask->openDraw.Dealing());
}

TEST_F(FlaskDraw, TheGambleCardPaysTheDealtSoulPowerAndARerollLeavesItsLabel) {
    flask->level.Set(7, 0);  // the gamble card opens at level 7
    // The scene may come without the stats manager, and the income bonus below needs one.
    auto* stats = EternalStatsManager::Instance;
    if (!stats) stats = engine::GameObject::Create("EternalStats")->AddComponent<EternalStatsManager>();
    // The bonus of 0.5 adds half again when the gamble card pays out; the card's own figure stays
    // without it.
    stats->SetStatValue("eternal_soul_power_income", 0.5f);
    FillOneCharge();
    flask->SpawnCards();
    // This wait ends when the three cards exist but the gamble card has not yet summed them, so
    // the powers written below are the ones it adds: 10 + 20 + 30 = 60.
    Seconds(0.45f);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    for (int i = 0; i < 3; ++i) Dealt(i)->soulPower = engine::BigDouble(10.0 * (i + 1));
    Seconds(0.3f);
    Card* gamble = flask->openDraw.CurrentGambleCard(*flask);
    ASSERT_NE(gamble, nullptr);
    EXPECT_EQ(gamble->soulPower, engine::BigDouble(60.0));
    const std::string label = gamble->soulPowerTextTopRight->text();
    EXPECT_NE(label.find("<b>60</b>"), std::string::npos) << label;

    // The deal has to end first, since the reroll button takes no input while it runs.
    Seconds(1.5f);
    ASSERT_FALSE(flask->openDraw.Dealing());
    auto* essences = DragonEssenceManager::Instance;
    ASSERT_NE(essences, nullptr);
    // Adding the difference brings the count to exactly 2, whatever the scene started with, so one
    // reroll leaves 1.
    essences->Add(2 - essences->Essences);
    ASSERT_TRUE(flask->drawPanel.Bound().rerollButton->interactable);
    const Card* before = Dealt(0);
    // Held, so a fresh item can never take its address.
    const std::shared_ptr<Item> beforeItem = before->boundItem;
    ASSERT_NE(beforeItem, nullptr);
    ASSERT_TRUE(UiTestDriver::Click(flask->drawPanel.Bound().rerollButton->gameObject()));
    Seconds(0.6f);
    EXPECT_EQ(essences->Essences, 1);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    EXPECT_TRUE(Dealt(0)->hasFlipped);
    EXPECT_EQ(gamble->soulPowerTextTopRight->text(), label) << "the reroll leaves the gamble card as it was";
    EXPECT_FALSE(flask->openDraw.Dealing());
    for (int i = 0; i < 3; ++i) EXPECT_NE(Dealt(i)->boundItem, beforeItem) << "fresh cards";

    // Total and inventory are read after the reroll and just before the payout, so the difference
    // comes from the gamble card alone.
    const engine::BigDouble power = armory->TotalSoulPower();
    const size_t owned = armory->InventoryItems().size();
    engine::Transform* take = gamble->transform().Find("Keep");
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(UiTestDriver::Click(take->gameObject()));
    Seconds(1.3f);
    // The 60 shown on the card times 1.5 for the income bonus gives 90, although the three cards
    // it was summed from were rerolled away.
    EXPECT_EQ(armory->TotalSoulPower(), power + engine::BigDouble(90.0));
    EXPECT_EQ(armory->InventoryItems().size(), owned) << "the gamble card is no card";
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskOpenDrawSouls")) << "its payout settles the draw";
    EXPECT_FALSE(flask->drawPanel.Bound().spawnPanel->activeSelf());
    EXPECT_FALSE(flask->openDraw.Dealing());
    EXPECT_EQ(resolvedCount, 1);
}

// The deal and every reroll after it: three cards in their three slots, upright at the
// portrait scale (a reused view must not fall back to the container's centre, and the
// turn must not cut the scale-in short on one axis).
TEST_F(FlaskDraw, EveryRerollLeavesThreeUprightCardsInTheirThreeSlots) {
    // The slots below hold for the portrait layout, so the test stops here if three cards would be
    // laid out another way.
    ASSERT_TRUE(flask->drawPanel.ShouldUsePortraitLayoutForTotalCount(flask->Tuning(), 3));
    // The order follows the deal: card 0 on top, card 1 bottom left and card 2 bottom right.
    const engine::RectTransform* slots[3] = {flask->drawPanel.Bound().portraitTopSlot.get(), flask->drawPanel.Bound().portraitBottomLeftSlot.get(),
                                             flask->drawPanel.Bound().portraitBottomRightSlot.get()};
    const float scale = flask->Tuning().portraitCardScale;
    auto expectInSlots = [&](const std::string& when) {
        ASSERT_EQ(flask->openDraw.Cards().size(), 3u) << when;
        for (int i = 0; i < 3; ++i) {
            Card* card = Dealt(i);
            auto* rect = engine::RectTransform::Of(card->gameObject());
            EXPECT_TRUE(card->hasFlipped) << when << " card " << i;
            EXPECT_NEAR(rect->anchoredPosition.x, slots[i]->anchoredPosition.x, 0.01f) << when << " card " << i;
            EXPECT_NEAR(rect->anchoredPosition.y, slots[i]->anchoredPosition.y, 0.01f) << when << " card " << i;
            // Both axes are compared, as a turn that ends early can leave one axis narrower than
            // the other.
            EXPECT_NEAR(card->transform().localScale().x, scale, 1e-3f) << when << " card " << i;
            EXPECT_NEAR(card->transform().localScale().y, scale, 1e-3f) << when << " card " << i;
        }
    };
    FillOneCharge();
    flask->SpawnCards();
    Seconds(2.5f);
    ASSERT_FALSE(flask->openDraw.Dealing());
    expectInSlots("deal");
    auto* essences = DragonEssenceManager::Instance;
    ASSERT_NE(essences, nullptr);
    // Four essences for four rerolls, so the count must end at zero.
    essences->Add(4 - essences->Essences);
    for (int reroll = 1; reroll <= 4; ++reroll) {
        ASSERT_TRUE(UiTestDriver::Click(flask->drawPanel.Bound().rerollButton->gameObject())) << reroll;
        // Two frames after the tap the cards are still turning, but their height must already be
        // the slot's. The loop also stops at the number of cards there are, because Dealt throws
        // for an index past the end.
        Frames(2);
        for (int i = 0; i < 3 && i < static_cast<int>(flask->openDraw.Cards().size()); ++i) {
            auto* rect = engine::RectTransform::Of(Dealt(i)->gameObject());
            EXPECT_NEAR(rect->anchoredPosition.y, slots[i]->anchoredPosition.y, 0.01f)
                << "reroll " << reroll << " card " << i << " a frame after it was dealt";
        }
        Seconds(0.8f);
        ASSERT_FALSE(flask->openDraw.Dealing()) << reroll;
        expectInSlots("reroll " + std::to_string(reroll));
    }
    EXPECT_EQ(essences->Essences, 0);
    Shot("flask-after-four-rerolls-720x1280", 720, 1280);
    expectInSlots("at 720 x 1280");
}

TEST_F(FlaskDraw, TheSpiritMothKeepsOneFreeCardWhileItHoldsTheLock) {
    FillOneCharge();
    flask->BeginSpiritMothAnimationLock();
    // The tap may land or miss under the lock; the assertion fails only if it lands and a deal is
    // running afterwards. The direct call below tests the refusal without the button.
    ASSERT_FALSE(UiTestDriver::Click(flask->SliderButton()->gameObject()) && flask->openDraw.Dealing());
    flask->SpawnCards();
    EXPECT_FALSE(flask->openDraw.Dealing()) << "a manual tap under the lock is refused";
    EXPECT_EQ(bank->Total, bank->CapacityPerSlider);

    const size_t owned = armory->InventoryItems().size();
    // The moth's own routine runs although the lock refuses manual draws.
    flask->StartRoutine(flask->RunSpiritMothAutoDrawSequence(-1, 0));
    Seconds(0.3f);
    Card* preview = nullptr;
    // The moth's card is recognised by being turned over; empty entries are passed over.
    for (auto& card : flask->openDraw.Cards())
        if (card && card->hasFlipped) preview = card.get();
    ASSERT_NE(preview, nullptr) << "one card shows beside the flask";
    // The tap's result is ignored, since what matters is that the card does not become the
    // selected one.
    UiTestDriver::Click(preview->gameObject());
    Frame();
    EXPECT_NE(Card::currentlySelectedCard, preview) << "the moth's card takes no tap";
    // No tap is needed: the sequence keeps its card by itself within this time and closes the
    // draw.
    Seconds(2.2f);
    EXPECT_EQ(armory->InventoryItems().size(), owned + 1);
    EXPECT_EQ(bank->Total, bank->CapacityPerSlider) << "no souls spent";
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("FlaskOpenDrawSouls")) << "and none owed back";
    // The free card still counts towards the next level.
    EXPECT_EQ(flask->level.DrawsThisLevel(), 1);
    EXPECT_EQ(startedCount + resolvedCount, 0) << "no manual-draw events";
    EXPECT_FALSE(flask->openDraw.Dealing());
    EXPECT_FALSE(flask->drawPanel.Bound().spawnPanel->activeSelf());
    // The bank is still full from the start of the test, so once the lock ends a manual draw can
    // be paid for at once.
    flask->EndSpiritMothAnimationLock();
    flask->SpawnCards();
    EXPECT_TRUE(flask->openDraw.Dealing()) << "free again after the lock";
    Seconds(1.0f);
    ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(UiTestDriver::Click(Dealt(i)->gameObject())) << i;
        Frame();
        EXPECT_EQ(Card::currentlySelectedCard, Dealt(i)) << "views back from a flight take taps again";
    }
}

TEST_F(FlaskDraw, TheFlaskReadsTheRunsSoulEvent) {
    EnemySpawner* run = spawnerprobe::Running();
    // Both hooks must be set before they are called, as the flask reaches the run through them.
    ASSERT_TRUE(run && FlaskManager::GetHooks().soulEventScalingActive && FlaskManager::GetHooks().expectedSoulEventDrops);
    // A manual event is cleared first, so the switch below decides alone whether an event is
    // active.
    spawnerprobe::ClearManualEvent(run);
    spawnerprobe::SetEventActive(run, true);
    EXPECT_TRUE(FlaskManager::GetHooks().soulEventScalingActive());
    // The flask's figure must match the spawner's own count, be at least one during the event and
    // fall to zero with it.
    EXPECT_EQ(FlaskManager::GetHooks().expectedSoulEventDrops(), spawnerprobe::ExpectedSoulEventParticleDropCount(run));
    EXPECT_GE(FlaskManager::GetHooks().expectedSoulEventDrops(), 1);
    spawnerprobe::SetEventActive(run, false);
    EXPECT_FALSE(FlaskManager::GetHooks().soulEventScalingActive());
    EXPECT_EQ(FlaskManager::GetHooks().expectedSoulEventDrops(), 0);
}

TEST_F(FlaskDraw, TheEternalFlaskCountsDownAndItsFirstDrawOffersSpells) {
    // The slot is chosen before the scene loads, so the flask and bank start from the eternal
    // slot's values.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    engine::SceneManager::LoadSceneImmediate("TD");
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
        screen->autoRunOnStart = false;
        screen->gameObject()->SetActive(false);
    }
    Frames(3);
    flask = FlaskManagerBody::Running();
    bank = SoulBank::Instance;
    ASSERT_TRUE(flask && bank && flask->refill.OverlayPanel());
    // An empty bank gives the countdown a charge to wait for.
    bank->SetTotal(0);
    Frames(2);
    EXPECT_TRUE(flask->refill.OverlayPanel()->activeInHierarchy());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that leaves the remaining time open.
    EXPECT_EQ(flask->refill.CountdownText()->text().rfind("+1 charge in ", 0), 0u)
        << flask->refill.CountdownText()->text();
    Shot("i48-eternal-countdown-720", 720, 1280);

    FillOneCharge();
    Frame();
    EXPECT_FALSE(flask->refill.OverlayPanel()->activeSelf()) << "a ready charge hides the countdown";
    flask->SpawnCards();
    ASSERT_TRUE(flask->openDraw.Dealing());
    Seconds(1.0f);
    ASSERT_FALSE(flask->openDraw.Cards().empty());
    for (auto& card : flask->openDraw.Cards()) {
        EXPECT_EQ(card->cardRarity, Rarity::Legendary) << "the first eternal draw is a spell offer";
        EXPECT_EQ(card->cardType, CardType::Spell);
    }
    EXPECT_EQ(flask->openDraw.CurrentGambleCard(*flask), nullptr) << "a batch of spells has no gold card";
    // The first offer moves the spell roll on to index 1, and the batch adds one to the legendary
    // count however many cards it holds.
    EXPECT_EQ(flask->eternalPlan.SpellRollIndex(), 1);
    EXPECT_EQ(flask->EternalLegendaryCount(), 1);
    EXPECT_FALSE(flask->drawPanel.Bound().loadoutTabBar->activeSelf()) << "the eternal slot shows no loadout tabs";
    Shot("i48-eternal-offer-720", 720, 1280);
    // The slot is global and would carry over into the tests that follow.
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
