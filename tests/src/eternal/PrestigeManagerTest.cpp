#include "eternal/PrestigeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/SceneReloadTransition.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/NetworkTimeHelper.h"
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveSession.h"
#include "src/eternal/EternalTestClock.h"
#include "state/EternalRunRequests.h"
#include "state/RunSaves.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

constexpr const char* kTimeUrl = "https://time.example.test/";

// The run loop as the manager sees it: what it was asked, in order.
class FakeRun : public EternalRunRequests {
public:
    FakeRun() { SetCurrent(this); }
    ~FakeRun() override { SetCurrent(nullptr); }
    void PrepareForPrestigeReset() override { calls.emplace_back("reset"); }
    void StartPrestigeRunFromWorldOne() override { calls.emplace_back("world1"); }
    void ReturnToNormalRun() override { calls.emplace_back("home"); }
    void ShowEternalTimeoutFeedback() override { calls.emplace_back("timeout"); }
    std::vector<std::string> calls;
};

// A manager with the shared dialog, on a clock and network the test sets. The trusted
// clock learns its time from an in-process answer when the test syncs it.
class PrestigeManagerTest : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        engine::Time::SetBootClock([this] { return boot; });
        engine::NetSettings settings;
        settings.timeUrl = kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        http = std::make_shared<engine::FakeHttpClient>();
        engine::Http::SetClient(http);
        auto* dialog = engine::GameObject::Create("Dialog");
        panel = dialog->AddComponent<ConfirmationPanel>();
        panel->titleText = engine::GameObject::Create("Title", &dialog->transform())->AddComponent<engine::Label>();
        panel->messageText = engine::GameObject::Create("Message", &dialog->transform())->AddComponent<engine::Label>();
        panel->yesButton = engine::GameObject::Create("Yes", &dialog->transform())->AddComponent<engine::Button>();
        dialog->SetActive(false);
        manager = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
        manager->confirmationPanel = panel;
        PrestigeManager::slotMoveSteps = {};
    }
    void TearDown() override {
        PrestigeManager::slotMoveSteps = {};
        engine::Time::SetBootClock(nullptr);
        ClockTest::TearDown();
    }
    // The trusted clock syncs at the test's now.
    void Sync() {
        char date[64];
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[static_cast<int>(now.DayOfWeek())],
                      now.Day(), months[now.Month() - 1], now.Year(), now.Hour(), now.Minute(), now.Second());
        http->Respond(kTimeUrl, engine::HttpResponse::FromStatus(200, {{"Date", date}}));
        engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
        Frames(3);
        ASSERT_TRUE(NetworkTimeHelper::Instance && NetworkTimeHelper::Instance->HasNetworkSync);
    }
    // Real time passes on both clocks.
    void Pass(double seconds) {
        boot += seconds;
        now += TimeSpan::FromSeconds(seconds);
    }
    bool DialogShown() const { return panel->gameObject()->activeSelf(); }
    std::string Title() const { return panel->titleText->text(); }
    std::string Message() const { return panel->messageText->text(); }

    double boot = 500;
    std::shared_ptr<engine::FakeHttpClient> http;
    ConfirmationPanel* panel = nullptr;
    PrestigeManager* manager = nullptr;
};

TEST_F(PrestigeManagerTest, TheEventButtonSaysWhyTheEventCannotStart) {
    struct Case {
        const char* name;
        DateTime at;
        bool online, synced;
        const char* message;
    };
    const Case cases[] = {
        {"monday, the next window tomorrow", Utc(2025, 1, 13, 10), true, true,
         "Eternal Wave is currently inactive.\nNext event in 22h 00m."},
        {"wednesday at eight: thursday's window", Utc(2025, 1, 15, 8), true, true,
         "Eternal Wave is currently inactive.\nNext event in 1d 00h."},
        {"in a window, no network time yet", Utc(2025, 1, 14, 9), true, false, "Waiting for network time sync."},
        {"offline", Utc(2025, 1, 14, 9), false, true, "Internet connection required for Eternal Wave."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        At(c.at);
        online = c.online;
        if (NetworkTimeHelper::Instance) engine::DestroyImmediate(NetworkTimeHelper::Instance->gameObject());
        TrustedTime::ResetStatics();
        if (c.synced) Sync();
        panel->gameObject()->SetActive(false);
        manager->RequestPrestige();
        ASSERT_TRUE(DialogShown());
        EXPECT_EQ(Title(), "Eternal Wave");
        EXPECT_EQ(Message(), c.message);
        EXPECT_FALSE(SceneReloadTransition::IsActive());
        EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    }
}

TEST_F(PrestigeManagerTest, RemainingTimeShowsDaysAndHoursOrHoursAndMinutes) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    const Case cases[] = {{TimeSpan::FromMinutes(22 * 60 + 5), "22h 05m"},
                          {TimeSpan::FromHours(27), "1d 03h"},
                          {TimeSpan::FromMinutes(-5), "00h 00m"},
                          {TimeSpan::FromSeconds(59), "00h 00m"}};
    for (const Case& c : cases) EXPECT_EQ(PrestigeManager::FormatRemainingTime(c.span), c.text);
}

TEST_F(PrestigeManagerTest, InAWindowANewSessionIsAskedForAndALiveOneResumesAtOnce) {
    At(Utc(2025, 1, 14, 9));
    Sync();
    FakeRun run;
    manager->RequestPrestige();
    ASSERT_TRUE(DialogShown());
    EXPECT_EQ(Title(), "Start Eternal Wave?");
    EXPECT_EQ(Message(), "Pause and resume the event any time.");
    EXPECT_FALSE(SceneReloadTransition::IsActive()) << "nothing moves before the answer";

    EternalWaveSession::StartNewSession();
    panel->gameObject()->SetActive(false);
    manager->RequestPrestige();
    EXPECT_FALSE(DialogShown()) << "a live session resumes without asking";
    ASSERT_TRUE(SceneReloadTransition::IsActive());
    Frames(3);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_TRUE(RunSaves::IsPrestigeBoostActive.Get());
    EXPECT_TRUE(run.calls.empty()) << "a resume resets nothing";
}

TEST_F(PrestigeManagerTest, InTheEternalSlotTheButtonGoesHomeEvenOffline) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    online = false;
    {
        FakeRun run;
        manager->RequestPrestige();
        EXPECT_EQ(run.calls, std::vector<std::string>{"home"}) << "the run leads home when there is one";
    }
    RunSaves::IsPrestigeBoostActive.Set(true);
    manager->RequestPrestige();
    EXPECT_FALSE(DialogShown());
    Frames(3);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_FALSE(RunSaves::IsPrestigeBoostActive.Get()) << "the eternal slot's flag went off on the way";
}

TEST_F(PrestigeManagerTest, ANewSessionEmptiesTheEternalSlotButForItsKeptKeys) {
    using MyGame::PPAdapter;
    At(Utc(2025, 1, 14, 9));
    Sync();
    PPAdapter::SetInt("Sandglass_DailyAttempts", 3);
    PPAdapter::SetInt("Sandglass_DailyArtifactDrops", 2);
    PPAdapter::SetString("Sandglass_LastResetUtc", "2025-01-14T08:00:00.0000000Z");
    PPAdapter::SetInt("WorldNumber", 31);
    PPAdapter::Save();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    PPAdapter::SetInt("WorldNumber", 57);
    PPAdapter::SetString("SomeEternalLeftover", "x");
    RunSaves::EternalWaveRevivePromptUsed.Set(true);
    PPAdapter::Save();
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    FakeRun run;
    std::vector<std::string> order;
    auto step = [&order](const char* name) { return [&order, name] { order.emplace_back(name); }; };
    PrestigeManager::slotMoveSteps.managerResets = {{"SpellManager", step("SpellManager")},
                                                    {"ArmorManager", nullptr},
                                                    {"FlaskManager", step("FlaskManager")}};
    PrestigeManager::slotMoveSteps.resetSouls = step("SoulBank");
    PrestigeManager::slotMoveSteps.lateResets = {{"EventManager", step("EventManager")}};

    manager->PerformPrestige(false);
    Frames(3);

    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(PPAdapter::GetInt("Sandglass_DailyAttempts"), 3);
    EXPECT_EQ(PPAdapter::GetInt("Sandglass_DailyArtifactDrops"), 2);
    EXPECT_EQ(PPAdapter::GetString("Sandglass_LastResetUtc"), "2025-01-14T08:00:00.0000000Z");
    EXPECT_FALSE(PPAdapter::HasKey("SomeEternalLeftover"));
    EXPECT_FALSE(RunSaves::EternalWaveRevivePromptUsed.Get()) << "a new run has its revive offer again";
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld"), 1);
    EXPECT_TRUE(RunSaves::BattleBoss.Get());
    EXPECT_EQ(EternalSaves::PrestigeRevivesLeft.Get(), 1);
    EXPECT_EQ(RunSaves::EternalWaveDummyIntroPending.Get(), 1);
    EXPECT_TRUE(RunSaves::IsPrestigeBoostActive.Get());
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    EXPECT_EQ(run.calls, (std::vector<std::string>{"reset", "world1"}));
    EXPECT_EQ(order, (std::vector<std::string>{"SpellManager", "FlaskManager", "SoulBank", "EventManager"}));
    EXPECT_EQ(PrestigeManager::lastResetLog, order) << "an absent manager is skipped and not logged";
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 31) << "the normal run waits untouched";
}

TEST_F(PrestigeManagerTest, RevivesAreOneGlobalCountThatNeverGoesBelowZero) {
    PrestigeManager::GrantPrestigeRevive(-3);
    EXPECT_EQ(PrestigeManager::GetPrestigeRevivesLeft(), 0);
    EXPECT_FALSE(PrestigeManager::TryConsumePrestigeRevive());
    PrestigeManager::GrantPrestigeRevive(2);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_TRUE(PrestigeManager::TryConsumePrestigeRevive());
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(PrestigeManager::GetPrestigeRevivesLeft(), 1) << "both slots see one count";
    RunSaves::IsPrestigeBoostActive.Set(true);
    PrestigeManager::EndPrestigeBoost();
    EXPECT_FALSE(PrestigeManager::HasPrestigeRevive());
    EXPECT_FALSE(RunSaves::IsPrestigeBoostActive.Get());
}

TEST_F(PrestigeManagerTest, ASessionEndingOnlineShowsTheTimeoutAndGoesHomeAfterItsDelay) {
    At(Utc(2025, 1, 14, 9));
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    FakeRun run;
    // No session at all in the eternal slot: it has ended.
    manager->EnforceEternalWaveSession();
    EXPECT_EQ(run.calls, std::vector<std::string>{"timeout"});
    manager->EnforceEternalWaveSession();
    EXPECT_EQ(run.calls, std::vector<std::string>{"timeout"}) << "a second check queues nothing";
    Frames(60 * 2);  // 2 s of game time
    EXPECT_EQ(run.calls.size(), 1u);
    Frames(20);  // past 2.25 s
    EXPECT_EQ(run.calls, (std::vector<std::string>{"timeout", "home"}));
}

TEST_F(PrestigeManagerTest, GoingOfflineSendsHomeAtTheNextCheckUnlessThePathChoiceIsOpen) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    online = false;
    EternalWaveSession::StartNewSession();
    ASSERT_TRUE(EternalRunModifierService::IsSelectionPending());
    FakeRun run;
    manager->EnforceEternalWaveSession();
    EXPECT_TRUE(run.calls.empty()) << "the choice is open";
    ASSERT_TRUE(EternalRunModifierService::TrySelectModifier(EternalRunModifierId::None));
    Frames(1);
    manager->EnforceEternalWaveSession();
    EXPECT_EQ(run.calls, std::vector<std::string>{"home"}) << "at once, without the timeout text";
}

TEST_F(PrestigeManagerTest, TheFirstCheckInTheNormalSlotClearsAQueuedReturn) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    manager->QueueReturnHomeFromEternalWave(true);
    ASSERT_TRUE(manager->returningHomeFromEternalWave);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    manager->EnforceEternalWaveSession();
    EXPECT_FALSE(manager->returningHomeFromEternalWave);
    Frames(200);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
}

}  // namespace
