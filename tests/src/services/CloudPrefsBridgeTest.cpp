/*
 * Checks the cloud-save bridge in its paused state, which is what it has when neither a setting
 * nor a test override switches it on. The static calls come first: they read the opt-in as off and
 * write it back as off, with or without a bridge. Then a bridge is created, which must complete
 * its signals at once, stay the only one and refuse account flows with a fixed message. The last
 * test changes the tuning of a running bridge and sees its choice of managed keys follow.
 */
#include "services/CloudPrefsBridgeBody.h"

#include <gtest/gtest.h>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class CloudPrefsBridgeTest : public savetest::SaveTest {};

TEST_F(CloudPrefsBridgeTest, WhilePausedTheOptInReadsOffAndIsWrittenBackOff) {
    ASSERT_TRUE(CloudPrefsBridgeBody::CloudSavePausedForRelease());
    // Both the raw key and the legacy copy claim "on", yet the pause wins when the opt-in is read.
    Store().SetInt("cloud_save_enabled", 1);
    PPAdapter::SetInt("save_cloud_save_enabled", 1);
    EXPECT_FALSE(CloudPrefsBridgeBody::IsCloudSaveOptedIn());

    CloudPrefsBridgeBody::ApplyReleaseCloudSavePauseForLocalPlay();
    // The default of -1 tells a stored 0 from a missing key: the pause writes "off" and doesn't
    // merely delete the opt-in.
    EXPECT_EQ(Store().GetInt("cloud_save_enabled", -1), 0);
    EXPECT_EQ(Store().GetInt("cloud_save_prompt_dismissed"), 1);
    EXPECT_TRUE(CloudPrefsBridgeBody::IsCloudSavePromptDismissed());
    EXPECT_FALSE(PPAdapter::HasKey("save_cloud_save_enabled")) << "the legacy copy is removed";
    // The change is already saved when the call returns, so it doesn't depend on a later save.
    EXPECT_FALSE(Store().HasPendingChanges());
}

// While paused, the setters ignore the value they are given: true is stored as 0 for the opt-in,
// and false as 1 for the dismissed mark.
TEST_F(CloudPrefsBridgeTest, WhilePausedOptingInAndUndismissingStoreOffAndDismissed) {
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    EXPECT_EQ(Store().GetInt("cloud_save_enabled", -1), 0);
    EXPECT_EQ(Store().GetInt("cloud_save_prompt_dismissed"), 1);
    // Deleted so that the 1 read below can only come from the next call, not from the opt-in call
    // before it.
    Store().DeleteKey("cloud_save_prompt_dismissed");
    CloudPrefsBridgeBody::SetCloudSavePromptDismissed(false);
    EXPECT_EQ(Store().GetInt("cloud_save_prompt_dismissed"), 1);
    EXPECT_FALSE(Store().HasPendingChanges());

    // No write time is recorded while paused, so local play leaves no cloud-save stamp in the
    // store.
    CloudPrefsBridgeBody::MarkLocalCloudSaveWrite();
    EXPECT_FALSE(Store().HasKey("settings_cloudsave_last_write_ticks"));
}

// Waiting on a signal must neither hang nor create a bridge when none exists.
TEST_F(CloudPrefsBridgeTest, WithoutABridgeTheSignalsAreCompleteAndNoneIsCreated) {
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenReady().IsCompletedSuccessfully());
    EXPECT_EQ(CloudPrefsBridgeBody::Instance, nullptr);
}

TEST_F(CloudPrefsBridgeTest, ABridgeCompletesItsSignalsAtCreationAndStaysOneOfAKind) {
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->gameObject()->name(), "CloudPrefsBridge");
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
    EXPECT_TRUE(CloudPrefsBridgeBody::WhenReady().IsCompletedSuccessfully());
    EXPECT_EQ(Store().GetInt("cloud_save_prompt_dismissed"), 1);
    EXPECT_EQ(CloudPrefsBridgeBody::EnsureRunning(), bridge);

    int stateChanges = 0;
    engine::Subscription sub = bridge->StateChanged().Subscribe([&] { ++stateChanges; });
    // A second component gives way to the running one: after two frames its whole game object is
    // gone and Instance still points to the first.
    engine::GameObject::Create("second")->AddComponent<CloudPrefsBridgeBody>();
    Frame();
    Frame();
    EXPECT_EQ(CloudPrefsBridgeBody::Instance, bridge);
    EXPECT_EQ(engine::GameObject::Find("second"), nullptr);
    EXPECT_GE(stateChanges, 1) << "raised from the bridge's frame";
}

TEST_F(CloudPrefsBridgeTest, AccountFlowsFailAtOnceWithThePausedMessage) {
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    // No frame runs between a call and its result, so these flows have to finish inside the call
    // itself.
    auto preview = bridge->BeginLinkCurrentDeviceCloudSaveAsync();
    ASSERT_TRUE(preview.IsCompleted());
    EXPECT_FALSE(preview.Result().Success());
    EXPECT_EQ(preview.Result().Message, "Cloud Save is paused for this release.");
    auto signIn = bridge->SignInAuthoritativeCloudSaveAsync(true);
    EXPECT_FALSE(signIn.Result().Success);
    EXPECT_EQ(signIn.Result().Message, "Cloud Save is paused for this release.");
    EXPECT_FALSE(bridge->CompletePendingCloudSaveResolutionAsync(CloudPrefsBridgeBody::CloudSaveConflictChoice::UseCloud).Result());
    EXPECT_FALSE(bridge->ConnectAndLoadAsync().Result());
    EXPECT_FALSE(bridge->IsCloudSaveReady());

    PP::SetInt("save_Changed", 1);
    bridge->QueueCurrentSlotSnapshotFlush("slot-switch");
    EXPECT_EQ(bridge->QueuedSnapshotFlushCount(), 0u) << "nothing is queued while not opted in";
}

// The save layer asks the running bridge, which answers by its own settings.
TEST_F(CloudPrefsBridgeTest, TellsWhichKeysTheCloudManagesByItsSettings) {
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    EXPECT_TRUE(bridge->IsKeyCloudManaged("save_WorldNumber"));
    EXPECT_FALSE(bridge->IsKeyCloudManaged("cloud_save_enabled"));
    CloudPrefsBridgeTuning tuning = bridge->Tuning();
    // Replaces the prefix list as a whole, so "save_" keys drop out as "player_" keys come in.
    tuning.allowedPrefixes = {"player_"};
    bridge->SetTuning(tuning);
    EXPECT_FALSE(bridge->IsKeyCloudManaged("save_WorldNumber"));
    EXPECT_TRUE(bridge->IsKeyCloudManaged("player_name"));
    EXPECT_TRUE(bridge->IsKeyCloudManaged("petBondingStones")) << "always synced whatever the prefixes";
}

}  // namespace
