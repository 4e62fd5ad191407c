/*
 * Checks when the prompt that asks for a rating appears, and that it asks only once. Equipping an
 * orb starts a two-second wait; when it runs out the prompt is shown and marked as asked in the
 * stored preferences, and its buttons record the answer and may open the store page. The tests
 * step time in frames and catch opened addresses and codex closings through two hooks. Restart
 * resets the application but leaves the preferences, and the tests rest on that difference.
 */
#include "services/StoreReviewPromptController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "support/EngineFixture.h"

namespace {

using C = StoreReviewPromptController;

class ReviewPrompt : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Done between tests but not in Restart, where the record of having asked has to last.
        engine::PrefStore::SetDefault(nullptr);
        Boot();
    }
    void TearDown() override {
        engine::UrlOpener::SetLauncher(nullptr);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Shared by SetUp and Restart, so both hooks are in place again after the application was
    // reset.
    void Boot() {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        C::hideCodexPanel = [this] { ++codexClosed; };
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void Restart() {
        engine::Application::ResetForTests();
        Boot();
    }
    // Real time passes in frames of a tenth of a second.
    static void Seconds(double s) { Frames(static_cast<int>(s * 10 + 0.5), 0.1f); }
    // No instance counts as not shown; it exists only after the first equip of a run.
    static bool Shown() { return C::Instance && C::Instance->IsVisible(); }

    int codexClosed = 0;
    std::vector<std::string> opened;
};

TEST_F(ReviewPrompt, ShowsTwoSecondsAfterTheLastOfTwoEquipsWithTheCodexClosed) {
    C::NotifyOrbEquippedByPlayer();
    ASSERT_NE(C::Instance, nullptr);
    EXPECT_FALSE(Shown());
    Seconds(1);
    C::NotifyOrbEquippedByPlayer();  // restarts the wait
    // That makes 2.5 s since the first equip but 1.5 s since the second, so a wait that was not
    // restarted would show the prompt here.
    Seconds(1.5);
    EXPECT_FALSE(Shown());
    Seconds(0.6);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(C::Instance->titleText->text(), "Enjoying Vellisk?");
    EXPECT_EQ(C::Instance->bodyText->text(),
              "I'm a solo dev building Glimmerholt with every update. If the game has earned it, a quick rating would "
              "really help me keep going.");
    EXPECT_FALSE(C::Instance->bodyText->isOverflowing()) << "the whole text fits its card";
    EXPECT_GE(codexClosed, 3);  // at each queueing and again when shown
    EXPECT_EQ(C::AskedAfterOrbEquip.Get(), 1);
    EXPECT_EQ(C::Instance->canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(C::Instance->canvasGroup->blocksRaycasts);

    // Rate without a store page: recorded, nothing opened, closed.
    C::Instance->rateButton->onClick.Raise();
    EXPECT_EQ(C::RateClicked.Get(), 1);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(C::Instance->canvasGroup->blocksRaycasts);
}

TEST_F(ReviewPrompt, OnceShownItNeverShowsAgainInEitherSlotOrAfterARestart) {
    C::NotifyOrbEquippedByPlayer();
    Seconds(2.1);
    ASSERT_TRUE(Shown());
    // Being shown is what counts: the player pressed no button, yet the prompt is spent, for the
    // other slot too.
    Restart();  // closed while it was open
    C::NotifyOrbEquippedByPlayer();
    Seconds(3);
    EXPECT_FALSE(Shown());
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    C::NotifyOrbEquippedByPlayer();
    Seconds(3);
    EXPECT_FALSE(Shown());
}

TEST_F(ReviewPrompt, AnAppClosedWhileWaitingAsksAgainAndRateOpensTheStorePage) {
    C::NotifyOrbEquippedByPlayer();
    Seconds(1);
    // One second in, the prompt has not been shown, so nothing is recorded and it may ask again.
    Restart();
    EXPECT_TRUE(C::CanAskForReview());
    C::NotifyOrbEquippedByPlayer();
    // Set after the equip, since that call creates the instance.
    C::Instance->androidStoreUrl = "https://store.example.test/vellisk";
    Seconds(2.1);
    ASSERT_TRUE(Shown());
    C::Instance->noThanksButton->onClick.Raise();
    EXPECT_EQ(C::Dismissed.Get(), 1);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(opened.empty());
    C::Instance->OnRateClicked();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.test/vellisk"});
}

}  // namespace
