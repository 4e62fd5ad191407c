// The cloud bridge's uploads against the game's own services in process: batches with the
// manifest last, a change that is still open, deletes, exact uploads, changes that wait
// while signed out, slot captures in switch order, the key map, benign and refused batches.
#include "src/services/CloudBridgeFixture.h"

#include "services/CloudUploader.h"

namespace {

using nlohmann::json;
using MyGame::PPAdapter;
using Snapshot = CloudPrefsBridgeBody::Snapshot;
using CloudUploaderTest = cloudtest::CloudBridgeFixture;

// A write leaves behind the known cloud keys of its own scope it does not carry, never
// the manifest, the reset markers, unsynced keys or the other slot's keys.
TEST(CloudUploaderStaleKeysTest, OnlyTheWritesOwnScopeIsCleared) {
    const CloudPrefsBridgeTuning tuning;
    CloudKnownState known;
    known.TakeLoad({{"save_gold", "1", "l1"},
                    {"save_gems", "2", "l2"},
                    {"save_eternal_gold", "3", "l3"},
                    {"settings_cloudsave_manifest_v2", "{}", "l4"},
                    {"settings_patch_reset_release_token", "x", "l5"},
                    {"WorldNumber", "4", "l6"}},
                   {});
    const auto stale = CloudUploader::StaleCloudKeys(tuning, known, {{"save_gold", "1"}}, SaveSlot::Normal);
    EXPECT_EQ(stale, (std::vector<std::string>{"save_gems"}));
    const auto eternal = CloudUploader::StaleCloudKeys(tuning, known, {}, SaveSlot::Eternal);
    EXPECT_EQ(eternal, (std::vector<std::string>{"save_eternal_gold"}));
}

TEST_F(CloudUploaderTest, UploadsGoInBatchesWithTheManifestLastAndARefusedBatchLeavesTheCloudWhole) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    for (int i = 0; i < 43; ++i) PP::SetInt("save_k" + std::to_string(100 + i), i);  // with the stamp: 44 items
    batches_.clear();
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    ASSERT_EQ(batches_.size(), 3u);
    EXPECT_EQ(batches_[0].size(), 20u);
    EXPECT_EQ(batches_[1].size(), 20u);
    EXPECT_EQ(batches_[2].size(), 5u);
    EXPECT_EQ(batches_[2].back(), "settings_cloudsave_manifest_v2");
    const auto first = ManifestOf(Cloud());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->keyCount, 43);
    EXPECT_FALSE(PP::IsDirty());
    const std::optional<std::string> lockBefore = bridge->Known().Locks().at("save_k100");

    // The second batch is refused, then the third is cut on the way: either way nothing of
    // the upload is current and the cloud is the previous upload, whole.
    for (const char* how : {"refused", "cut"}) {
        SCOPED_TRACE(how);
        for (int i = 0; i < 43; ++i) PP::SetInt("save_k" + std::to_string(100 + i), 1000 + i);
        batches_.clear();
        if (std::string_view(how) == "refused") {
            refuseBatch_ = 2;
        } else {
            services::Fault cut;
            cut.kind = services::Fault::Kind::DropBeforeHandler;
            cut.after = 2;
            cut.times = 0;
            live_->router().SetFault("POST", "/v1/cloud/items", cut);
        }
        EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("manual")));
        refuseBatch_ = 0;
        live_->router().ClearFaults();
        const Snapshot cloud = Cloud();
        EXPECT_EQ(cloud.at("save_k100"), "0") << "batch 1 was only staged";
        EXPECT_EQ(cloud.at("save_k142"), "42");
        EXPECT_EQ(ManifestOf(cloud)->revision, first->revision);
        EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(cloud), "");
        EXPECT_EQ(bridge->Known().Locks().at("save_k100"), lockBefore);
        EXPECT_TRUE(PP::IsDirty()) << "the next upload sends it all again";
        if (bridge->HasPendingCloudSaveConflict()) bridge->ClearPendingCloudSaveResolution();
    }
    EXPECT_TRUE(log_.Contains("[cloudsave] Save conflict detected during automatic sync:"));
}

// A claim's mark written, its stones not yet: an upload asked for meanwhile (the auto-flush
// loop's turn, a manual save) waits for the change's last key and carries it whole.
TEST_F(CloudUploaderTest, AnUploadAskedForWhileAChangeIsOpenWaitsAndCarriesTheWholeChange) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    ASSERT_TRUE(bridge->IsCloudSaveReady());
    bridge->StopAutoFlushLoop();
    auto change = std::make_unique<MyGame::SaveChange>();
    PP::SetInt("save_claimMark", 1);
    PP::Save();
    batches_.clear();
    const engine::Task<bool> up = bridge->ManualCloudSave();
    Wait(0.5);
    EXPECT_FALSE(up.IsCompleted()) << "the upload waits for the change to close";
    EXPECT_TRUE(batches_.empty());
    PP::SetInt("save_petBondingStones", 35);
    change.reset();
    EXPECT_TRUE(Await(up));
    Snapshot cloud = Cloud();
    EXPECT_EQ(cloud["save_claimMark"], "1");
    EXPECT_EQ(cloud["save_petBondingStones"], "35");
}

TEST_F(CloudUploaderTest, DeletesGoWithTheManifestAndAreClearedOnlyOnceCommitted) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PP::SetInt("save_a", 1);
    PP::SetInt("save_b", 2);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    PP::DeleteKey("save_a");
    PP::ClearDirty();
    ASSERT_TRUE(PP::HasPendingDeletedKeys());

    // The write does not go through: nothing is cleared and the cloud still holds the key.
    services::Fault down;
    down.kind = services::Fault::Kind::DropBeforeHandler;
    down.times = 0;
    live_->router().SetFault("POST", "/v1/cloud/items", down);
    EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_TRUE(PP::HasPendingDeletedKeys());
    EXPECT_TRUE(log_.Contains("[cloudsave] PP flush failed (manual)"));
    EXPECT_TRUE(Cloud().count("save_a"));

    live_->router().ClearFaults();
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_FALSE(PP::HasPendingDeletedKeys());
    Snapshot cloud = Cloud();
    EXPECT_FALSE(cloud.count("save_a"));
    EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(cloud), "") << "the manifest and the items agree at once";

    // Already gone in the cloud: done all the same.
    PP::DeleteKey("save_b");
    ASSERT_TRUE(Await(ServicesClient::Instance->DeleteCloudItem("save_b")).Succeeded());
    EXPECT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_FALSE(PP::HasPendingDeletedKeys());
}

// A key another folder left in the cloud goes with this device's next upload: the cloud
// holds exactly the device's keys and still matches its manifest.
TEST_F(CloudUploaderTest, AnUploadLeavesTheCloudHoldingExactlyTheDeviceKeys) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PP::SetInt("save_a", 1);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    // Another folder's extra key, under a manifest this device then reads.
    Snapshot other = Cloud();
    other.erase("settings_cloudsave_manifest_v2");
    other.erase("settings_cloudsave_last_write_ticks");
    other["save_onlyOnTheOtherFolder"] = "5";
    PutCloud(other, now_.Ticks());
    Await(bridge->LoadCloudSnapshotResultAsync());
    PP::SetInt("save_a", 2);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    const Snapshot cloud = Cloud();
    EXPECT_FALSE(cloud.count("save_onlyOnTheOtherFolder"));
    EXPECT_EQ(cloud.at("save_a"), "2");
    EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(cloud), "");
}

TEST_F(CloudUploaderTest, SignedOutOrUnreachableTheChangesWaitAndNothingIsLost) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PP::SetInt("save_gold", 1);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));

    // The services are down for a minute: every upload fails and keeps the change.
    services::Fault down;
    down.kind = services::Fault::Kind::DropBeforeHandler;
    down.times = 0;
    live_->router().SetFault("GET", "/v1/cloud/items", down);
    live_->router().SetFault("POST", "/v1/cloud/items", down);
    PP::SetInt("save_gold", 2);
    Wait(60);
    EXPECT_TRUE(PP::IsDirty());
    EXPECT_EQ(Cloud().count("save_gold") ? Cloud().at("save_gold") : "", "");
    live_->router().ClearFaults();
    Wait(11);
    EXPECT_EQ(Cloud().at("save_gold"), "2") << "the loop's next upload carried it";

    // A save refused for want of a session is benign and keeps the mark.
    PP::SetInt("save_gold", 3);
    std::vector<CloudSaveItem> none;
    ServicesClient::Instance->SignOutSession(false);
    EXPECT_FALSE(Await(bridge->SaveCloudSnapshot({{"save_gold", "3"}})));
    EXPECT_TRUE(PP::IsDirty());
}

TEST_F(CloudUploaderTest, SlotSwitchesWhileSignedOutReachTheCloudInSwitchOrder) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    ServicesClient::Instance->SignOutSession(false);
    PPAdapter::SetInt("save_gold", 11);
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    PPAdapter::SetInt("save_gold", 22);
    SaveSlotManager::UseSlot(SaveSlot::Normal);
    EXPECT_EQ(bridge->QueuedSnapshotFlushCount(), 2u);

    SignInToAccount();
    Await(bridge->RefreshLpaFlagAsync());
    ASSERT_TRUE(bridge->IsCloudSaveReady());
    batches_.clear();
    EXPECT_TRUE(Await(bridge->ProcessCapturedSnapshotFlushQueueAsync()));
    EXPECT_EQ(bridge->QueuedSnapshotFlushCount(), 0u);
    ASSERT_GE(batches_.size(), 2u);
    const auto has = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    EXPECT_TRUE(has(batches_.front(), "save_gold")) << "the normal slot first";
    EXPECT_TRUE(has(batches_.back(), "save_eternal_gold"));
    const Snapshot cloud = Cloud();
    EXPECT_EQ(cloud.at("save_gold"), "11");
    EXPECT_EQ(cloud.at("save_eternal_gold"), "22");
    // A cloud holding both slots, the manifest describing the last one written, still loads.
    EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(cloud), "");
    PPAdapter::SetInt("save_gold", 12);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_EQ(CloudLoadDecisions::FindCloudSnapshotMismatch(Cloud()), "");
}

TEST_F(CloudUploaderTest, AMissingAccessTokenIsBenignAndKeepsTheChangeForLater) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    services::Fault refused;
    refused.status = 401;
    refused.reason = "unauthorized";
    refused.code = 0;
    refused.message = "ACCESS TOKEN IS MISSING";
    refused.times = 0;
    live_->router().SetFault("POST", "/v1/cloud/items", refused);
    PP::SetInt("save_gold", 4);
    EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_TRUE(log_.Contains(engine::LogLevel::Warning, "[cloudsave] Save skipped/aborted (benign): ACCESS TOKEN IS MISSING"));
    EXPECT_FALSE(log_.Contains("[cloudsave] Save failed"));
    EXPECT_TRUE(PP::IsDirty());
    live_->router().ClearFaults();
    EXPECT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    EXPECT_EQ(Cloud().at("save_gold"), "4");
}

TEST_F(CloudUploaderTest, TheKeyMapItemGoesOnceNoKeyTravelsHashed) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PP::SetInt("save_odd.key", 1);  // a dot fails the cloud's filter: it travels hashed
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    ASSERT_TRUE(Cloud().count("save__keymap"));
    PP::DeleteKey("save_odd.key");
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    const Snapshot cloud = Cloud();
    EXPECT_FALSE(cloud.count("save__keymap"));
    EXPECT_FALSE(cloud.count("save_" + CloudSaveFormat::Sha1Hex("save_odd.key")));
    EXPECT_FALSE(PP::HasPendingDeletedKeys());
}

TEST_F(CloudUploaderTest, ABatchAnsweredNotFoundReloadsTheLocksWhenGuardedAndFailsPlainlyWhenForced) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    services::Fault missing;
    missing.status = 404;
    missing.reason = "not found";
    missing.code = 4;
    missing.message = "no such item";
    missing.times = 0;
    live_->router().SetFault("POST", "/v1/cloud/items", missing);
    PP::SetInt("save_gold", 2);
    log_.Clear();
    EXPECT_FALSE(Await(bridge->SaveCloudSnapshot({{"save_gold", "2"}}, CloudSaveWriteMode::Guarded)));
    EXPECT_TRUE(log_.Contains("[cloudsave] Save batch 1 hit NotFound. Refreshing cloud locks and retrying later."));
    EXPECT_TRUE(log_.Contains("[cloudsave] Load \u2013")) << "the cloud was read again";
    EXPECT_TRUE(PP::IsDirty());

    log_.Clear();
    EXPECT_FALSE(Await(bridge->SaveCloudSnapshot({{"save_gold", "2"}}, CloudSaveWriteMode::ForceOverwrite)));
    EXPECT_TRUE(log_.Contains("[cloudsave] Save batch 1 failed (4): no such item."));
    EXPECT_TRUE(log_.Contains(engine::LogLevel::Error, "[cloudsave] Save failed: no such item"));
    EXPECT_FALSE(log_.Contains("[cloudsave] Load \u2013")) << "no reload";
}

}  // namespace
