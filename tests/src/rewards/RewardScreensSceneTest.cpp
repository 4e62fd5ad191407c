// The rank screen, the spin wheel and the earnings for time away as the game scene builds
// them, on a synced network clock, played through their buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "rewards/ranks/RankUIManager.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "run/EnemySpawner.h"
#include "src/app/time/TimeTestSupport.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::UiTestDriver;

// Runs whole starts of the game inside one test: Boot loads the scene named TD on a clock answered
// by the fake network, the test presses buttons through UiTestDriver, and Quit leaves the game so
// that Boot can follow again with the same saved prefs.
class RewardScreens : public timetest::TimeTest {
protected:
    // The default store is cleared before the base fixture sets up and again after it has torn
    // down, so no store left in place by one test reaches the next. The screen size is fixed here
    // too, as layout and clicks depend on it.
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        engine::PrefStore::SetDefault(nullptr);
        TimeTest::SetUp();
    }
    void TearDown() override {
        TimeTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // A start of the game: the boot scene's synced clock, then the game scene.
    void Boot(const char* networkDate = "Tue, 10 Mar 2026 07:58:00 GMT") {
        // The order matters. The save slot is chosen before any pref is written, and prefs are
        // written before the scene loads, because the scene's objects read them as they start.
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        MyGame::PPAdapter::SetInt("UIUnlock.RankedBannerButton_World11", 1);  // the rank button shows from world 11
        // The hook runs with the slot already chosen and no scene loaded, so whatever it stores
        // lands in the Normal slot and is found by the scene as if saved by an earlier session.
        if (before) before();
        AnswerDate(networkDate);
        StartClock();
        engine::SceneManager::LoadSceneImmediate("TD");
        if (auto* spawner = EnemySpawner::Instance) {
            // Both switches are cleared after the load but before the first frames, so the spawner
            // does not begin a run by itself while a test is looking at the screens.
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            // The loading screen is looked up even when inactive, and is switched off before its
            // first frame so that it neither runs nor covers the buttons.
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        Frames(5);
    }
    // The reset also drops the network settings and the HTTP client, so both are put back here;
    // without them the next Boot could not sync its clock. The pref store is left alone, which is
    // what carries the logout stamp over to the next start.
    void Quit() {
        engine::Application::ResetForTests();
        engine::NetSettings settings;
        settings.timeUrl = timetest::kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        engine::Http::SetClient(fake_);
    }
    // Does nothing unless VELLISK_SHOT_DIR is set, so a plain run writes no pictures. Otherwise
    // each call saves two files told apart by width: the name "ranks" ends in ranks-720.png and
    // ranks-1080.png.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("VELLISK_SHOT_DIR");
        if (!dir) return;
        for (auto size : {engine::Vector2{720, 1280}, engine::Vector2{1080, 1920}}) {
            engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            Frames(2);
            std::string err;
            EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/i34-" + name + "-" +
                                                           std::to_string(static_cast<int>(size.x)) + ".png",
                                                       static_cast<int>(size.x), static_cast<int>(size.y), &err))
                << err;
        }
        // Back to the size from SetUp, with two frames for the layout, so the steps after a
        // picture run on the same screen whether or not pictures are taken.
        engine::Screen::SetSize(720, 1280);
        Frames(2);
    }
    // Has to be set ahead of Boot. It stays set, so a second Boot in the same test would run it
    // again.
    std::function<void()> before;
};

TEST_F(RewardScreens, TheRankButtonOpensThePanelAndTheStripPaysTodayOnce) {
    Boot();
    Shot("main");
    auto* ui = engine::FindObjectOfType<RankUIManager>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->buttonText->text(), "Bronze I");
    ASSERT_TRUE(UiTestDriver::Click("RankButton"));
    Frames(2);
    ASSERT_TRUE(ui->IsPanelOpen());
    EXPECT_EQ(ui->currentRankText->text(), "Bronze I");
    // Guards the fixed indexes below: entries 0 and 1 are read without a further check.
    ASSERT_GE(ui->dailyRewardEntries.size(), 7u);
    DailyRewardEntryUI* day1 = ui->dailyRewardEntries[0].get();
    ASSERT_TRUE(day1->rewardButton->interactable);
    EXPECT_FALSE(ui->dailyRewardEntries[1]->rewardButton->interactable);
    Shot("ranks");

    const int shards = CurrencyManager::Instance->soulShards;
    ASSERT_TRUE(UiTestDriver::Click(day1->rewardButton->gameObject()));
    EXPECT_EQ(CurrencyManager::Instance->soulShards, shards + 10);
    EXPECT_FALSE(day1->rewardButton->interactable);
    EXPECT_EQ(day1->claimedLabel->text(), "Claimed");
    EXPECT_TRUE(day1->claimedLabel->gameObject()->activeSelf());
    // Whether these two clicks are accepted is left open; what counts is that neither the claimed
    // day nor the one still to come changes the balance.
    UiTestDriver::Click(day1->rewardButton->gameObject());
    UiTestDriver::Click(ui->dailyRewardEntries[1]->rewardButton->gameObject());
    EXPECT_EQ(CurrencyManager::Instance->soulShards, shards + 10);

    // Another tier's strip shows its amounts with nothing to claim.
    ASSERT_TRUE(UiTestDriver::Click(ui->rightDailyTierButton->gameObject()));
    EXPECT_EQ(ui->dailyTierText->text(), "Silver Tier");
    EXPECT_EQ(ui->dailyRewardEntries[1]->rewardLabel->text(), "17x");
    for (const auto& entry : ui->dailyRewardEntries) EXPECT_FALSE(entry->rewardButton->interactable);

    ASSERT_TRUE(UiTestDriver::Click(ui->closeButton->gameObject()));
    EXPECT_FALSE(ui->IsPanelOpen());
}

TEST_F(RewardScreens, EachTabOfTheRankScreenShowsItsOwnPage) {
    Boot();
    ASSERT_TRUE(UiTestDriver::Click("RankButton"));
    Frames(2);
    // Both boards share one page; its tabs choose the view inside it.
    const char* pages[] = {"DailyRewardPanel", "LeaderboardPanel/StandardBoard", "LeaderboardPanel/EternalBoard"};
    // Joins the pages it finds with "+", so two pages showing at once give a string such as
    // "DailyRewardPanel+LeaderboardPanel/StandardBoard" and none gives an empty one. Both differ
    // from a single page's name, so one comparison covers overlap and absence.
    auto shown = [&] {
        std::string which;
        for (const char* page : pages)
            if (UiTestDriver::Find(std::string("RewardsLayer/RankPanelLayer/RankPanel/") + page)) which += std::string(which.empty() ? "" : "+") + page;
        return which;
    };
    EXPECT_EQ(shown(), "DailyRewardPanel");
    // The route goes from one board to the other and back before returning to the daily page, so a
    // view that stays on after its tab is left would be caught.
    for (auto [tab, page] : {std::pair{"BoardTab", "LeaderboardPanel/StandardBoard"}, std::pair{"EternalTab", "LeaderboardPanel/EternalBoard"},
                             std::pair{"BoardTab", "LeaderboardPanel/StandardBoard"}, std::pair{"DailyTab", "DailyRewardPanel"}}) {
        ASSERT_TRUE(UiTestDriver::Click(std::string("RewardsLayer/RankPanelLayer/RankPanel/") + tab)) << tab;
        Frames(1);
        EXPECT_EQ(shown(), page) << "after a tap on " << tab;
    }
}

TEST_F(RewardScreens, ARestartAfterTimeAwayShowsTheEarningsAndTheClaimAddsTheGold) {
    Boot();
    EXPECT_FALSE(UiTestDriver::FindAny("OfflineEarningsPanel"));  // nothing stamped on a first start
    Quit();  // leaving stamps the logout on network time
    EXPECT_TRUE(engine::PrefStore::Default().HasKey("OfflineV2_LastLogoutTicks_normal"));
    // The 7200 seconds pass while the game is closed, and the second Boot must be given a date
    // that agrees: 07:58 plus two hours is 09:58, which the panel then shows as "2h 0m".
    Pass(2 * 3600);
    Boot("Tue, 10 Mar 2026 09:58:00 GMT");
    Frames(5);
    ASSERT_NE(UiTestDriver::FindAny("OfflineEarningsPanel"), nullptr);
    EXPECT_EQ(OfflineEarningsManager::Instance->idleTimeText->text(), "2h 0m");
    Shot("offline");
    const engine::BigDouble gold = GoldManager::Instance->currentGold;
    ASSERT_TRUE(UiTestDriver::Click(OfflineEarningsManager::Instance->claimGoldButton->gameObject()));
    // Only a rise is checked, as the amount depends on what the scene's own settings earn in two
    // hours.
    EXPECT_GT(GoldManager::Instance->currentGold.ToDouble(), gold.ToDouble());
    EXPECT_EQ(UiTestDriver::FindAny("OfflineEarningsPanel"), nullptr);
}

TEST_F(RewardScreens, ATicketShowsTheWheelsButtonAndASpinTurnsOntoItsSlotAndAnnouncesIt) {
    // Without a wheel in existence the ticket goes straight to the store, and the scene's wheel
    // reads it when it starts.
    before = [] { DailySpinWheel::AddTicketsStatic(1); };
    Boot();
    DailySpinWheel* wheel = DailySpinWheel::Instance;
    ASSERT_NE(wheel, nullptr);
    Shot("main-ticket");
    ASSERT_TRUE(UiTestDriver::Click("WheelButton"));
    ASSERT_TRUE(wheel->panelRoot->activeSelf());
    ASSERT_TRUE(UiTestDriver::Click("SpinButton"));
    Frames(60);
    Shot("wheel-spinning");
    bool announced = false;
    // The limit of 600 frames turns a spin that does not end into a failed check below instead of
    // a hang.
    for (int i = 0; i < 600 && wheel->isSpinning; ++i) Frame();
    for (int i = 0; i < 20; ++i) {
        Frame();
        announced = announced || !wheel->rewardAnnouncementLabel->text().empty();
    }
    EXPECT_FALSE(wheel->isSpinning);
    EXPECT_TRUE(announced);
    Shot("wheel-won");
    // The single ticket is spent by the spin, leaving 0, unless the slot won is the one that pays
    // a ticket back, which leaves 1. The draw is not scripted here, so both outcomes are allowed.
    EXPECT_EQ(wheel->TicketBalance(), wheel->lastRewardId == "Ticket_1" ? 1 : 0);
    const float seg = 360.0f / static_cast<float>(wheel->rewardSlots.size());
    // Wraps the total angle into one turn and divides by the slot width to get the slot at the
    // pointer. With eight slots of 45 degrees, an angle of 1192.5 wraps to 112.5, and 112.5 / 45 =
    // 2.5 is cut to slot 2.
    const int under = static_cast<int>(DailySpinWheel::Repeat(wheel->WheelAngle(), 360) / seg);
    EXPECT_EQ(wheel->rewardSlots[static_cast<size_t>(under)].id, wheel->lastRewardId);
}

}  // namespace
