// The cloud-save bridge with its switch off (the settings file's "cloud_save": "on"):
// the opt-in with its legacy copy, the boot freeze, the auto-flush loop and the
// session's events, against the game's own services in process.
#include "services/CloudPrefsBridgeBody.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "server/ServerLog.h"
#include "services/ServicesClient.h"
#include "src/app/save/SaveTestSupport.h"
#include "tools/InProcessServices.h"

namespace {

using MyGame::PPAdapter;

// Runs each test with cloud save switched on against services served inside the test process.
// SetUp gives the test its own services under its data folder, and TearDown takes them down again,
// so accounts and cloud items don't pass from one test to the next.
class CloudPrefsBridgeSwitchTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        CloudPrefsBridge::FillShellHooks();  // as the services' boot scene part does
        // The override decides here, because the settings set below carry no "cloud_save" entry
        // and would leave cloud save paused.
        CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
        services::ServerLog::SetSink([](std::string_view) {});
        // The in-process services finish an account sign-in by themselves after a second.
        engine::SettingsFile::SetCurrent(
            nlohmann::json{{"services_browser_sign_in", "auto"}, {"services_browser_sign_in_delay_ms", 1000}});
        std::string error;
        // The returned object owns the running services, so it is kept in a member for the whole
        // test; a null result comes with its reason in `error`.
        live_ = vellisk::ServeServicesInProcess((DataDir() / "services").string(), 4, error, false);
        ASSERT_TRUE(live_) << error;
        // Reports every link as opened without starting a browser; the "auto" setting above then
        // finishes the sign-in.
        engine::UrlOpener::SetLauncher([](const std::string&) { return true; });
    }
    void TearDown() override {
        engine::UrlOpener::SetLauncher(nullptr);
        // The handler goes before the services it leads to, so no request can be routed to an
        // object that is already destroyed.
        engine::InProcessNetwork::SetServicesHandler(nullptr);
        live_.reset();
        services::ServerLog::SetSink(nullptr);
        SaveTest::TearDown();
    }
    // Steps frames of 0.02 s until the engine's clock has moved on by `seconds`. The tolerance of
    // 1e-6 keeps a rounding error in the summed steps from costing an extra frame.
    static void Wait(double seconds) {
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() + 1e-6 < end) Frame(0.02f);
    }
    // A guest whose player account is linked, as a finished sign-in leaves it.
    void LinkedAccount() {
        ServicesClient* c = ServicesClient::EnsureInstance();
        // Gives the guest session time to sign in; the account steps below build on it.
        Wait(0.1);
        ASSERT_TRUE(c->SignedIn());
        auto started = c->StartAccountSignIn();
        // Longer than the 1000 ms sign-in delay set in SetUp, so the page has finished by the
        // check below.
        Wait(1.5);
        ASSERT_TRUE(c->AccountSignedIn());
        auto linked = c->LinkAccount();
        Wait(0.1);
        ASSERT_TRUE(linked.IsCompleted() && linked.Result().Succeeded());
    }

    engine::LogCapture log_;
    std::unique_ptr<services::Services> live_;
};

// Walks the order in which the switch is decided: the tests' override first, then the settings
// file, read once and held until the next engine reset.
TEST_F(CloudPrefsBridgeSwitchTest, TheSettingFixesTheSwitchAndTheEngineResetClearsTheTestsOverride) {
    EXPECT_FALSE(CloudPrefsBridgeBody::CloudSavePausedForRelease());
    Restart();  // the override goes with the reset; the settings of the moment decide
    engine::SettingsFile::SetCurrent(nlohmann::json{{"cloud_save", "on"}});
    // This first query after the reset reads "on" and fixes the answer, which is why "paused" set
    // afterwards changes nothing.
    EXPECT_FALSE(CloudPrefsBridgeBody::CloudSavePausedForRelease());
    engine::SettingsFile::SetCurrent(nlohmann::json{{"cloud_save", "paused"}});
    EXPECT_FALSE(CloudPrefsBridgeBody::CloudSavePausedForRelease()) << "fixed at first use for the run";
    Restart();
    engine::SettingsFile::SetCurrent(nlohmann::json::object());
    EXPECT_TRUE(CloudPrefsBridgeBody::CloudSavePausedForRelease()) << "paused unless the file says on";
    CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
}

// Two layers hold the opt-in: the raw store has "cloud_save_enabled", and the save layer may still
// have a legacy copy. Asking for the opt-in moves the legacy value over and deletes it, together
// with the old dismissed mark.
TEST_F(CloudPrefsBridgeSwitchTest, ALegacyOptInIsMovedToTheRawKeyOnce) {
    PPAdapter::SetInt("save_cloud_save_enabled", 1);
    Store().SetInt("cloud_save_prompt_dismissed", 1);
    EXPECT_TRUE(CloudPrefsBridgeBody::GetCloudSaveOptIn());
    EXPECT_EQ(Store().GetInt("cloud_save_enabled", -1), 1);
    EXPECT_FALSE(Store().HasKey("cloud_save_prompt_dismissed"));
    EXPECT_FALSE(PPAdapter::HasKey("save_cloud_save_enabled"));
    // The raw key decides from now on.
    CloudPrefsBridgeBody::SetCloudSaveOptIn(false);
    // A legacy copy that turns up again is ignored, since the raw key now exists and holds the
    // "off" written above.
    PPAdapter::SetInt("save_cloud_save_enabled", 1);
    EXPECT_FALSE(CloudPrefsBridgeBody::IsCloudSaveOptedIn());
}

TEST_F(CloudPrefsBridgeSwitchTest, CreationFreezesTheStoreAndTheStartReleasesItKeepingWritesMadeMeanwhile) {
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    PPAdapter::SetInt("save_gold", 5);
    // The opt-in must be stored before this call: it is what makes the new bridge freeze reads and
    // writes until its start has dealt with the cloud.
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    EXPECT_TRUE(bridge->IsBootFreezeActive());
    EXPECT_TRUE(PP::IsReadFrozen());
    EXPECT_TRUE(PP::IsWriteFrozen());
    EXPECT_FALSE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompleted()) << "managers wait for the cloud";
    PPAdapter::SetInt("save_gold", 9);  // staged until the freeze ends

    Wait(0.5);
    // Both signals complete successfully although this guest has no linked account and nothing was
    // loaded. Code waiting on them is released whether or not the cloud could be used.
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenReady().IsCompletedSuccessfully());
    EXPECT_FALSE(bridge->IsBootFreezeActive());
    EXPECT_TRUE(log_.Contains("[cloudsave] boot unfreeze \u2192 read=False, write=False"));
    EXPECT_TRUE(log_.Contains("[cloudsave] Cloud Save requires a linked Lumeon Player Account."));
    EXPECT_EQ(PPAdapter::GetInt("save_gold", 0), 9) << "the write made during the freeze landed";
    EXPECT_FALSE(bridge->IsAutoFlushLoopRunning()) << "no linked account: not ready";
    // Without a ready cloud the save is refused at once: the task is already complete, with false,
    // and no frame has to run.
    auto manual = bridge->ManualCloudSave();
    EXPECT_TRUE(manual.IsCompleted());
    EXPECT_FALSE(manual.Result());

    // Released again by someone else first: nothing more to release, still the line.
    log_.Clear();
    // The freeze is over and the log was just cleared, so a second release does nothing and writes
    // no unfreeze line.
    bridge->UnfreezeBootIfActive();
    EXPECT_FALSE(log_.Contains("boot unfreeze"));
}

TEST_F(CloudPrefsBridgeSwitchTest, TheLoopRunsOnlyWhenReadyAndNotFrozen) {
    // Sign-in and link come before the bridge is created, so its start finds a linked account and
    // can become ready.
    LinkedAccount();
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    Wait(0.5);
    ASSERT_TRUE(bridge->IsPlayerAccountsLinked());
    EXPECT_TRUE(bridge->IsCloudSaveReady());
    EXPECT_TRUE(log_.Contains("[cloudsave] RefreshLpaFlag \u2013 IsLpaLinked=True"));

    bridge->StartAutoFlushLoop();
    EXPECT_TRUE(bridge->IsAutoFlushLoopRunning());
    // Stopped first, so that the refusal under the write freeze shows as a loop that isn't
    // running.
    bridge->StopAutoFlushLoop();
    PP::FreezeWrites(true);
    bridge->StartAutoFlushLoop();
    EXPECT_FALSE(bridge->IsAutoFlushLoopRunning()) << "not while the store is frozen";
    PP::FreezeWrites(false);
    bridge->StartAutoFlushLoop();
    ASSERT_TRUE(bridge->IsAutoFlushLoopRunning());
    // A freeze only blocks starting: with reads frozen, a further start request neither stops nor
    // replaces the loop that already runs.
    PP::FreezeReads(true);
    bridge->StartAutoFlushLoop();
    EXPECT_TRUE(bridge->IsAutoFlushLoopRunning()) << "a running loop is left alone";
    PP::FreezeReads(false);

    // Signed out: not ready, and asking for the loop stops it.
    ServicesClient::Instance->SignOutSession(false);
    EXPECT_FALSE(bridge->IsCloudSaveReady());
    EXPECT_FALSE(bridge->IsAutoFlushLoopRunning());

    CloudPrefsBridgeTuning tuning = bridge->Tuning();
    tuning.ppFlushIntervalSeconds = 0;
    // SetTuning takes the whole set of values, so the test edits a copy of the current one. An
    // interval of 0 still gives a period of 2 ms, while 10 s gives 10000 ms.
    bridge->SetTuning(tuning);
    EXPECT_EQ(bridge->AutoFlushPeriodMs(), 2);
    tuning.ppFlushIntervalSeconds = 10;
    bridge->SetTuning(tuning);
    EXPECT_EQ(bridge->AutoFlushPeriodMs(), 10000);
}

// Covers two guards: hooking the session events again must not double the handlers, and an
// exception from a subscriber must not stop the main-thread queue.
TEST_F(CloudPrefsBridgeSwitchTest, HookedTwiceEachHandlerRunsOnceAndAThrowingSubscriberLeavesTheQueueGoing) {
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    ServicesClient* client = ServicesClient::EnsureInstance();
    Wait(0.1);
    bridge->HookAuthEvents();
    bridge->HookAuthEvents();
    client->SignOutSession(false);
    EXPECT_EQ(log_.Count("[cloudsave] Event SignedOut"), 1);
    // Raised by hand, so the handler is tested without a real sign-in.
    client->SessionSignedIn.Raise();
    EXPECT_EQ(log_.Count("[cloudsave] Event SignedIn"), 1);
#ifdef NDEBUG
    EXPECT_TRUE(log_.Contains("PlayerId=(hidden)"));
#endif

    int later = 0;
    // Subscribed before the counter below, so it runs first and its exception ends that raise
    // before the counter is reached.
    engine::Subscription thrower = bridge->StateChanged().Subscribe([] { throw std::runtime_error("boom"); });
    engine::Subscription after = bridge->StateChanged().Subscribe([&] { ++later; });
    bool ran = false;
    bridge->DisableCloudSaveForLocalPlay();  // raises StateChanged through the queue
    bridge->EnqueueOnMainThread([&] { ran = true; });
    // One frame drains the queue in order: first the raise that throws, which is caught and logged
    // as an error, then the action that sets `ran`.
    Frame();
    EXPECT_TRUE(log_.Contains(engine::LogLevel::Error, "[cloudsave] StateChanged handler threw: boom"));
    EXPECT_EQ(later, 0) << "the subscribers after the thrower miss that raise";
    EXPECT_TRUE(ran) << "the queue goes on";
}

}  // namespace
