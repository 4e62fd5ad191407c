/*
 * Checks when the offline reminders are scheduled and cancelled, and how the permission prompt
 * records the player's answer. Scheduling needs both the stored option and the system permission;
 * pausing or quitting then fills the schedule, and coming back or a manager's start empties it.
 * The prompt joins the two: it asks for the permission, stores the answer as the option and counts
 * the starts until it has one. Options and counters live in the pref store and survive Restart,
 * while the manager is fetched anew at each boot.
 */
#include "services/NotificationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/OptionsManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/platform/Notifications.h"
#include "services/NotificationPromptManager.h"
#include "support/EngineFixture.h"

namespace {

using engine::DateTime;
using engine::Notifications;
using engine::TimeSpan;

class Notify : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Kept out of Boot, so that a restart within a test still finds the options and counters
        // stored before it.
        engine::PrefStore::SetDefault(nullptr);
        Boot();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The clock source reads a field of this fixture, so it goes before the fixture does.
        engine::WallClock::ResetSource();
        engine::PrefStore::SetDefault(nullptr);
    }
    // A start of the game on the same store.
    void Boot() {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        // No test moves now_, so fire times can be compared exactly with the moment of the pause.
        engine::WallClock::SetSource([this] { return now_; });
        // Fetched again at each boot, so that a test does not go on using the pointer from before
        // its restart.
        manager = NotificationManager::EnsureInstance();
    }
    void Restart() {
        engine::Application::ResetForTests();
        Boot();
    }
    // Activated only after its references are set, so that the prompt's start sees them. Without
    // options the reference is left unset on purpose, for the test of that case.
    NotificationPromptManager* MakePrompt(bool withOptions = true) {
        auto* g = engine::GameObject::Create("Prompt");
        g->SetActive(false);
        auto* p = g->AddComponent<NotificationPromptManager>();
        if (withOptions) p->optionsManager = engine::GameObject::Create("Options")->AddComponent<OptionsManager>();
        p->notificationManager = manager;
        g->SetActive(true);
        return p;
    }
    // Offsets from the given time, in the order of the schedule and not sorted by time.
    static std::vector<TimeSpan> FireTimesFrom(DateTime from) {
        std::vector<TimeSpan> out;
        for (const auto& n : Notifications::Scheduled()) out.push_back(n.fireTimeUtc - from);
        return out;
    }
    NotificationManager* manager = nullptr;
    DateTime now_ = *DateTime::FromParts(2026, 3, 10, 21, 0, 0, 0, engine::DateTimeKind::Utc);
};

TEST_F(Notify, PausingSchedulesTheRemindersAndTheFullDrawsNoticeAtLeastAMinuteOut) {
    OptionsManager::OfflineNotificationsKey.Set(true);
    Notifications::SetPermission(engine::NotificationPermission::Granted);
    Frame();
    ASSERT_EQ(Notifications::Channels().size(), 1u);
    EXPECT_EQ(Notifications::Channels()[0].id, "offline_rewards_channel");
    EXPECT_EQ(Notifications::Channels()[0].name, "Offline Rewards");

    // The first two fields are what the hook below reports. A charge time of 20 s is raised to 60
    // s and 7200 s stays two hours; a time of zero or an unknown one leaves just the two
    // reminders.
    struct Case {
        bool known;
        double secondsToFull;
        std::vector<TimeSpan> fire;
    } cases[] = {
        {true, 20, {TimeSpan::FromHours(8), TimeSpan::FromHours(16), TimeSpan::FromSeconds(60)}},
        {true, 7200, {TimeSpan::FromHours(8), TimeSpan::FromHours(16), TimeSpan::FromHours(2)}},
        {true, 0, {TimeSpan::FromHours(8), TimeSpan::FromHours(16)}},  // already full
        {false, 0, {TimeSpan::FromHours(8), TimeSpan::FromHours(16)}},  // no flask
    };
    for (const Case& c : cases) {
        // Captures the case by value, because the static hook stays set after this loop has ended.
        NotificationManager::timeUntilDrawChargesFull = [c](TimeSpan& left) {
            left = TimeSpan::FromSeconds(c.secondsToFull);
            return c.known;
        };
        engine::Application::SetPaused(true);
        // The order counts too: the full-draws notice comes last in the list even when it fires
        // first, as with the two hours against eight and sixteen.
        EXPECT_EQ(FireTimesFrom(now_), c.fire) << c.secondsToFull;
        for (const auto& n : Notifications::Scheduled()) {
            EXPECT_EQ(n.channel, "offline_rewards_channel");
            EXPECT_EQ(n.smallIcon, "icon_0");
            EXPECT_EQ(n.largeIcon, "icon_1");
        }
        engine::Application::SetPaused(false);
        EXPECT_TRUE(Notifications::Scheduled().empty()) << "coming back cancels";
    }
    EXPECT_EQ(Notifications::Scheduled().size(), 0u);
    // Quitting schedules as pausing does. The hook still answers false from the last case, so only
    // the two reminders appear.
    manager->OnApplicationQuit();
    EXPECT_EQ(Notifications::Scheduled().size(), 2u);
    EXPECT_EQ(Notifications::Scheduled()[0].title, "Your Idle Rewards Are Waiting!");
    EXPECT_EQ(Notifications::Scheduled()[1].title, "Your Idle Rewards Are Piling Up!");
}

TEST_F(Notify, WithTheOptionOffOrNoPermissionPausingSchedulesNothingAndAStartCancels) {
    Notifications::SetPermission(engine::NotificationPermission::Granted);
    OptionsManager::OfflineNotificationsKey.Set(false);
    Frame();
    engine::Application::SetPaused(true);
    EXPECT_TRUE(Notifications::Scheduled().empty());

    OptionsManager::OfflineNotificationsKey.Set(true);
    Notifications::SetPermission(engine::NotificationPermission::Denied);
    // Paused again with no resume between. The third such call below does schedule, so a repeated
    // pause is not ignored and this empty list is due to the denied permission.
    engine::Application::SetPaused(true);
    EXPECT_TRUE(Notifications::Scheduled().empty());

    Notifications::SetPermission(engine::NotificationPermission::Granted);
    engine::Application::SetPaused(true);
    ASSERT_EQ(Notifications::Scheduled().size(), 2u);
    // A second manager (a later scene's) gives way; the manager's start cancels what was left.
    engine::GameObject::Create("Second")->AddComponent<NotificationManager>();
    EXPECT_EQ(NotificationManager::Instance, manager);
    // Called by hand while two reminders are pending, as a start after the game was closed would
    // find them.
    manager->Start();
    EXPECT_TRUE(Notifications::Scheduled().empty());
}

TEST_F(Notify, ThePromptAsksAtEachStartUntilAnsweredOnceAndStoresTheAnswerAsTheOption) {
    // Closed while the system prompt was open: nothing recorded.
    MakePrompt();
    Frame();  // its start: the request is out
    EXPECT_EQ(NotificationPromptManager::AppLaunchCount.Get(), 1);
    Restart();

    Notifications::SetPermissionAnswer(false);
    MakePrompt();
    // The first run counted its start but got no answer, so the decision is still open and this
    // second run asks again.
    EXPECT_EQ(NotificationPromptManager::DecisionMade.Get(), 0);
    // One frame only sends the request; the further ones let the answer arrive and be stored.
    Frames(3);
    EXPECT_EQ(NotificationPromptManager::AppLaunchCount.Get(), 2);
    EXPECT_EQ(NotificationPromptManager::DecisionMade.Get(), 1);
    EXPECT_FALSE(OptionsManager::OfflineNotificationsKey.Get());

    Restart();
    // A yes is ready, but it would show only if the prompt asked. The permission staying
    // NotRequested proves that it did not.
    Notifications::SetPermissionAnswer(true);
    MakePrompt();
    Frames(3);
    EXPECT_EQ(Notifications::Permission(), engine::NotificationPermission::NotRequested) << "never asked again";
    // The count stops with the answer: this third start leaves it at 2.
    EXPECT_EQ(NotificationPromptManager::AppLaunchCount.Get(), 2);
}

TEST_F(Notify, APermissionGivenBeforeIsRecordedAtOnceAndSchedules) {
    Notifications::SetPermission(engine::NotificationPermission::Granted);
    MakePrompt();
    Frame();  // the start: the routine ends without waiting
    EXPECT_EQ(NotificationPromptManager::DecisionMade.Get(), 1);
    EXPECT_TRUE(OptionsManager::OfflineNotificationsKey.Get());
    // Scheduled without any pause: recording the permission is enough to set both reminders.
    EXPECT_EQ(Notifications::Scheduled().size(), 2u);
}

TEST_F(Notify, APromptWithoutItsOptionsSwitchesItselfOff) {
    NotificationPromptManager* p = MakePrompt(false);
    Frame();
    EXPECT_FALSE(p->enabled());
    // It switches off before counting the start, so a miswired prompt leaves the stored count
    // alone.
    EXPECT_EQ(NotificationPromptManager::AppLaunchCount.Get(), 0);
}

}  // namespace
