/*
 * Drives PrestigeManager from its button requests to the move between the normal and the eternal
 * save slot, and checks its souls, revives, unlocks and HUD labels. The base fixture supplies a
 * dialog, a settable clock and an in-process time answer; two further fixtures add a live eternal
 * run and the HUD objects. Fake runs register themselves as the current run, so the manager
 * reaches them through the same static access as a real one. Slot moves play out over frames, so
 * tests step a few frames before they read the slot. Stored values mostly belong to the slot in
 * use, which is why tests switch slots before reading.
 */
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
#include "src/eternal/EternalTestRun.h"
#include "state/RunView.h"
#include "app/ui/TabManager.h"
#include "app/ui/TooltipSystem.h"
#include "engine/ui/Toggle.h"
#include "state/EternalRunRequests.h"
#include "state/RunSaves.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// The settings and the fake answer share this address; if they differed, the time request would
// find no answer.
constexpr const char* kTimeUrl = "https://time.example.test/";

// The run loop as the manager sees it: what it was asked, in order.
class FakeRun : public EternalRunRequests {
public:
    // Registration lasts as long as the object, so a test ends the run simply by letting it leave
    // scope.
    FakeRun() { SetCurrent(this); }
    ~FakeRun() override { SetCurrent(nullptr); }
    void PrepareForPrestigeReset() override { calls.emplace_back("reset"); }
    void StartPrestigeRunFromWorldOne() override { calls.emplace_back("world1"); }
    void ReturnToNormalRun() override { calls.emplace_back("home"); }
    void ShowEternalTimeoutFeedback() override { calls.emplace_back("timeout"); }
    // Kept in call order, so comparing the whole list checks the sequence and also that nothing
    // extra was asked.
    std::vector<std::string> calls;
};

// A manager with the shared dialog, on a clock and network the test sets. The trusted
// clock learns its time from an in-process answer when the test syncs it.
class PrestigeManagerTest : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        // The lambda reads the member at every call, so a test moves the boot clock by changing
        // boot, without setting the source again.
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
        // The dialog starts hidden, so DialogShown turns true through a request alone.
        dialog->SetActive(false);
        manager = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
        manager->confirmationPanel = panel;
        // The steps are static and outlive the manager. They are emptied before and after a test
        // so that callbacks holding one test's locals can't run in the next.
        PrestigeManager::slotMoveSteps = {};
    }
    void TearDown() override {
        PrestigeManager::slotMoveSteps = {};
        // The source captures this fixture and must be gone before the fixture is destroyed.
        engine::Time::SetBootClock(nullptr);
        ClockTest::TearDown();
    }
    // The trusted clock syncs at the test's now.
    void Sync() {
        // Time travels in the Date header alone, in whole seconds, for example "Tue, 14 Jan 2025
        // 09:00:00 GMT".
        char date[64];
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Month counts from 1 and the table from 0, hence the minus one; the day table starts at
        // Sunday to match DayOfWeek.
        std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[static_cast<int>(now.DayOfWeek())],
                      now.Day(), months[now.Month() - 1], now.Year(), now.Hour(), now.Minute(), now.Second());
        // The answer must be in place before the helper is created, because the helper gets its
        // time during the frames that follow.
        http->Respond(kTimeUrl, engine::HttpResponse::FromStatus(200, {{"Date", date}}));
        engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
        Frames(3);
        // A failed ASSERT here leaves Sync but not the calling test, which would run on without
        // network time and fail again further down.
        ASSERT_TRUE(NetworkTimeHelper::Instance && NetworkTimeHelper::Instance->HasNetworkSync);
    }
    // Real time passes on both clocks.
    void Pass(double seconds) {
        // Both clocks move by the same amount. Moving just one would look like a changed device
        // clock instead of passing time.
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
    RunSaves::PrestigeSystemUnlocked.Set(true);  // a player the event is open to
    struct Case {
        const char* name;
        DateTime at;
        bool online, synced;
        const char* message;
    };
    // The waits show a window opening at 08:00: Monday 10:00 to Tuesday 08:00 is 22 hours. On
    // Wednesday at 08:00 sharp Tuesday's window is already over, so the wait is a full day to
    // Thursday, written "1d 00h".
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
        // The previous row's helper and its stored sync both go, otherwise the row without network
        // time would still have the time of the row before.
        if (NetworkTimeHelper::Instance) engine::DestroyImmediate(NetworkTimeHelper::Instance->gameObject());
        TrustedTime::ResetStatics();
        // The offline row syncs as well, since the fake client answers regardless of the online
        // flag. Its message therefore comes from the connection and not from a missing time.
        if (c.synced) Sync();
        // Closed by hand, so the check below proves that this row's request opened it.
        panel->gameObject()->SetActive(false);
        manager->RequestPrestige();
        ASSERT_TRUE(DialogShown());
        EXPECT_EQ(Title(), "Eternal Wave");
        EXPECT_EQ(Message(), c.message);
        EXPECT_FALSE(SceneReloadTransition::IsActive());
        EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    }

    // Below the event's world the lock speaks first, network or not: the locked text, no run.
    RunSaves::PrestigeSystemUnlocked.Set(false);
    panel->gameObject()->SetActive(false);
    // The flag online is still false from the last row, so getting the lock text shows that the
    // lock is checked before the connection.
    manager->RequestPrestige();
    ASSERT_TRUE(DialogShown());
    EXPECT_EQ(Message(), "Unlocks at World 4");
    // Called directly, past the dialog: the lock must hold here too, not just on the button's
    // path. The frames give a wrongly started move time to show.
    manager->PerformPrestige(false);
    Frames(3);
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
}

TEST_F(PrestigeManagerTest, RemainingTimeShowsDaysAndHoursOrHoursAndMinutes) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // Units are cut, not rounded: 27 hours become 1 day and 3 hours, and 59 seconds show as zero
    // minutes. A negative span counts as zero.
    const Case cases[] = {{TimeSpan::FromMinutes(22 * 60 + 5), "22h 05m"},
                          {TimeSpan::FromHours(27), "1d 03h"},
                          {TimeSpan::FromMinutes(-5), "00h 00m"},
                          {TimeSpan::FromSeconds(59), "00h 00m"}};
    for (const Case& c : cases) EXPECT_EQ(PrestigeManager::FormatRemainingTime(c.span), c.text);
}

TEST_F(PrestigeManagerTest, InAWindowANewSessionIsAskedForAndALiveOneResumesAtOnce) {
    RunSaves::PrestigeSystemUnlocked.Set(true);  // a player the event is open to
    // Tuesday 09:00 is one hour into the window, so a request can lead to a start.
    At(Utc(2025, 1, 14, 9));
    Sync();
    FakeRun run;
    manager->RequestPrestige();
    ASSERT_TRUE(DialogShown());
    EXPECT_EQ(Title(), "Start Eternal Wave?");
    EXPECT_EQ(Message(), "Pause and resume the event any time.");
    EXPECT_FALSE(SceneReloadTransition::IsActive()) << "nothing moves before the answer";

    EternalWaveSession::StartNewSession();
    // The question from the first request is still open and must be closed, or the next check
    // would see the old dialog.
    panel->gameObject()->SetActive(false);
    manager->RequestPrestige();
    EXPECT_FALSE(DialogShown()) << "a live session resumes without asking";
    ASSERT_TRUE(SceneReloadTransition::IsActive());
    // The move is only under way after the request; the slot has changed once these frames have
    // run.
    Frames(3);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_TRUE(RunSaves::IsPrestigeBoostActive.Get());
    // The run is registered throughout, so an empty list means the resume took a path without the
    // reset and world-one calls.
    EXPECT_TRUE(run.calls.empty()) << "a resume resets nothing";
}

TEST_F(PrestigeManagerTest, InTheEternalSlotTheButtonGoesHomeEvenOffline) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    online = false;
    {
        // The inner scope ends the fake run before the second half, which then tests the way home
        // with no run registered: the manager moves the slot itself.
        FakeRun run;
        manager->RequestPrestige();
        EXPECT_EQ(run.calls, std::vector<std::string>{"home"}) << "the run leads home when there is one";
    }
    // Set while the eternal slot is in use, so it is that slot's flag the way home has to clear.
    RunSaves::IsPrestigeBoostActive.Set(true);
    manager->RequestPrestige();
    EXPECT_FALSE(DialogShown());
    Frames(3);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
    // The flag is read through the current slot, so the test goes back to the eternal one to see
    // its copy.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_FALSE(RunSaves::IsPrestigeBoostActive.Get()) << "the eternal slot's flag went off on the way";
}

TEST_F(PrestigeManagerTest, ANewSessionEmptiesTheEternalSlotButForItsKeptKeys) {
    RunSaves::PrestigeSystemUnlocked.Set(true);  // a player the event is open to
    using MyGame::PPAdapter;
    At(Utc(2025, 1, 14, 9));
    Sync();
    // These three are written in the normal slot and must be readable in the eternal slot after it
    // has been emptied.
    PPAdapter::SetInt("Sandglass_DailyAttempts", 3);
    PPAdapter::SetInt("Sandglass_DailyArtifactDrops", 2);
    PPAdapter::SetString("Sandglass_LastResetUtc", "2025-01-14T08:00:00.0000000Z");
    // The two slots get different worlds, 31 here and 57 in the eternal slot. The 1 read after the
    // start can then be neither of them, and 31 must still be there on the way back.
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
    // Makes a callback that records its name. It holds order by reference, so order has to outlive
    // the move that runs the steps.
    auto step = [&order](const char* name) { return [&order, name] { order.emplace_back(name); }; };
    // The null entry stands for a manager that isn't there; the steps around it must still run.
    PrestigeManager::slotMoveSteps.managerResets = {{"SpellManager", step("SpellManager")},
                                                    {"ArmorManager", nullptr},
                                                    {"FlaskManager", step("FlaskManager")}};
    PrestigeManager::slotMoveSteps.resetSouls = step("SoulBank");
    PrestigeManager::slotMoveSteps.lateResets = {{"EventManager", step("EventManager")}};

    // Starts the session without the dialog, as the answer to the question is not under test here.
    manager->PerformPrestige(false);
    Frames(3);

    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    EXPECT_EQ(PPAdapter::GetInt("Sandglass_DailyAttempts"), 3);
    EXPECT_EQ(PPAdapter::GetInt("Sandglass_DailyArtifactDrops"), 2);
    EXPECT_EQ(PPAdapter::GetString("Sandglass_LastResetUtc"), "2025-01-14T08:00:00.0000000Z");
    EXPECT_FALSE(PPAdapter::HasKey("SomeEternalLeftover"));
    // The flag was set to true in the eternal slot above, so false shows that it was reset and not
    // merely never set.
    EXPECT_FALSE(RunSaves::EternalWaveRevivePromptUsed.Get()) << "a new run has its revive offer again";
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld"), 1);
    EXPECT_TRUE(RunSaves::BattleBoss.Get());
    EXPECT_EQ(EternalSaves::PrestigeRevivesLeft.Get(), 1);
    EXPECT_EQ(RunSaves::EternalWaveDummyIntroPending.Get(), 1);
    EXPECT_TRUE(RunSaves::IsPrestigeBoostActive.Get());
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    // The reset has to come before the start at world one, otherwise it would hit the new run.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"reset", "world1"}));
    // Order matters across the groups: manager resets first, then the souls, then the late resets.
    EXPECT_EQ(order, (std::vector<std::string>{"SpellManager", "FlaskManager", "SoulBank", "EventManager"}));
    EXPECT_EQ(PrestigeManager::lastResetLog, order) << "an absent manager is skipped and not logged";
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 31) << "the normal run waits untouched";
}

TEST_F(PrestigeManagerTest, RevivesAreOneGlobalCountThatNeverGoesBelowZero) {
    // A negative grant leaves the count at zero, so there is nothing to consume below.
    PrestigeManager::GrantPrestigeRevive(-3);
    EXPECT_EQ(PrestigeManager::GetPrestigeRevivesLeft(), 0);
    EXPECT_FALSE(PrestigeManager::TryConsumePrestigeRevive());
    PrestigeManager::GrantPrestigeRevive(2);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // Two were granted in the normal slot and one is taken in the eternal slot; reading 1 back in
    // the normal slot shows that they share the count.
    EXPECT_TRUE(PrestigeManager::TryConsumePrestigeRevive());
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(PrestigeManager::GetPrestigeRevivesLeft(), 1) << "both slots see one count";
    RunSaves::IsPrestigeBoostActive.Set(true);
    // Ending the boost drops the revive still left, from 1 to 0, as well as the flag.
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
    // The return is already queued, so a repeated check must neither show the text again nor start
    // a second wait.
    manager->EnforceEternalWaveSession();
    EXPECT_EQ(run.calls, std::vector<std::string>{"timeout"}) << "a second check queues nothing";
    // At 60 frames a second 120 frames are 2 s, still short of the 2.25 s delay. The next 20 bring
    // it to about 2.33 s, when the return is due.
    Frames(60 * 2);  // 2 s of game time
    EXPECT_EQ(run.calls.size(), 1u);
    Frames(20);  // past 2.25 s
    EXPECT_EQ(run.calls, (std::vector<std::string>{"timeout", "home"}));
}

TEST_F(PrestigeManagerTest, GoingOfflineSendsHomeAtTheNextCheckUnlessThePathChoiceIsOpen) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    online = false;
    // A fresh session opens the path choice, and while that is pending the check leaves the player
    // where they are, even offline.
    EternalWaveSession::StartNewSession();
    ASSERT_TRUE(EternalRunModifierService::IsSelectionPending());
    FakeRun run;
    manager->EnforceEternalWaveSession();
    EXPECT_TRUE(run.calls.empty()) << "the choice is open";
    // Choosing None also settles the choice, which lets the next check act on the lost connection.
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
    // The player is already home, so the check drops the pending flag instead of letting the
    // return run.
    manager->EnforceEternalWaveSession();
    EXPECT_FALSE(manager->returningHomeFromEternalWave);
    // 200 frames are about 3.3 s, well past the 2.25 s delay, so a return still queued would have
    // come due by now.
    Frames(200);
    EXPECT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Normal);
}

}  // namespace

namespace {

// The run as the souls see it: the eternal run live or not.
class BoostRun : public RunView {
public:
    // As a fixture member it registers before SetUp runs and stays registered until after
    // TearDown.
    BoostRun() { SetCurrent(this); }
    ~BoostRun() override { SetCurrent(nullptr); }
    // Answers both IsPrestigeBoost and IsEternalRun, so a test ends the live eternal run with one
    // switch.
    bool boost = true;
    // Stays at 1 while Pay names its own world, so the payouts below follow the boss's world and
    // not this one.
    int world = 1;
    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return token_; }
    int WorldNumber() const override { return world; }
    int WaveInWorld() const override { return 5; }
    engine::GameObject* WorldRoot() const override { return nullptr; }
    bool IsGameOver() const override { return false; }
    bool IsEventActive() const override { return false; }
    bool IsPrestigeBoost() const override { return boost; }
    bool IsPrestigeSuspended() const override { return false; }
    bool IsEternalRun() const override { return boost; }
    engine::Collider2D* SpawnArea() const override { return nullptr; }
    engine::Collider2D* PortalSpawnArea() const override { return nullptr; }
    int BaseEnemies() const override { return 5; }
    float BetweenEnemies() const override { return 0.5f; }
    float WaveInterval() const override { return 3; }

private:
    // Returned by reference, so it must live as long as the run itself.
    std::shared_ptr<engine::LifeToken> token_ = std::make_shared<engine::LifeToken>();
};

// A live session in Tuesday's window, in the eternal slot, on the synced clock.
class PrestigeSoulsTest : public PrestigeManagerTest {
protected:
    void SetUp() override {
        PrestigeManagerTest::SetUp();
        // The clock is set and synced first, so that the session starts inside a known window; the
        // slot is switched before the start, so it runs in the eternal one.
        At(Utc(2025, 1, 14, 9));
        Sync();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        EternalWaveSession::StartNewSession();
        manager->guaranteedBossRewardText = engine::GameObject::Create("Reward")->AddComponent<engine::Label>();
    }
    void TearDown() override {
        // The modifier state is static and a test may have begun a modifier run, so it is reset
        // before the base fixture comes down.
        EternalRunModifierService::Reset();
        PrestigeManagerTest::TearDown();
    }
    // The souls a boss of the world pays, with the label it announced.
    int Pay(int world, std::string* announced = nullptr) {
        // Returns the change in the balance, so earlier payouts in the same test don't disturb the
        // figure.
        const int before = manager->totalEternalSouls;
        manager->HandleBossSpawned(world);
        // Read between spawn and defeat, because the defeat hides the label.
        if (announced) *announced = manager->guaranteedBossRewardText->text();
        manager->HandleBossDefeated(world);
        return manager->totalEternalSouls - before;
    }
    void SoulMultiplier(float m) {
        ASSERT_TRUE(eternaltest::BeginModifierRun(EternalRunModifierId::GoldRush));
        // Works on a copy of the definition and writes it back, so the factor changes and the
        // other values stay as they were.
        EternalRunModifierDefinition d = EternalRunModifierService::GetDefinition(EternalRunModifierId::GoldRush);
        d.EternalSoulRewardMultiplier = m;
        EternalRunModifierService::SetDefinition(d);
        // Ties reachability to the fixture's flag again after the run helper, so that online keeps
        // deciding.
        engine::Reachability::SetSource([this] { return online; });
    }
    BoostRun run;
};

TEST_F(PrestigeSoulsTest, TheWindowsFirstBossPaysThreeThenOneAndLaterWorldsMore) {
    std::string label;
    EXPECT_EQ(Pay(1, &label), 3);
    EXPECT_EQ(label, "+3 <sprite name=EternalSoulSymbol_0> Reward!");
    EXPECT_FALSE(manager->guaranteedBossRewardText->gameObject()->activeSelf()) << "hidden once the boss fell";
    EXPECT_EQ(Pay(2), 1);
    EXPECT_EQ(Pay(101), 2);
    EXPECT_EQ(Pay(110), 3);
    // 3 + 1 + 2 + 3 from the four bosses; the session and the saved total must agree with it.
    EXPECT_EQ(manager->totalCollectedEternalSouls, 9);
    EXPECT_EQ(EternalWaveSession::GetSessionSouls(), 9);
    EXPECT_EQ(EternalSaves::TotalEternalSouls.Get(), 9) << "saved at once";

    // Outside the live eternal run a boss pays nothing.
    run.boost = false;
    // Pay spawns and defeats as before, so the zero comes from the ended run and not from a
    // skipped call.
    EXPECT_EQ(Pay(200), 0);
}

TEST_F(PrestigeSoulsTest, TheRunModifiersSoulFactorRoundsUp) {
    struct Case {
        float factor;
        // Base payouts are 3 and then 1. A factor of 2 gives 6 and 2; a factor of 0.5 gives 1.5
        // and 0.5, rounded up to 2 and 1.
        int first, next;
    } cases[] = {{2.0f, 6, 2}, {0.5f, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EternalWaveSession::ClearSession();
        // Forgets that the window's first boss was paid. Otherwise the second row would start at
        // the later rate, since the clock is still in the same window.
        EternalSaves::FirstBossClaimed.Set(0);
        EternalSaves::FirstBossWindowId.Set("");
        SoulMultiplier(c.factor);
        EXPECT_EQ(Pay(1), c.first);
        EXPECT_EQ(Pay(2), c.next);
    }
}

TEST_F(PrestigeSoulsTest, SpendingAndRefundsTakeWholeSouls) {
    manager->AddEternalSouls(10);
    int raised = 0;
    engine::Subscription sub = manager->OnSoulsChanged.Subscribe([&] { ++raised; });
    // The fraction is dropped: 2.7 costs 2 souls, so 10 become 8.
    EXPECT_TRUE(manager->SpendEternalSouls(engine::BigDouble(2.7)));
    EXPECT_EQ(manager->totalEternalSouls, 8);
    EXPECT_GE(raised, 1);
    // Spending nothing succeeds and leaves the balance alone.
    EXPECT_TRUE(manager->SpendEternalSouls(engine::BigDouble(0)));
    // 3e9 is larger than a 32-bit int can hold, so it has to be refused as too expensive and not
    // wrap into a payable amount.
    EXPECT_FALSE(manager->SpendEternalSouls(engine::BigDouble(3e9)));
    EXPECT_FALSE(manager->SpendEternalSouls(engine::BigDouble(9)));
    EXPECT_EQ(manager->totalEternalSouls, 8);
    // Half a soul is cut to zero, so this refund changes nothing, while the whole 2 below bring 8
    // back to 10.
    manager->RefundEternalSouls(engine::BigDouble(0.5));
    EXPECT_EQ(manager->totalEternalSouls, 8);
    manager->RefundEternalSouls(engine::BigDouble(2));
    EXPECT_EQ(manager->totalEternalSouls, 10);
    EXPECT_EQ(manager->totalCollectedEternalSouls, 10) << "spending and refunds leave the collected total";
}

TEST_F(PrestigeSoulsTest, PendingSoulsAreBankedWhenLoadedAndWhenASessionStarts) {
    // Written to the store behind the manager's back, so only LoadData can bring the 5 into the
    // balance.
    EternalSaves::PendingEternalSouls.Set(5);
    manager->LoadData();
    EXPECT_EQ(manager->totalEternalSouls, 5);
    EXPECT_EQ(manager->pendingEternalSouls, 0);
    EXPECT_EQ(EternalSaves::PendingEternalSouls.Get(), 0);

    // This time the souls are pending in memory alone: with the 5 already banked the saved total
    // becomes 9, and they are not lost in the reload.
    manager->pendingEternalSouls = 4;
    manager->PrepareNewEternalWaveForReload();
    EXPECT_EQ(EternalSaves::TotalEternalSouls.Get(), 9) << "step 1 banks them, global keys survive the wipe";
    EXPECT_EQ(manager->pendingEternalSouls, 0);
}

TEST_F(PrestigeSoulsTest, ParagonLevelsWorldStagesAndUnlocks) {
    // Ten collected souls reach level 4 and nine fall just short of it; a negative total counts as
    // level 0.
    EXPECT_EQ(manager->CalculateParagonLevel(10), 4);
    EXPECT_EQ(manager->CalculateParagonLevel(9), 3);
    EXPECT_EQ(manager->CalculateParagonLevel(-5), 0);
    // A world has ten stages, counted from 1: number 30 is the tenth stage of world 3, and world 4
    // stage 1 is 3 * 10 + 1 = 31.
    EXPECT_EQ(PrestigeManager::FormatWorldStage(30), "World 3, Stage 10");
    EXPECT_EQ(PrestigeManager::FormatWorldStage(0), "Not Reached");
    EXPECT_EQ(PrestigeManager::ConvertWorldStageToWorldNumber(4, 1), 31);
    // The label names the stage to beat, one below the number to reach: 11 asks for 10, written
    // 1-10, and 12 asks for 11, written 2-1. The flag adds the line break.
    EXPECT_EQ(PrestigeManager::BuildEternalWaveRequirementLabel(11, false), "Complete Eternal Wave 1-10");
    EXPECT_EQ(PrestigeManager::BuildEternalWaveRequirementLabel(12, true), "Complete Eternal\nWave 2-1");

    auto* button = engine::GameObject::Create("Feature")->AddComponent<engine::Button>();
    manager->unlockableFeatures.push_back({"Feature", button, {}, 11, ""});
    int opened = -1;
    // The hook is static and holds a local by reference, so it has to be cleared before the test
    // ends.
    PrestigeManager::unlockPetSlot = [&](int slot) {
        opened = slot;
        return true;
    };
    // The slot index counts from 0, so 2 is the third pet slot.
    manager->unlockablePetSlots.push_back({"", 2, 12, ""});
    manager->CheckFeatureUnlocks();
    EXPECT_FALSE(button->interactable);
    // Progress is given as the world beaten, and the world reached is one more: beating 9 reaches
    // 10, still one short of the feature's 11.
    manager->UpdatePrestigeProgress(9);
    EXPECT_FALSE(button->interactable);
    manager->UpdatePrestigeProgress(10);
    EXPECT_TRUE(button->interactable) << "world 10 beaten reaches 11";
    EXPECT_EQ(opened, -1);
    manager->UpdatePrestigeProgress(11);
    EXPECT_EQ(opened, 2) << "pet slot 3 opens at reached world 12";
    // A lower world must not replace the best one, which stays at 11.
    manager->UpdatePrestigeProgress(5);
    EXPECT_EQ(manager->MaxPrestigeWorld(), 11) << "never lowered";
    PrestigeManager::unlockPetSlot = nullptr;
}

TEST_F(PrestigeSoulsTest, TotalsAndTheBestWorldSurviveARestart) {
    manager->AddEternalSouls(7);
    // Makes the two totals differ, 5 to spend and 7 collected, so a mix-up on loading would show.
    manager->SpendEternalSouls(engine::BigDouble(2));
    manager->UpdatePrestigeProgress(12);
    RestartProcess();
    // The slot is chosen again after the restart and before the new manager loads, so it reads the
    // slot the values were saved in.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    auto* again = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    again->LoadData();
    EXPECT_EQ(again->totalEternalSouls, 5);
    EXPECT_EQ(again->totalCollectedEternalSouls, 7);
    EXPECT_EQ(again->MaxPrestigeWorld(), 12);
    EXPECT_EQ(again->MaxPrestigeReachedWorld(), 13);
}

}  // namespace

namespace {

// The panel's labels, the HUD's event button and the objects the eternal slot changes.
class PrestigePanelTest : public PrestigeManagerTest {
protected:
    void SetUp() override {
        PrestigeManagerTest::SetUp();
        auto label = [](const char* name) { return engine::GameObject::Create(name)->AddComponent<engine::Label>(); };
        manager->eternalWaveTimerLabel = label("Timer");
        manager->eternalWaveRunStatusLabel = label("Status");
        manager->startEventButtonLabel = label("Start");
        manager->totalSoulsText = label("Header");
        place = engine::GameObject::Create("Place");
        // The button sits under its own parent, and it is the parent that the visibility test
        // watches.
        button = engine::GameObject::Create("EventButton", &place->transform())->AddComponent<engine::Button>();
        manager->prestigeButtonTooltip = button->gameObject()->AddComponent<TooltipTrigger>();
        manager->BindEventButton(button, nullptr);
        hidden = engine::GameObject::Create("Wheel");
        wasOff = engine::GameObject::Create("Quests");
        // Switched off before the list is handed over, so that coming home can be checked not to
        // turn it on.
        wasOff->SetActive(false);
        manager->hideDuringEternalWave = {hidden, wasOff};
        archer = engine::GameObject::Create("Archer");
        archer->transform().SetLocalPosition({1, 2, 0});
        manager->archerTransform = archer;
    }
    // The rank screen's button and the flask (its bottle in its gauge), as the HUD has them.
    void BindHudButtons() {
        rank = engine::GameObject::Create("RankButton")->AddComponent<engine::Button>();
        // The bottle is a child of the gauge and has its own active flag, so expect checks both;
        // either one being off would hide the flask.
        gauge = engine::GameObject::Create("SoulFlask");
        bottle = engine::GameObject::Create("FlaskBottle", &gauge->transform())->AddComponent<engine::Button>();
        manager->rankedBannerButton = rank;
        manager->flaskButton = bottle;
        manager->flaskButtonContainer = gauge;
    }
    struct Shown {
        bool rank, flask;
    };
    // A button counts as open when it is both shown and clickable, so the two are checked together
    // against one flag.
    void expect(Shown want, const char* when) const {
        SCOPED_TRACE(when);
        EXPECT_EQ(rank->gameObject()->activeSelf(), want.rank);
        EXPECT_EQ(rank->interactable, want.rank);
        EXPECT_EQ(gauge->activeSelf(), want.flask);
        EXPECT_EQ(bottle->gameObject()->activeSelf(), want.flask);
        EXPECT_EQ(bottle->interactable, want.flask);
    }
    engine::Button *rank = nullptr, *bottle = nullptr;
    engine::GameObject* gauge = nullptr;
    std::string Timer() const { return manager->eternalWaveTimerLabel->text(); }
    std::string StartLabel() const { return manager->startEventButtonLabel->text(); }
    engine::GameObject* place = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject *hidden = nullptr, *wasOff = nullptr, *archer = nullptr;
};

TEST_F(PrestigePanelTest, CountdownStartLabelAndStatusLineByNetworkTimeAndSession) {
    // Offline comes first, before any sync: label, colour and start text must all tell of the
    // missing connection, and the status line stays empty.
    online = false;
    manager->UpdateTimerLabel();
    EXPECT_EQ(Timer(), "Offline");
    EXPECT_EQ(manager->eternalWaveTimerLabel->color, manager->eternalWaveTimerOfflineColor);
    EXPECT_EQ(StartLabel(), "Online\nRequired");
    EXPECT_EQ(manager->eternalWaveRunStatusLabel->text(), "");

    online = true;
    At(Utc(2025, 1, 13, 20));  // Monday evening, twelve hours before Tuesday's window
    Sync();
    manager->UpdateTimerLabel();
    EXPECT_EQ(Timer(), "12:00h");
    EXPECT_EQ(manager->eternalWaveTimerLabel->color, manager->eternalWaveTimerWaitingColor);
    EXPECT_EQ(StartLabel(), "12h 00m\nNext Event");

    // Monday 20:00 plus 13 hours. There is no second sync, so the network time has to move on with
    // the boot clock.
    Pass(13 * 3600.0);  // Tuesday 09:00
    manager->UpdateTimerLabel();
    EXPECT_EQ(StartLabel(), "Start\nEvent");
    EXPECT_EQ(manager->eternalWaveTimerLabel->color, manager->eternalWaveTimerActiveColor);
    EternalWaveSession::StartNewSession();
    // From Tuesday 09:00 this leads to Wednesday 07:58:30, with the end at 08:00.
    Pass(22 * 3600.0 + 58 * 60 + 30);  // 90 s before the window (and the session) ends
    manager->UpdateTimerLabel();
    EXPECT_EQ(Timer(), "1:30min");
    // Looks for the time within the text, so the wording around it is left free.
    EXPECT_NE(manager->eternalWaveRunStatusLabel->text().find("00:01:30 left"), std::string::npos)
        << manager->eternalWaveRunStatusLabel->text();
    EXPECT_EQ(StartLabel(), "Resume Event");

    // The session is still live, yet the label changes: being in the eternal slot counts before
    // the session does.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    manager->UpdateStartEventLabel();
    EXPECT_EQ(StartLabel(), "Return Home");
}

TEST_F(PrestigePanelTest, TimeFormatsAndTheStartLabelsDesignerForms) {
    using T = TimeSpan;
    // An hour or more shows hours and minutes; below that come minutes and seconds, as 545 s is 9
    // min 5 s. Negative time reads as zero.
    EXPECT_EQ(PrestigeManager::FormatCompactTimerLabel(T::FromMinutes(23 * 60 + 4)), "23:04h");
    EXPECT_EQ(PrestigeManager::FormatCompactTimerLabel(T::FromSeconds(545)), "9:05min");
    EXPECT_EQ(PrestigeManager::FormatCompactTimerLabel(T::FromSeconds(-5)), "0:00min");
    // 189 s are 3 min 9 s, and the hours run on past 24 without turning into days.
    EXPECT_EQ(PrestigeManager::FormatRemainingTimeHms(T::FromSeconds(27 * 3600 + 189)), "27:03:09");
    // Case, spacing, an empty text and a copy's number suffix all lead to the standard label;
    // other wording, like the one below, is kept.
    for (const char* designer : {"start event", "Start\nEvent", "START  EVENT", "", "Start Event (1)"})
        EXPECT_EQ(PrestigeManager::NormalizeStartEventLabel(designer), "Start\nEvent") << designer;
    EXPECT_EQ(PrestigeManager::NormalizeStartEventLabel("Go!"), "Go!");
}

TEST_F(PrestigePanelTest, TheHeaderShowsTheParagonLevelOnTheFirstTab) {
    // The level comes from the collected total, where 10 means level 4, while the text passed in
    // is just the balance to print.
    manager->totalCollectedEternalSouls = 10;
    manager->UpdateHeaderCurrencyDisplay("10");
    EXPECT_EQ(manager->totalSoulsText->text(), "<sprite name=EternalSoulSymbol_0> 10") << "no tabs: the total";
    auto* tabs = engine::GameObject::Create("Tabs")->AddComponent<TabManager>();
    tabs->toggleTab1 = engine::GameObject::Create("T1")->AddComponent<engine::Toggle>();
    tabs->toggleTab2 = engine::GameObject::Create("T2")->AddComponent<engine::Toggle>();
    tabs->toggleTab1->SetIsOn(true);
    manager->eternalWaveTabManager = tabs;
    // Nothing about the souls has changed; the newly selected first tab alone must cause the
    // redraw.
    manager->RefreshHeaderIfTabSelectionChanged();
    EXPECT_EQ(manager->totalSoulsText->text(),
              "<color=#F4E9D1>Paragon Lv.</color> <color=#E2B45A><b>4</b></color>");
}

TEST_F(PrestigePanelTest, TheEventButtonShowsFromWorldElevenLockedWithItsTooltip) {
    struct Case {
        int world;
        bool visible, interactableTooltip;
    } cases[] = {{5, false, false}, {11, true, true}, {30, true, false}};
    // The worlds climb on one manager because the unlock at 30 is permanent. The tooltip is on
    // while the button is visible but locked, which is the case at 11.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        RunSaves::WorldNumber.Set(c.world);
        manager->CheckPrestigeButtonVisibility();
        EXPECT_EQ(place->activeSelf(), c.visible);
        EXPECT_EQ(manager->prestigeButtonTooltip->enabled(), c.interactableTooltip);
    }
    EXPECT_EQ(manager->BuildPrestigeButtonTooltipText(), "Unlocks at World 4");
    EXPECT_TRUE(RunSaves::PrestigeSystemUnlocked.Get()) << "world 30 opened the event for good";
    EXPECT_EQ(EternalSaves::PrestigeButtonVisible.Get(), 1);
}

// The rank screen's HUD button opens for good at world 11, the flask at the first game over
// (or world 11); neither shows a new player. The eternal slot hides the rank button but keeps
// the flask, which deals the eternal wave's cards; home shows home's unlocks again.
TEST_F(PrestigePanelTest, TheRankAndFlaskButtonsOpenForGoodAtWorldElevenOrTheFirstGameOver) {
    // Bound before the first frame, so the manager's start already applies the unlocks to these
    // buttons.
    BindHudButtons();
    RunSaves::WorldNumber.Set(1);
    Frame();  // the manager starts: loads, evaluates and applies the unlocks
    expect({false, false}, "a new player");

    // Raised with the world still at 1, so the flask opens through the game over alone and the
    // rank button stays shut.
    RunView::OnGameOverTriggered().Raise();
    expect({false, true}, "the first game over");
    EXPECT_EQ(EternalSaves::FlaskButtonUnlocked.Get(), 1);
    EXPECT_EQ(EternalSaves::RankedBannerButtonUnlocked.Get(), 0);
    gauge->SetActive(false);  // the flask steps aside while a draw is open
    RunView::OnGameOverTriggered().Raise();
    // The second game over finds the flask already unlocked and must not show it again over an
    // open draw.
    EXPECT_FALSE(gauge->activeSelf()) << "a game over mid-draw leaves the flask to the draw";
    gauge->SetActive(true);

    // The stored world and the event are changed together, so the manager sees the same number
    // whichever it reads. Ten is the last world that leaves the rank button closed.
    RunSaves::WorldNumber.Set(10);
    RunView::OnWorldNumberChanged().Raise(10);
    expect({false, true}, "world 10");
    RunSaves::WorldNumber.Set(11);
    RunView::OnWorldNumberChanged().Raise(11);
    expect({true, true}, "world 11, at once");
    EXPECT_EQ(EternalSaves::RankedBannerButtonUnlocked.Get(), 1);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);  // a fresh eternal slot unlocks nothing
    // The slot change alone is not enough for the buttons; this call applies the new slot's state
    // to them.
    manager->UpdateEternalWaveUiState(false);
    expect({false, true}, "the eternal slot");
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    manager->UpdateEternalWaveUiState(false);
    expect({true, true}, "home again");

    // Both stay open after a restart, even back below world 11.
    RunSaves::WorldNumber.Set(4);
    RestartProcess();
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    auto* again = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    // Loaded directly, with no frame in between, so the flags come from the stored keys and not
    // from a fresh look at world 4.
    again->LoadPersistentUiUnlockStates();
    EXPECT_TRUE(again->isRankedBannerButtonUnlocked);
    EXPECT_TRUE(again->isFlaskButtonUnlocked);
}

// The periodic reload answers from the store as it stands: a key written elsewhere is seen,
// a flag raised in memory alone falls back, and each slot reads its own keys.
TEST_F(PrestigePanelTest, TheUnlockReloadFollowsTheStoreAndTheSlot) {
    manager->LoadPersistentUiUnlockStates();
    EXPECT_FALSE(manager->isFlaskButtonUnlocked);
    EternalSaves::FlaskButtonUnlocked.Set(1);  // as a cloud load writes it
    manager->LoadPersistentUiUnlockStates();
    EXPECT_TRUE(manager->isFlaskButtonUnlocked) << "a key written since the last reload";
    // Raised in memory without a stored key, so the reload has to overwrite it instead of merging
    // the two.
    manager->isRankedBannerButtonUnlocked = true;  // raised while writes were dropped
    manager->LoadPersistentUiUnlockStates();
    EXPECT_FALSE(manager->isRankedBannerButtonUnlocked) << "the store, not the flag";
    EXPECT_TRUE(manager->isFlaskButtonUnlocked);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    manager->LoadPersistentUiUnlockStates();
    EXPECT_FALSE(manager->isFlaskButtonUnlocked) << "the eternal slot's own key";
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    manager->LoadPersistentUiUnlockStates();
    EXPECT_TRUE(manager->isFlaskButtonUnlocked);
}

TEST_F(PrestigePanelTest, HomeAfterAStartInTheEternalSlotShowsHomesOwnUnlocks) {
    // Stored in the normal slot before the switch, so the manager starts in the eternal slot
    // without having read them.
    EternalSaves::RankedBannerButtonUnlocked.Set(1);
    EternalSaves::FlaskButtonUnlocked.Set(1);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    BindHudButtons();
    Frame();  // a game resumed mid-session starts with the eternal slot's (empty) unlocks
    expect({false, true}, "the eternal slot");
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    // Home's unlocks must be read again here; keeping the ones loaded at the start would leave the
    // rank button hidden.
    manager->UpdateEternalWaveUiState(false);
    expect({true, true}, "home");
}

TEST_F(PrestigePanelTest, TheEternalSlotHidesItsListAndMovesTheArcherUntilHome) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    manager->UpdateEternalWaveUiState(false);
    EXPECT_FALSE(hidden->activeSelf());
    // The archer starts at x = 1 and moves by 0.3 in the eternal slot; at home it must be exactly
    // 1 again, so the shift can't add up over visits.
    EXPECT_FLOAT_EQ(archer->transform().localPosition().x, 1.3f);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    manager->UpdateEternalWaveUiState(false);
    EXPECT_TRUE(hidden->activeSelf());
    // The manager has to remember what it hid itself, since showing the whole list at home would
    // turn this object on.
    EXPECT_FALSE(wasOff->activeSelf()) << "what was off before stays off";
    EXPECT_FLOAT_EQ(archer->transform().localPosition().x, 1.0f);
}

}  // namespace
