// The cloud bridge's loads against the game's own services in process: the start under the
// boot freeze, which save wins, downloads that must never replace the device save, the
// replaced snapshot signal, the release's cloud reset, the load back-off, unreachable
// services at boot and a second data folder on the same account.
#include "src/services/CloudBridgeFixture.h"

namespace {

using nlohmann::json;
using MyGame::PPAdapter;
using Snapshot = CloudPrefsBridgeBody::Snapshot;
using CloudLoaderTest = cloudtest::CloudBridgeFixture;

// Cloud stamps, the device stamp and the Advance steps below are all counted in engine ticks, so 4
// * kMinute is a stamp four minutes later.
constexpr int64_t kMinute = engine::TimeSpan::TicksPerMinute;

TEST_F(CloudLoaderTest, WithoutAPlayerAccountTheStartStopsAndTheDeviceSaveStays) {
    PP::SetInt("save_WorldNumber", 5);
    ServicesClient::EnsureInstance();
    Wait(0.1);
    // The cloud holds a different world (9 against 5), so the 5 read at the end shows that the
    // cloud save was refused, not that there was nothing to load.
    PutCloud({{"save_WorldNumber", "9"}}, now_.Ticks());
    CloudPrefsBridgeBody* bridge = Start();
    EXPECT_TRUE(log_.Contains("[cloudsave] Cloud Save requires a linked Lumeon Player Account."));
    // The signal completes although nothing was applied. Code that waits for the snapshot before
    // reading prefs would otherwise hang for a player without an account.
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
    EXPECT_FALSE(bridge->IsBootFreezeActive());
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 5);
}

TEST_F(CloudLoaderTest, TheCloudSaveIsAppliedUnderTheBootFreezeAndWritesMadeMeanwhileLandOverIt) {
    LinkGuest();
    PutCloud({{"save_WorldNumber", "12"}, {"save_gold", "100"}}, now_.Ticks());
    Advance(kMinute);
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    // EnsureRunning is called directly, so the test has control while the boot freeze is still up.
    // The callbacks and the staged write below have to be in place before the first frames of Wait
    // run the load.
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    ASSERT_TRUE(bridge->IsBootFreezeActive());
    int readWorld = -1, readAtEvent = -1;
    const engine::Task<bool> applied = CloudPrefsBridgeBody::WhenSnapshotApplied();
    // Both readers start at -1, so a callback that never ran fails the checks as clearly as one
    // that ran too early. Each reads the pref at the moment it is told, which ties the signal to
    // values that are already in place.
    applied.OnCompleted([&] { readWorld = PP::GetInt("save_WorldNumber"); });
    engine::Subscription sub = bridge->CloudSnapshotApplied().Subscribe([&] { readAtEvent = PP::GetInt("save_WorldNumber"); });
    // The key is also in the cloud save, with 100. The staged 7 has to be written after the
    // cloud's values, or the player's change during the boot would be lost.
    PP::SetInt("save_gold", 7);  // staged by the freeze
    Wait(1.0);
    EXPECT_EQ(readWorld, 12) << "waiters read the applied cloud save";
    EXPECT_EQ(readAtEvent, 12);
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 12);
    EXPECT_EQ(PP::GetInt("save_gold"), 7) << "the write made during the freeze lands over the cloud's";
    EXPECT_FALSE(PP::IsReadFrozen());
    EXPECT_FALSE(PP::IsWriteFrozen());
    EXPECT_TRUE(bridge->IsAutoFlushLoopRunning());
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenReady().IsCompletedSuccessfully());
}

TEST_F(CloudLoaderTest, AReplacedPendingSnapshotSignalCompletesWithTheNewOne) {
    LinkGuest();
    PutCloud({{"save_WorldNumber", "3"}}, now_.Ticks());
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    const engine::Task<bool> early = CloudPrefsBridgeBody::WhenSnapshotApplied();  // taken before any apply cycle
    Wait(1.0);
    // The task was taken before the load had replaced the signal. Whoever held the earlier one
    // must still be released, so completing only the newest signal would fail here.
    EXPECT_TRUE(early.IsCompletedSuccessfully());
    // A second apply on the running bridge, straight from a snapshot in memory. It shows that the
    // freeze can be entered and left again after the start has finished with it.
    const engine::Task<bool> again = bridge->ApplySnapshotWithFreezeAsync({{"save_WorldNumber", "4"}}, false);
    Await(again);
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 4);
}

// Each case builds a cloud save and a device save, starts the bridge and checks which values are
// left on the device. With the manifest at T, the device stamp is T + 1 min, and the separate
// cloud stamp is T + 5 min for the 4-minute case and T + 7 min for the others.
TEST_F(CloudLoaderTest, WhichSaveWinsByClockProgressAndCriticalKeys) {
    struct Case {
        const char* name;
        int64_t cloudStampAfterDevice;  // the cloud item's stamp against the device's
        bool manifestByThisDevice;
        int deviceWorld, cloudWorld;
        // Bow levels are stored as text but have to be ranked as numbers. With "12" on one side
        // and "9" on the other, both critical-value cases expect 12, while a plain text comparison
        // would put "9" first.
        const char* deviceBow;
        const char* cloudBow;
        int expectWorld;
        const char* expectBow;
        // The first two cases end with the same world and bow, so only the logged line tells which
        // decision led there.
        const char* expectLine;
    };
    const Case cases[] = {
        {"interrupted own write, 4 min", 4 * kMinute, true, 38, 38, "5", "5", 38, "5", "newer-local-cloud-apply"},
        {"cloud stamp 6 min newer", 6 * kMinute, true, 38, 38, "5", "5", 38, "5", "Cloud apply skipped without prompt"},
        {"cloud further ahead", 6 * kMinute, false, 38, 40, "5", "5", 40, "5", "Cloud apply continues without prompt"},
        {"critical value kept", 6 * kMinute, false, 38, 40, "12", "9", 40, "12", "critical-progress-preserved"},
        {"critical value of the cloud wins", 6 * kMinute, false, 38, 40, "9", "12", 40, "12", "Load \u2013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Hooks();
        Route();
        Store().DeleteAll();
        LinkGuest();
        FreshCloud();
        // Read after the store was wiped for this case. The manifest carries this id where the
        // cloud save counts as the device's own upload, and a foreign id in the other cases.
        const std::string deviceId = CloudSaveFormat::GetOrCreateCloudSaveDeviceId();
        const int64_t manifestTicks = now_.Ticks();
        // The cloud's own manifest is older than the device's last save.
        PutCloud({{"save_WorldNumber", std::to_string(c.cloudWorld)}, {"save_currentBowLevel", c.cloudBow}}, manifestTicks,
                 c.manifestByThisDevice ? deviceId : "ffffffffffffffffffffffffffffffff");
        const int64_t deviceTicks = manifestTicks + kMinute;
        if (c.cloudStampAfterDevice) {
            // The stamp item was written later than the manifest (a cut-off upload).
            std::vector<CloudSaveItem> stamp = {
                {"settings_cloudsave_last_write_ticks", std::to_string(deviceTicks + c.cloudStampAfterDevice), std::nullopt}};
            // Sent as a lone item, past PutCloud, so the manifest keeps its older time while the
            // stamp moves ahead of it.
            ASSERT_TRUE(Await(ServicesClient::Instance->SaveCloudItems(stamp, CloudSaveWriteMode::ForceOverwrite)).Succeeded());
        }
        PP::SetInt("save_WorldNumber", c.deviceWorld);
        PP::SetString("save_currentBowLevel", c.deviceBow);
        PP::SetString("save_lastScreen", "armory");  // the two saves differ beyond their progress
        SetDeviceStamp(deviceTicks);
        Advance(2 * kMinute);
        // Cleared just before the start, so the expected line cannot come from the setup or an
        // earlier case.
        log_.Clear();
        Start();
        Wait(0.5);
        EXPECT_EQ(PP::GetInt("save_WorldNumber"), c.expectWorld);
        EXPECT_EQ(PP::GetString("save_currentBowLevel"), c.expectBow);
        EXPECT_TRUE(log_.Contains(c.expectLine)) << c.expectLine;
        // The cases are picked by their text, so renaming one in the table also takes it out of
        // this check. In "critical value kept" the cloud began with 9 and must end with 12, which
        // shows that the preserved value was uploaded as well as kept locally.
        if (std::string_view(c.name) == "interrupted own write, 4 min" || std::string_view(c.name) == "critical value kept") {
            EXPECT_EQ(Cloud()["save_currentBowLevel"], c.expectBow) << "the device's values went back up";
        }
    }
}

// Each way a download can go wrong leaves the device save as it was; the next clean load applies.
TEST_F(CloudLoaderTest, NoBadDownloadEverReplacesTheDeviceSave) {
    struct Case {
        const char* name;
        std::function<void(CloudLoaderTest&)> spoil;
    };
    const Case cases[] = {
        {"a page's items went missing",
         [](CloudLoaderTest& t) {
             // The answer stays well-formed JSON with one result fewer, so parsing alone cannot
             // reveal the loss.
             t.tamper_ = [](json& page) { page["results"].erase(page["results"].begin()); };
         }},
        {"a page dropped",
         [](CloudLoaderTest& t) {
             // The page now claims that another one follows. A load that settled for the pages it
             // did receive would apply part of a save.
             t.tamper_ = [](json& page) { page["next"] = "zzz"; };
             t.dropLaterPages_ = true;
         }},
        {"an item changed after its manifest",
         [](CloudLoaderTest& t) {
             // Only this item is overwritten. The manifest still describes the save with 50 gold,
             // so the two no longer agree.
             std::vector<CloudSaveItem> item = {{"save_gold", "999999", std::nullopt}};
             t.Await(ServicesClient::Instance->SaveCloudItems(item, CloudSaveWriteMode::ForceOverwrite));
         }},
        {"a garbled manifest",
         [](CloudLoaderTest& t) {
             // The JSON breaks off after its first field, so the manifest cannot be parsed
             // although its key is present.
             std::vector<CloudSaveItem> item = {{"settings_cloudsave_manifest_v2", "{\"schema\":2,", std::nullopt}};
             t.Await(ServicesClient::Instance->SaveCloudItems(item, CloudSaveWriteMode::ForceOverwrite));
         }},
        {"the connection cut mid-load",
         [](CloudLoaderTest& t) {
             services::Fault cut;
             // The request is handled and only its answer is lost, so the load fails on the way
             // back. ClearFaults lifts this further down.
             cut.kind = services::Fault::Kind::DropAfterHandler;
             cut.times = 0;
             t.live_->router().SetFault("GET", "/v1/cloud/items", cut);
         }},
        {"a newer cloud save with less progress",
         [](CloudLoaderTest& t) { t.PutCloud({{"save_WorldNumber", "2"}, {"save_gold", "1"}}, t.now_.Ticks()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Hooks();
        Route();
        Store().DeleteAll();
        tamper_ = nullptr;
        dropLaterPages_ = false;
        LinkGuest();
        FreshCloud();
        // Left alone, this save would be the one to apply: it is a minute newer than the device's
        // and further ahead, with world 20 against 9. An unchanged device after the start is
        // therefore due to the spoiled download.
        PutCloud({{"save_WorldNumber", "20"}, {"save_gold", "50"}}, now_.Ticks() - kMinute);
        PP::SetInt("save_WorldNumber", 9);
        PP::SetInt("save_gold", 5);
        PP::Save();
        // Saved and marked clean, so the start meets a device without unsaved writes.
        PP::ClearDirty();
        SetDeviceStamp(now_.Ticks() - 2 * kMinute);
        Advance(kMinute);
        c.spoil(*this);
        // The whole device save is captured after the spoiling and right before the start, so a
        // stray change to some other key is noticed too.
        const Snapshot before = Device();
        CloudPrefsBridgeBody* bridge = Start();
        EXPECT_EQ(Device(), before);
        EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
        EXPECT_FALSE(PP::IsReadFrozen() || PP::IsWriteFrozen());

        // Mended: the next load applies.
        tamper_ = nullptr;
        dropLaterPages_ = false;
        live_->router().ClearFaults();
        // A start that ended in a question has to name the device's higher progress, as with world
        // 9 against 2 in the last case. The question is then dropped, so that the load below
        // begins without an open choice.
        if (bridge->HasPendingCloudSaveConflict()) {
            EXPECT_EQ(bridge->PendingCloudSaveConflictPreview()->DecisionHint, "This device reached higher progress.");
            bridge->ClearPendingCloudSaveResolution();
        }
        PutCloud({{"save_WorldNumber", "30"}, {"save_gold", "70"}}, now_.Ticks());
        // The same bridge does this load, so a refused download must not leave behind a state that
        // blocks later ones.
        EXPECT_TRUE(Await(bridge->LoadAndApplyWithFreezeAsync()));
        EXPECT_EQ(PP::GetInt("save_WorldNumber"), 30);
        EXPECT_EQ(PP::GetInt("save_gold"), 70);
    }
}

TEST_F(CloudLoaderTest, ASecondDataFolderOnTheSameAccountLoadsTheSaveAndItsGuardedWriteMeetsTheFirsts) {
    LinkGuest();
    CloudPrefsBridgeBody* first = Start();
    PP::SetInt("save_WorldNumber", 14);
    ASSERT_TRUE(Await(first->FlushPPToCloudAsync("manual")));

    // Another installation: its own folder, store and device id, signed in to the account.
    Restart();
    Hooks();
    Route();
    // The first folder's store is let go before the data folder changes. Otherwise the second
    // installation would go on with the first one's prefs, and the 14 found below would prove
    // nothing.
    engine::PrefStore::SetDefault(nullptr);
    const auto second = DataDir() / "second";
    std::filesystem::create_directories(second);
    engine::DataFolder::Set(second.string());
    ServicesClient* c = ServicesClient::EnsureInstance();
    Wait(0.1);
    // The sign-in takes two steps: it is started here, then the clock and the frames move on
    // before SignInWithAccount is asked for the outcome.
    Await(c->StartAccountSignIn());
    Advance(engine::TimeSpan::TicksPerSecond);
    Wait(0.5);
    ASSERT_TRUE(Await(c->SignInWithAccount()).Succeeded());
    CloudPrefsBridgeBody* bridge = Start();
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 14) << "loaded at start";

    // The first installation writes again; the second's next guarded write sees its manifest.
    const std::string secondDevice = CloudSaveFormat::GetOrCreateCloudSaveDeviceId();
    // This save carries the fixture's own device id in its manifest, as the check below shows, and
    // a time one minute ahead. It stands for an upload the second installation has not loaded yet.
    PutCloud({{"save_WorldNumber", "15"}}, now_.Ticks() + kMinute);
    PP::SetInt("save_gold", 3);
    // An "interval" write has to look at the cloud's manifest first. Finding another device's
    // newer one, it returns false and leaves a conflict for the player.
    EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("interval")));
    ASSERT_TRUE(bridge->HasPendingCloudSaveConflict());
    EXPECT_EQ(bridge->PendingCloudSaveConflictSlot(), SaveSlot::Normal);
    EXPECT_EQ(ManifestOf(Cloud())->deviceId, "0123456789abcdef0123456789abcdef") << "nothing written over it";
    // Makes sure the ids really differ, since the check on the manifest's owner would mean little
    // if both installations shared one.
    EXPECT_NE(secondDevice, "0123456789abcdef0123456789abcdef");
}

// The upload's last batch lands but its answer is lost (the game killed or the line cut right
// then) and the device plays on: its next start finds its own upload, not another device's
// save, keeps the device save without a question and brings the cloud level with it.
TEST_F(CloudLoaderTest, AnOwnUploadThatLandedWithoutItsAnswerAsksNothingAtTheNextStart) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PP::SetInt("save_WorldNumber", 3);
    PP::SetInt("save_gold", 10);
    // This upload is answered, so the device knows that 10 gold arrived. The next one stores 20
    // without the device hearing of it, and play goes on to 30: at the restart the cloud has 20,
    // the device 30 and the last confirmed upload 10.
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    PP::SetInt("save_gold", 20);
    services::Fault lost;
    // The drop has to come after the handler. Dropped before it, the request would leave the cloud
    // at 10 and there would be no unconfirmed upload to recognise.
    lost.kind = services::Fault::Kind::DropAfterHandler;
    lost.times = 0;
    live_->router().SetFault("POST", "/v1/cloud/items", lost);
    EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("manual")));
    live_->router().ClearFaults();
    ASSERT_EQ(Cloud().at("save_gold"), "20") << "the upload landed";
    PP::SetInt("save_gold", 30);
    PP::Save();
    // Written out before the restart, so the next start finds the 30 on the device.
    Store().Flush();

    Restart();
    Hooks();
    Route();
    // There is no LinkGuest this time: the account link has to outlast the restart.
    ServicesClient::EnsureInstance();
    Wait(0.1);
    bridge = Start();
    EXPECT_FALSE(bridge->HasPendingCloudSaveConflict());
    EXPECT_EQ(PP::GetInt("save_gold"), 30);
    // Leaves time for the upload that follows the start, which brings the cloud from 20 to 30.
    Wait(1.0);
    EXPECT_EQ(Cloud().at("save_gold"), "30");
    EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(Cloud()), "");
}

TEST_F(CloudLoaderTest, ThePatchResetWipesOnlyAnOlderCloudAndKeepsItsPendingTokenUntilWritten) {
    const std::string token(PatchResetBootstrap::ReleaseResetToken);
    struct Case {
        const char* name;
        const char* cloudMarker;  // nullptr: none
        bool failWrite;
        // When the write fails, the old save is expected to be gone although the call reports
        // failure: the wipe comes before the write. The pending token then has to stay, because it
        // is what marks the cloud reset as still to be finished.
        bool expectOk, expectWiped, expectPendingKept;
    };
    const Case cases[] = {
        {"no marker", nullptr, false, true, true, false},
        {"the same marker", PatchResetBootstrap::ReleaseResetToken.data(), false, true, false, false},
        {"the write fails", nullptr, true, false, true, true},
        {"a newer release's marker", "Final reset & 2027-01-01", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Hooks();
        Route();
        Store().DeleteAll();
        LinkGuest();
        FreshCloud();
        Snapshot cloud = {{"save_WorldNumber", "40"}, {"save_old", "x"}};
        if (c.cloudMarker) cloud["settings_patch_reset_release_token"] = c.cloudMarker;
        PutCloud(cloud, now_.Ticks());
        CloudPrefsBridgeBody* bridge = Start();  // no reset due yet: applies the cloud
        PP::SetInt("save_WorldNumber", 1);
        PP::DeleteKey("save_old");  // the local reset left no such key
        // Both tokens are set only after the start, so the start does not carry out the reset
        // itself and the direct call below is the one being measured.
        PatchResetBootstrap::PendingCloudReleaseResetTokenKey.Set(token);
        PatchResetBootstrap::CloudResetReleaseTokenKey.Set(token);
        if (c.failWrite) {
            services::Fault down;
            // Dropped before the handler, the device save never reaches the cloud, unlike an
            // upload whose answer is lost.
            down.kind = services::Fault::Kind::DropBeforeHandler;
            down.times = 0;
            live_->router().SetFault("POST", "/v1/cloud/items", down);
        }
        // Forgets the uploads of the setup and the start, so that the count below covers the reset
        // alone.
        batches_.clear();
        EXPECT_EQ(Await(bridge->ApplyPatchCloudResetBeforeLoadAsync(std::nullopt)), c.expectOk);
        live_->router().ClearFaults();
        const Snapshot after = Cloud();
        EXPECT_EQ(!after.count("save_old"), c.expectWiped);
        EXPECT_EQ(PatchResetBootstrap::PendingCloudReleaseResetTokenKey.Has(), c.expectPendingKept);
        if (c.expectOk && c.expectWiped) {
            EXPECT_EQ(batches_.size(), 1u) << "the device save written once";
            EXPECT_EQ(after.at("save_WorldNumber"), "1");
            EXPECT_EQ(after.at("settings_patch_reset_release_token"), token);
        }
        if (c.cloudMarker && !c.expectOk) {
            EXPECT_EQ(after.at("settings_patch_reset_release_token"), c.cloudMarker);
        }
    }
}

TEST_F(CloudLoaderTest, AFailedLoadIsTriedAgainOnResumeOnlyAfterItsBackOff) {
    LinkGuest();
    PutCloud({{"save_WorldNumber", "6"}}, now_.Ticks());
    services::Fault cut;
    cut.kind = services::Fault::Kind::DropAfterHandler;
    cut.times = 0;
    live_->router().SetFault("GET", "/v1/cloud/items", cut);
    CloudPrefsBridgeBody* bridge = Start();
    EXPECT_EQ(bridge->FailedCloudLoads(), 1);
    live_->router().ClearFaults();
    Await(bridge->RefreshLpaFlagAsync());
    // With the fault lifted and the bridge ready, the refusal on the next call can only come from
    // the back-off.
    ASSERT_TRUE(bridge->IsCloudSaveReady());
    EXPECT_FALSE(Await(bridge->ManualCloudLoadAndApply()));
    EXPECT_NE(PP::GetInt("save_WorldNumber"), 6);
    // The back-off after a single failure has run out by now. The load that then succeeds also
    // sets the failure count back to zero.
    Wait(31);
    EXPECT_TRUE(Await(bridge->ManualCloudLoadAndApply()));
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 6);
    EXPECT_EQ(bridge->FailedCloudLoads(), 0);
}

TEST_F(CloudLoaderTest, UnreachableServicesAtBootReleaseTheFreezeAndTheGameKeepsItsWrites) {
    services::Fault down;
    down.kind = services::Fault::Kind::DropBeforeHandler;
    down.times = 0;
    // Only the guest sign-in is cut off. The fault is in place before the bridge starts, so its
    // first attempt already meets it.
    live_->router().SetFault("POST", "/v1/players/anonymous", down);
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    PPAdapter::SetInt("save_gold", 8);  // staged by the boot freeze
    Wait(5);
    EXPECT_TRUE(bridge->IsBootFreezeActive()) << "the guest sign-in is still being waited for";
    // That makes 21 seconds in all: the freeze is still held after 5 and must be gone by now, so
    // the boot's wait for a sign-in has a limit within that span.
    Wait(16);
    EXPECT_FALSE(bridge->IsBootFreezeActive());
    EXPECT_FALSE(PP::IsReadFrozen() || PP::IsWriteFrozen());
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
    // The default is 0, so reading 8 shows that the staged write was kept when the freeze ended
    // without a cloud save.
    EXPECT_EQ(PPAdapter::GetInt("save_gold", 0), 8);
    EXPECT_TRUE(log_.Contains(engine::LogLevel::Error, "[cloudsave] Anonymous sign-in failed"));
}

}  // namespace
