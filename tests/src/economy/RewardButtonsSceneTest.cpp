// The Shop's free reward buttons as the game scene builds them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "armory/BowManager.h"
#include "economy/RewardedAdsButton.h"
#include "engine/core/Time.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"
#include "eternal/PrestigeManager.h"
#include "services/AdsManager.h"
#include "state/RunSaves.h"
#include "src/combat/QuietGameScene.h"

namespace {

using engine::DateTime;

// Tests the four reward cards wired as in the game scene, with the real ad service and bow and pet
// managers behind them. Time for the limits comes from a replaceable clock.
class RewardButtonsScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        rewards = RewardedAdsButton::Instance;
        ASSERT_NE(rewards, nullptr);
        // A Tuesday, on network time.
        now_ = *DateTime::FromParts(2026, 3, 10, 10, 0, 0, 0, engine::DateTimeKind::Utc);
        // Reads now_ at each call and reports it as network time. Without the secure flag the
        // countdown labels would show no time.
        rewards->clock = [this](DateTime& now, bool& secure) {
            now = now_;
            secure = true;
            return true;
        };
        // Applies the limits at once with the new clock, since the scene has already started on
        // the one it came with.
        rewards->HandleLimits();
        Frames(2);
    }
    // Searches by buttonKey, which is not always the storage key: the card PetAdReward keeps its
    // count under AdsPetReward. The result refers to the element in the vector itself, so it shows
    // later changes and its address gives the card's index.
    const AdButtonConfig& Card(const char* key) const {
        auto it = std::find_if(rewards->adButtonConfigs.begin(), rewards->adButtonConfigs.end(),
                               [key](const AdButtonConfig& c) { return c.buttonKey == key; });
        EXPECT_NE(it, rewards->adButtonConfigs.end()) << key;
        return *it;
    }
    RewardedAdsButton* rewards = nullptr;
    DateTime now_;
};

TEST_F(RewardButtonsScene, ANewPlayerSeesFourCardsOnTheShopTabAndDrawsFiveFreeBows) {
    ASSERT_NE(AdsManager::Instance, nullptr);
    ButtonHighlightManager::Instance->OnMainToggleClicked(6);
    // Lets the tab finish opening; the cards must be active in the hierarchy before they can be
    // clicked.
    Frames(70);
    ASSERT_EQ(rewards->adButtonConfigs.size(), 4u);
    EXPECT_EQ(Card("AdsBowReward").counterText->text(), "x5");
    EXPECT_EQ(Card("AdsSpellReward").counterText->text(), "Summon x5\n(3/3)");
    EXPECT_EQ(Card("PetAdReward").counterText->text(), "Unlocks at\nWorld 4") << "pet summoning is not open yet";
    EXPECT_EQ(Card("AdsSoulShardReward").counterText->text(), "x25");
    // From Tuesday 10:00 to Wednesday 08:00 is 22 hours. The weekly boundary is Monday 16 March at
    // 08:00, which is 5 days and 22 hours away.
    EXPECT_EQ(rewards->dailyCountdownTexts[0]->text(), "Daily Reset in: 22h 0m");
    EXPECT_EQ(rewards->weeklyCountdownTexts[0]->text(), "Weekly Reset in: 5d 22h");
    ShotAtPhoneSizes("shop-rewards");

    const AdButtonConfig& bows = Card("AdsBowReward");
    ASSERT_TRUE(bows.adButton->gameObject()->activeInHierarchy());
    ASSERT_TRUE(engine::UiTestDriver::Click(bows.adButton->gameObject()));
    // The grant arrives in a frame after the press, not inside the click.
    Frames(2);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("AdsBowReward"), 1) << "the bow manager took the free draw";
    ASSERT_TRUE(BowManager::Instance && BowManager::Instance->drawPanel);
    EXPECT_TRUE(BowManager::Instance->drawPanel->activeInHierarchy()) << "the reveal shows";
    // The one daily use is spent, so the card is locked and dimmed to half alpha until the reset.
    EXPECT_FALSE(bows.buttonCanvasGroup->interactable);
    EXPECT_FLOAT_EQ(bows.buttonCanvasGroup->alpha, 0.5f);
}

// The rules run with the Shop shut: the Shop tab's ping shows before the first visit, and a
// daily reward used before 08:00 UTC is back, counted down afresh, when the Shop opens after.
TEST_F(RewardButtonsScene, AShopClosedBeforeTheDailyBoundaryAndOpenedAfterShowsTheReset) {
    ASSERT_NE(AdsManager::Instance, nullptr);
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    // The ping below has to show without any visit, so the test makes sure the Shop has not been
    // opened yet.
    ASSERT_FALSE(bar->IsMainPanelOpen(6));
    ASSERT_NE(rewards->shopTogglePingSignalGO, nullptr);
    EXPECT_TRUE(rewards->shopTogglePingSignalGO->activeSelf()) << "the timed shards are ready before any visit";

    // Wednesday half a minute before the boundary, the network clock moving with real time.
    const DateTime start = *DateTime::FromParts(2026, 3, 11, 7, 59, 30, 0, engine::DateTimeKind::Utc);
    const double t0 = engine::Time::realtimeSinceStartupAsDouble();
    // Time now runs on from 07:59:30 with the engine's real-time clock. The start values are
    // captured by copy, so the lambda does not depend on now_ any more.
    rewards->clock = [start, t0](DateTime& now, bool& secure) {
        now = start + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble() - t0);
        secure = true;
        return true;
    };
    bar->OnMainToggleClicked(6);
    Frames(70);
    const AdButtonConfig& bows = Card("AdsBowReward");
    ASSERT_TRUE(engine::UiTestDriver::Click(bows.adButton->gameObject()));
    Frames(2);
    // The use must be recorded before 08:00; a use after the boundary would belong to the new day
    // and the reset could not be seen.
    ASSERT_EQ(MyGame::PPAdapter::GetInt("AdsBowReward"), 1);
    // Closes the reveal that the draw opened, before the bottom bar is used again.
    if (BowManager::Instance && BowManager::Instance->drawPanel) BowManager::Instance->drawPanel->SetActive(false);
    bar->OnMainToggleClicked(0);  // another screen: the Shop's content goes off
    Frames(2);
    ASSERT_FALSE(bar->IsMainPanelOpen(6));
    ASSERT_FALSE(bows.adButton->gameObject()->activeInHierarchy());

    // 150 frames of 0.5 s make 75 s, so the clock stands at 08:00:45 or later.
    Frames(150, 0.5f);  // past 08:00 with the Shop shut
    EXPECT_EQ(MyGame::PPAdapter::GetInt("AdsBowReward"), 0) << "the reset watcher ran with the Shop shut";
    bar->OnMainToggleClicked(6);
    Frames(70);
    EXPECT_EQ(bows.counterText->text(), "x5");
    EXPECT_TRUE(bows.buttonCanvasGroup->interactable);
    // Checks the start of the text: finding it at position 0 means the label begins with it. The
    // prefix takes 23h 50m to 23h 59m, since the exact minute depends on how many frames have run.
    EXPECT_EQ(rewards->dailyCountdownTexts[0]->text().rfind("Daily Reset in: 23h 5", 0), 0u)
        << rewards->dailyCountdownTexts[0]->text();
}

// Before pet summoning opens, the weekly free pet says when it does and stays locked (a
// tap neither draws nor spends the week's use); once summoning opens it offers its pet.
TEST_F(RewardButtonsScene, TheWeeklyFreePetStaysLockedAndSaysWhenSummoningOpens) {
    ButtonHighlightManager::Instance->OnMainToggleClicked(6);
    Frames(70);
    const AdButtonConfig& pet = Card("PetAdReward");
    ASSERT_TRUE(pet.adButton && pet.buttonCanvasGroup);
    EXPECT_EQ(pet.counterText->text(), "Unlocks at\nWorld 4");
    EXPECT_FALSE(pet.buttonCanvasGroup->interactable);
    // The card refers into the vector, so the pointer difference is its index. Calling the handler
    // directly goes past the locked button and proves that the handler refuses too.
    rewards->OnAdButtonClicked(static_cast<size_t>(&pet - rewards->adButtonConfigs.data()));
    Frames(2);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("AdsPetReward"), 0) << "the week's pet is still there";
    EXPECT_EQ(pet.counterText->text(), "Unlocks at\nWorld 4");

    // The saved flag alone opens summoning; the run does not have to reach World 4.
    RunSaves::PrestigeSystemUnlocked.Set(true);  // summoning opens
    Frames(2);
    EXPECT_EQ(pet.counterText->text(), "x1");
    EXPECT_TRUE(pet.buttonCanvasGroup->interactable);
    ASSERT_TRUE(engine::UiTestDriver::Click(pet.adButton->gameObject()));
    Frames(2);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("AdsPetReward"), 1) << "the pet manager took the free summon";
}

// Checks where the buttons stand in the table of resets, then that the entry there really clears a
// count.
TEST_F(RewardButtonsScene, ANewEternalRunClearsTheButtonsBetweenTheBuffsAndTheFlask) {
    std::vector<std::string> names;
    for (const auto& [name, reset] : PrestigeManager::slotMoveSteps.managerResets) names.push_back(name);
    // Gives the position of a name in the order of the resets, or the list's size when it is
    // absent. The ASSERT_LT below rules out that second case for the rewards entry.
    auto at = [&names](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_LT(at("RewardedAdsButton"), static_cast<std::ptrdiff_t>(names.size()));
    EXPECT_EQ(at("RewardedAdsButton"), at("FlaskBuff") + 1);
    EXPECT_EQ(at("FlaskManager"), at("RewardedAdsButton") + 1);
    MyGame::PPAdapter::SetInt("AdsBowReward", 1);
    // Runs just the one entry, through the table, so the result shows what its registered function
    // does.
    for (const auto& [name, reset] : PrestigeManager::slotMoveSteps.managerResets)
        if (name == "RewardedAdsButton") reset();
    EXPECT_EQ(MyGame::PPAdapter::GetInt("AdsBowReward"), 0);
}

}  // namespace
