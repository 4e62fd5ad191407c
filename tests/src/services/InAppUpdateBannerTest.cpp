/*
 * Runs the update banner against a scripted store, with a device clock that the tests move
 * together with the frames. The fixture hands the store a script, wires a banner by hand, then
 * lets time pass and presses its buttons. Labels, visible buttons, log lines and two stored times
 * (the snooze's end and the flow's start) show which state the banner is in. The stored times
 * outlive a restart of the program, so several tests write them or carry them over to see how the
 * next start behaves. A script changed after boot has to be set again before the banner is meant
 * to see it.
 */
#include "services/InAppUpdateBanner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/platform/StoreUpdates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "services/StoredUtc.h"
#include "support/EngineFixture.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using B = InAppUpdateBanner;

class UpdateBanner : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Done here and not in Boot, so that Restart keeps the stored keys while a new test does
        // not inherit them.
        engine::PrefStore::SetDefault(nullptr);
        Boot();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The clock source captures the fixture and must not outlive it.
        engine::WallClock::ResetSource();
        engine::PrefStore::SetDefault(nullptr);
    }
    void Boot() {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // Reads utc_ at each call, so a test can move the device clock by assigning the field.
        engine::WallClock::SetSource([this] { return utc_; });
        engine::StoreUpdates::SetScript(script);
        engine::StoreUpdates::SetInstallHandler([this] { ++installs; });
    }
    // A start of the program on the same store.
    void Restart() {
        engine::Application::ResetForTests();
        Boot();
    }
    // The holder stays inactive until the root, label, bar and buttons are set, so that activation
    // finds the banner fully wired.
    B* Make() {
        auto* holder = engine::GameObject::Create("Banner");
        holder->SetActive(false);
        auto* b = holder->AddComponent<B>();
        auto* root = engine::GameObject::Create("BannerRoot", &holder->transform());
        b->bannerRoot = root;
        b->progressLabel = engine::UiFactory::CreateLabel("Label", &root->transform(), "");
        b->progressBar = engine::UiFactory::CreateSlider("Bar", &root->transform());
        b->btnUpdateNow = engine::UiFactory::CreateButton("Update", &root->transform(), "Update");
        b->btnLater = engine::UiFactory::CreateButton("Later", &root->transform(), "Later");
        b->btnRestart = engine::UiFactory::CreateButton("Restart", &root->transform(), "Restart");
        holder->SetActive(true);
        return b;
    }
    // Real time passes (the device clock with it) in frames of a tenth of a second.
    void Seconds(double s) {
        // Rounded to whole frames: 2.5 s makes 25. The clock moves before each frame, so code run
        // in that frame already reads the new time.
        for (int i = 0, n = static_cast<int>(std::lround(s * 10)); i < n; ++i) {
            utc_ += TimeSpan::FromMilliseconds(100);
            Frame(0.1f);
        }
    }
    static std::string Label(B* b) { return b->progressLabel->text(); }
    static bool Shown(B* b) { return b->bannerRoot->activeSelf(); }

    // An update on offer whose download takes 8 s. Tests change single fields and leave the rest
    // as it is here.
    engine::StoreUpdateScript script = [] {
        engine::StoreUpdateScript s;
        s.available = true;
        s.downloadSeconds = 8;
        return s;
    }();
    int installs = 0;
    DateTime utc_ = *DateTime::FromParts(2026, 3, 10, 10, 0, 0, 0, engine::DateTimeKind::Utc);
};

TEST_F(UpdateBanner, AnOfferedUpdateDownloadsWithItsProgressAndRestartsToInstall) {
    B* b = Make();
    Seconds(1.5);
    EXPECT_FALSE(Shown(b)) << "the first check waits 2 s";
    Seconds(1);
    ASSERT_TRUE(Shown(b));
    EXPECT_EQ(Label(b), "Update available");
    EXPECT_TRUE(b->btnUpdateNow->gameObject()->activeSelf());
    EXPECT_FALSE(b->IsRetrying());

    b->btnUpdateNow->onClick.Raise();
    EXPECT_EQ(Label(b), "Preparing update...");
    EXPECT_FALSE(b->btnUpdateNow->gameObject()->activeSelf());
    EXPECT_TRUE(MyGame::PPAdapter::HasKey("UpdateFlowStartedUtc"));
    Seconds(4.5);  // half a second pending, then about half of the eight
    // Searching backwards from position 0 makes this a prefix test. The space after the dot tells
    // a label with a percentage from the plain "Downloading update...".
    EXPECT_EQ(Label(b).rfind("Downloading update. ", 0), 0u) << Label(b);
    EXPECT_NEAR(b->progressBar->value(), 0.5f, 0.06f);
    // Nine seconds since the press, past the 8.5 that the pending half second and the download
    // take together.
    Seconds(4.5);
    EXPECT_EQ(Label(b), "Restart to install update");
    EXPECT_TRUE(b->btnRestart->gameObject()->activeSelf());
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("UpdateFlowStartedUtc"));
    // A finished download alone installs nothing: the install waits for the restart button.
    EXPECT_EQ(installs, 0);
    b->btnRestart->onClick.Raise();
    Seconds(0.2);
    EXPECT_EQ(installs, 1);
}

TEST_F(UpdateBanner, TheLabelRoundsHalvesToEvenAndTheGuessedFillApproachesItsCap) {
    // 12.5 goes down to the even 12 and 13.5 up to the even 14; rounding halves up would give 13
    // for the first.
    EXPECT_EQ(B::DownloadingLabel(0.125f, false), "Downloading update. 12%");
    EXPECT_EQ(B::DownloadingLabel(0.135f, false), "Downloading update. 14%");
    EXPECT_EQ(B::DownloadingLabel(std::nullopt, true), "Preparing update...");
    EXPECT_EQ(B::DownloadingLabel(std::nullopt, false), "Downloading update...");

    script.clientFails = true;  // no checks meanwhile: only the fill moves
    engine::StoreUpdates::SetScript(script);
    B* b = Make();
    // Without a true value the bar shows a guess from the time passed. The numbers checked here
    // fit 0.92 - 0.88 * e^(-t/45): 0.04 at the start, 0.596 after 45 s, and just under 0.92 after
    // 645 s.
    EXPECT_FLOAT_EQ(b->ResolveDisplayedProgress(0, false), 0.04f);
    Seconds(45);
    EXPECT_NEAR(b->ResolveDisplayedProgress(0, false), 0.596f, 0.002f);
    Seconds(600);
    const float late = b->ResolveDisplayedProgress(0, false);
    EXPECT_LE(late, 0.92f);
    EXPECT_GT(late, 0.91f);
    // The first true value may lower the bar once; after that it never goes back.
    EXPECT_FLOAT_EQ(b->ResolveDisplayedProgress(0.3f, true), 0.3f);
    // A true value below the one already shown is held at 0.3, while the higher 0.6 below passes.
    EXPECT_FLOAT_EQ(b->ResolveDisplayedProgress(0.2f, true), 0.3f);
    EXPECT_FLOAT_EQ(b->ResolveDisplayedProgress(0.6f, true), 0.6f);
}

TEST_F(UpdateBanner, LaterSnoozesADayAndStopsTheRetries) {
    script.available = false;
    engine::StoreUpdates::SetScript(script);
    B* b = Make();
    Seconds(2.5);
    EXPECT_FALSE(Shown(b));
    EXPECT_TRUE(b->IsRetrying()) << "nothing offered: checked again every 60 s";
    script.available = true;
    engine::StoreUpdates::SetScript(script);
    // The check at 2 s found nothing, so the next one falls inside this minute and sees the new
    // script.
    Seconds(60);
    ASSERT_TRUE(Shown(b));
    EXPECT_FALSE(b->IsRetrying());

    // Puts the clock on a round time just before the press, so the snooze must end exactly 24
    // hours later, on 12 March at 10:00.
    utc_ = *DateTime::FromParts(2026, 3, 11, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    b->btnLater->onClick.Raise();
    EXPECT_FALSE(Shown(b));
    EXPECT_FALSE(b->IsRetrying());
    EXPECT_EQ(MyGame::PPAdapter::GetString("UpdateSnoozeUntilUtc"),
              StoredUtc::ToText(*DateTime::FromParts(2026, 3, 12, 10, 0, 0, 0, engine::DateTimeKind::Utc)));

    // While snoozed a start checks nothing, and regaining focus neither.
    Restart();
    // Opened after the restart, so the check that ran before the snooze cannot leave a line in it.
    engine::LogCapture log;
    b = Make();
    Seconds(5);
    engine::Application::SetFocused(true);
    Seconds(1);
    EXPECT_FALSE(Shown(b));
    EXPECT_FALSE(log.Contains("In-App Update ["));
    // A day later the key is cleared and the update offered again.
    utc_ += TimeSpan::FromHours(24);
    // The clock now reads 10:00:06 on 12 March, six seconds past the end of the snooze. The same
    // banner is still alive, so it is the regained focus that brings the new check.
    engine::Application::SetFocused(true);
    Seconds(1);
    EXPECT_TRUE(Shown(b));
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("UpdateSnoozeUntilUtc"));
}

TEST_F(UpdateBanner, ASnoozeThatIsNotANumberCountsAsNone) {
    MyGame::PPAdapter::SetString("UpdateSnoozeUntilUtc", "tomorrow");
    B* b = Make();
    // No frame has run yet, and the unreadable text is already gone from the store once this call
    // returns.
    EXPECT_FALSE(b->IsSnoozed());
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("UpdateSnoozeUntilUtc"));
    Seconds(2.5);
    EXPECT_TRUE(Shown(b));
}

TEST_F(UpdateBanner, AFlowStartedBeforeTheGameClosedIsAwaitedForItsGraceThenOfferedAgain) {
    // As if the player had accepted the update 100 s ago in an earlier run; no button is pressed
    // in this one.
    MyGame::PPAdapter::SetString("UpdateFlowStartedUtc", StoredUtc::ToText(utc_ - TimeSpan::FromSeconds(100)));
    engine::LogCapture log;
    B* b = Make();
    Seconds(2.5);
    ASSERT_TRUE(Shown(b));
    EXPECT_EQ(Label(b), "Preparing update...");
    EXPECT_TRUE(b->IsPolling());
    EXPECT_TRUE(log.Contains("still waits"));
    // Brings the flow's age to 100 + 2.5 + 190 = 292.5 s, still within the grace. The next ten
    // seconds cross its end.
    Seconds(190);
    EXPECT_EQ(Label(b), "Preparing update...");
    Seconds(10);  // 302 s after the start
    EXPECT_EQ(Label(b), "Update available");
    EXPECT_FALSE(b->IsPolling());
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("UpdateFlowStartedUtc"));
}

TEST_F(UpdateBanner, AnImmediateOnlyUpdateRunsTheStoresOwnFlowWithoutProgress) {
    // With the flexible flow ruled out, only the store's own immediate flow is left for the button
    // to start.
    script.flexibleAllowed = false;
    script.totalBytes = 0;
    engine::StoreUpdates::SetScript(script);
    B* b = Make();
    Seconds(2.5);
    ASSERT_EQ(Label(b), "Update available");
    engine::LogCapture log;
    b->btnUpdateNow->onClick.Raise();
    Seconds(1);
    EXPECT_TRUE(log.Contains("In-App Update: Starting immediate flow."));
    EXPECT_FALSE(log.Contains("[request-loop]"));
    // Ten seconds after the press the scripted download is over, and the install has come without
    // the restart button.
    Seconds(9);
    EXPECT_EQ(installs, 1) << "the store installs by itself";
}

TEST_F(UpdateBanner, AFailedDownloadOffersTheUpdateAgainAndASecondBannerGivesWay) {
    script.downloadFails = true;
    engine::StoreUpdates::SetScript(script);
    B* b = Make();
    Seconds(2.5);
    b->btnUpdateNow->onClick.Raise();
    engine::LogCapture log;
    Seconds(6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "In-App Update: Failed / InstallFailed"));
    EXPECT_EQ(Label(b), "Update available");
    // With the mark gone, a later start does not wait out the grace for a download that has
    // already failed.
    EXPECT_FALSE(MyGame::PPAdapter::HasKey("UpdateFlowStartedUtc"));

    // Made while the first banner is alive: the newcomer logs the warning and Instance stays with
    // the first.
    B* second = Make();
    Frame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "duplicate banner"));
    EXPECT_EQ(B::Instance(), b);
    (void)second;
}

}  // namespace
