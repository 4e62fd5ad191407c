// The cloud bridge's player accounts against the game's own services in process: one flow
// at a time, the browser sign-in and its time-out, linking, the authoritative sign-in that
// seeds, restores or leaves the choice, the player's choice and signing out to a guest.
#include "src/services/CloudBridgeFixture.h"

namespace {

using nlohmann::json;
using MyGame::PPAdapter;
using Snapshot = CloudPrefsBridgeBody::Snapshot;
using CloudAccountFlowsTest = cloudtest::CloudBridgeFixture;

constexpr int64_t kMinute = engine::TimeSpan::TicksPerMinute;

TEST_F(CloudAccountFlowsTest, OneAccountActionAtATimeAndABrowserSignInNeverFinishedTimesOut) {
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    Wait(0.5);  // a guest, no account: the start went on locally
    // The task is kept and not awaited, so this first action still holds the gate when the second
    // one asks. The second is refused at once with a message and leaves the first running.
    const engine::Task<CloudPrefsBridgeBody::CloudSaveAccountPreview> first = bridge->BeginLinkCurrentDeviceCloudSaveAsync();
    Wait(0.5);
    ASSERT_TRUE(bridge->IsLinking());
    const auto second = Await(bridge->BeginLinkCurrentDeviceCloudSaveAsync());
    EXPECT_EQ(second.Status, CloudPrefsBridgeBody::CloudSaveAccountFlowStatus::Failed);
    EXPECT_EQ(second.Message, "Cloud Save is already processing another account action.");
    EXPECT_TRUE(bridge->IsLinking()) << "the first goes on";

    // The page is never finished (the services' clock never reaches their auto sign-in).
    Wait(89);
    EXPECT_FALSE(first.IsCompleted());
    // At this point the first action is at least 89.5 seconds old and still open; it must end
    // within 3 more. The two checks thus enclose the time limit without naming it.
    const auto timedOut = Await(first, 3);
    EXPECT_EQ(timedOut.Message, "Lumeon account link timed out.\nTry linking again?");
    EXPECT_FALSE(bridge->IsLinking());
    const auto next = bridge->BeginLinkCurrentDeviceCloudSaveAsync();
    Wait(0.2);
    EXPECT_TRUE(bridge->IsLinking()) << "the gate is free again";
}

TEST_F(CloudAccountFlowsTest, LinkingAnAccountThatHasItsOwnPlayerAnswersAlreadyLinkedAndNothingElse) {
    ServicesClient* c = ServicesClient::EnsureInstance();
    Wait(0.1);
    // The order builds the case: the account first gets its own player, then the session ends, and
    // only then does a fresh guest appear on the device. Linking that guest meets an account that
    // already belongs to someone else.
    SignInToAccount();  // the account gets a player of its own
    c->SignOutSession(true);
    ASSERT_TRUE(Await(c->EnsureSignedIn()));  // a new guest on this device
    const std::string guest = c->PlayerId();
    CloudPrefsBridgeBody* bridge = Start();
    const auto linked = Await(bridge->BeginLinkCurrentDeviceCloudSaveAsync());
    EXPECT_EQ(linked.Status, CloudPrefsBridgeBody::CloudSaveAccountFlowStatus::AccountAlreadyLinked);
    EXPECT_EQ(linked.Message, "This Lumeon account already has a cloud save. Sign in instead, then choose Cloud or this device.");
    EXPECT_FALSE(linked.Success());
    // This answer is not a preview, so counts, summaries and hints stay empty. Together with the
    // unchanged player id and the absence of a pending conflict, it shows that a refused link
    // touches nothing.
    EXPECT_EQ(linked.LocalKeyCount + linked.RemoteKeyCount, 0);
    EXPECT_TRUE(linked.LocalSummary.empty() && linked.RemoteDetails.empty() && linked.DecisionHint.empty());
    EXPECT_EQ(c->PlayerId(), guest);
    EXPECT_FALSE(bridge->HasPendingCloudSaveConflict());
}

TEST_F(CloudAccountFlowsTest, AFailedAccountSignInKeepsTheGuestSignedIn) {
    ServicesClient* c = ServicesClient::EnsureInstance();
    Wait(0.1);
    const std::string guest = c->PlayerId();
    CloudPrefsBridgeBody* bridge = Start();
    services::Fault refused;
    refused.status = 400;
    refused.reason = "invalid argument";
    refused.code = 1;
    refused.times = 0;
    // Only the account sign-in request is made to fail. The guest's own session keeps working,
    // which is what the end of the test checks.
    live_->router().SetFault("POST", "/v1/players/account", refused);
    const auto signIn = bridge->SignInAuthoritativeCloudSaveAsync(true);
    Wait(0.5);
    // Moves the services' clock on so that the browser page finishes by itself. Without it the
    // flow would wait for the page and never reach the refused request.
    Advance(engine::TimeSpan::TicksPerSecond);
    const auto result = Await(signIn);
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Message, "Lumeon account sign-in failed.");
    EXPECT_TRUE(c->SignedIn());
    EXPECT_EQ(c->PlayerId(), guest);
    // Removed before the last request, so its success speaks for the guest's session alone.
    live_->router().ClearFaults();
    EXPECT_TRUE(Await(c->FetchPlayerInfo()).Succeeded()) << "the guest's session still works";
}

TEST_F(CloudAccountFlowsTest, TheAuthoritativeSignInSeedsRestoresOrLeavesTheChoice) {
    struct Case {
        const char* name;
        int cloudWorld;  // 0: only metadata in the cloud
        bool restart;
        bool expectSuccess, expectCreated, expectRestored;
        int expectWorld;
        const char* cloudGold = "4.1E+5";  // the device holds "3.49953E+5"
    };
    // The device stands at world 10 with 349,953 gold. The cloud is restored only when it is
    // behind in neither: world 10 or 12 with 410,000 gold is taken, while world 8, or world 12
    // with 210,054 gold, leaves the choice to the player. A cloud with only metadata counts as
    // empty and is seeded from the device.
    const Case cases[] = {
        {"metadata only", 0, false, true, true, false, 10},
        {"equal progress, restart", 10, true, true, false, true, 10},
        {"higher progress", 12, false, true, false, true, 12},
        {"lower progress", 8, false, true, false, false, 10},
        {"same world, less gold", 10, false, true, false, false, 10, "2.10054E+5"},
        {"further world, less gold", 12, false, true, false, false, 10, "2.10054E+5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a restarted bridge, an emptied store, a newly linked guest and a
        // fresh cloud, so no earlier row can decide a later one.
        Restart();
        Hooks();
        Route();
        Store().DeleteAll();
        LinkGuest();
        FreshCloud();
        if (c.cloudWorld)
            PutCloud({{"save_WorldNumber", std::to_string(c.cloudWorld)}, {"save_cloudonly", "1"}, {"save_CurrentGold", c.cloudGold}},
                     now_.Ticks());
        else
            PutCloud({{"save__keymap", "a b==save_x\n"}}, now_.Ticks());
        CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
        CloudPrefsBridgeBody::CloudSaveOptInPrefKey.Set(0);  // the start stays local; the sign-in decides
        CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
        Wait(0.3);
        // The device's progress is written after the bridge has started and before the sign-in, so
        // the sign-in is what compares it with the cloud.
        PP::SetInt("save_WorldNumber", 10);
        PP::SetString("save_CurrentGold", "3.49953E+5");
        batches_.clear();
        const auto result = Await(bridge->SignInAuthoritativeCloudSaveAsync(c.restart));
        // Success is expected in every row, also where the choice stays open: it tells that the
        // sign-in worked, not that the saves are settled.
        EXPECT_EQ(result.Success, c.expectSuccess);
        EXPECT_EQ(result.CreatedInitialCloudSave, c.expectCreated);
        EXPECT_EQ(result.RestoredCloudSave, c.expectRestored);
        EXPECT_EQ(PP::GetInt("save_WorldNumber"), c.expectWorld);
        EXPECT_TRUE(CloudPrefsBridgeBody::WhenSnapshotApplied().IsCompletedSuccessfully());
        if (c.expectCreated) {
            EXPECT_EQ(Cloud().at("save_WorldNumber"), "10") << "the device save became the first cloud save";
        }
        if (c.restart) {
            EXPECT_EQ(result.Message, "Cloud Save enabled.\nPlease restart the game.");
            PP::SetInt("save_gold", 1);
            // Cleared after the local change, so any batch found below could only come from the
            // manual flush. That flush must answer false and send nothing while the restart is
            // due.
            batches_.clear();
            EXPECT_FALSE(Await(bridge->FlushPPToCloudAsync("manual")));
            EXPECT_TRUE(batches_.empty()) << "no cloud write until the restart";
            EXPECT_FALSE(bridge->IsAutoFlushLoopRunning());
        }
        if (!c.expectCreated && !c.expectRestored) {
            EXPECT_EQ(result.Message, "Signed in. Choose which save should win.");
            ASSERT_TRUE(bridge->HasPendingCloudSaveConflict());
            EXPECT_EQ(PP::GetString("save_CurrentGold"), "3.49953E+5") << "nothing restored";
            // Of the rows that leave a choice, only the one with world 8 comes here, because the
            // metadata row was seeded. The hint therefore names the device as further ahead.
            if (c.cloudWorld < 10) {
                EXPECT_EQ(bridge->PendingCloudSaveConflictPreview()->DecisionHint, "This device reached higher progress.");
            }
        }
    }
}

TEST_F(CloudAccountFlowsTest, PreviewsCompareBothSidesAndAChoiceMeetsTheCloudAsItIsNow) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    const auto empty = Await(bridge->BeginExistingAccountCloudSaveAsync());
    EXPECT_EQ(empty.Status, CloudPrefsBridgeBody::CloudSaveAccountFlowStatus::NeedsResolution);
    EXPECT_EQ(empty.DecisionHint, "No existing progress found.");
    EXPECT_EQ(empty.LocalDetails, "No save data");
    EXPECT_EQ(empty.RemoteDetails, "No save data");
    EXPECT_FALSE(empty.LocalHasData || empty.RemoteHasData);

    PutCloud({{"save_WorldNumber", "7"}}, now_.Ticks());
    PP::SetInt("save_WorldNumber", 7);
    // Both sides hold world 7, so progress cannot tell them apart. The device's stamp is one
    // minute later, and that alone makes it the newer side.
    SetDeviceStamp(now_.Ticks() + kMinute);
    const auto later = Await(bridge->BeginExistingAccountCloudSaveAsync());
    EXPECT_TRUE(later.LocalNewer);
    EXPECT_FALSE(later.RemoteNewer);

    // The cloud moves on between the preview and the choice.
    PutCloud({{"save_WorldNumber", "9"}}, now_.Ticks() + 2 * kMinute);
    // The choice was made against a cloud at 7 that now holds 9. The bridge must answer false,
    // leave the device at 7 and put up a new preview, so the player never accepts a save that was
    // not shown.
    EXPECT_FALSE(Await(bridge->CompletePendingCloudSaveResolutionAsync(CloudPrefsBridgeBody::CloudSaveConflictChoice::UseCloud)));
    ASSERT_TRUE(bridge->HasPendingCloudSaveConflict());
    EXPECT_EQ(bridge->PendingCloudSaveConflictPreview()->Message,
              "Cloud Save changed again. Review the latest cloud save before choosing.");
    EXPECT_EQ(bridge->PendingCloudSaveConflictPreview()->RemoteDetails, "World 1 - Stage 9");
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 7);

    // The same choice now matches the refreshed preview, so it goes through: the device takes 9,
    // the conflict is gone and the automatic flush starts again.
    EXPECT_TRUE(Await(bridge->CompletePendingCloudSaveResolutionAsync(CloudPrefsBridgeBody::CloudSaveConflictChoice::UseCloud)));
    EXPECT_EQ(PP::GetInt("save_WorldNumber"), 9);
    EXPECT_FALSE(bridge->HasPendingCloudSaveConflict());
    EXPECT_TRUE(bridge->IsAutoFlushLoopRunning());
}

TEST_F(CloudAccountFlowsTest, UseLocalForTheSlotNotInPlayWritesThatSlotAndLeavesTheActiveOne) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    PPAdapter::SetInt("save_gold", 5);
    ASSERT_TRUE(Await(bridge->FlushPPToCloudAsync("manual")));
    // The eternal slot's capture meets another device's write: a conflict for that slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal);
    // Written while the eternal slot is in use, so the value belongs to that slot and reaches the
    // cloud as save_eternal_gold.
    PPAdapter::SetInt("save_gold", 40);
    PutCloud({{"save_gold", "5"}, {"save_eternal_gold", "1"}, {"save_eternal_extra", "x"}}, now_.Ticks());
    // Leaving the slot sets off its capture, which then finds a cloud the test has just changed.
    // The conflict must carry the eternal slot although the normal one is in play again.
    SaveSlotManager::UseSlot(SaveSlot::Normal);
    Wait(0.5);
    ASSERT_TRUE(bridge->HasPendingCloudSaveConflict());
    ASSERT_EQ(bridge->PendingCloudSaveConflictSlot(), SaveSlot::Eternal);
    // Changed after the conflict arose. A resolution that worked on the slot in play, and not on
    // the slot of the conflict, would disturb this 6.
    PPAdapter::SetInt("save_gold", 6);

    EXPECT_TRUE(Await(bridge->CompletePendingCloudSaveResolutionAsync(CloudPrefsBridgeBody::CloudSaveConflictChoice::UseLocal)));
    const Snapshot cloud = Cloud();
    EXPECT_EQ(cloud.at("save_eternal_gold"), "40");
    EXPECT_FALSE(cloud.count("save_eternal_extra")) << "the slot's keys the device lacks are gone";
    EXPECT_EQ(PPAdapter::GetInt("save_gold", 0), 6) << "the active slot untouched";
    EXPECT_EQ(bridge->QueuedSnapshotFlushCount(), 0u);
}

TEST_F(CloudAccountFlowsTest, SigningOutToAGuestEndsTheAccountAndCloudSaveButKeepsPlaying) {
    LinkGuest();
    CloudPrefsBridgeBody* bridge = Start();
    // Makes sure cloud saving really was running, so the switched-off state below is the work of
    // the sign-out.
    ASSERT_TRUE(bridge->IsCloudSaveReady());
    PP::SetInt("save_gold", 3);
    EXPECT_TRUE(Await(bridge->SignOutToGuestAsync()));
    ServicesClient* c = ServicesClient::Instance;
    EXPECT_FALSE(c->AccountSignedIn());
    EXPECT_TRUE(c->SignedIn()) << "a guest again";
    EXPECT_FALSE(bridge->IsPlayerAccountsLinked());
    EXPECT_FALSE(CloudPrefsBridgeBody::IsCloudSaveOptedIn());
    // The opt-in goes off and the prompt counts as dismissed, the same pair the panel sets after a
    // failed sign-in.
    EXPECT_TRUE(CloudPrefsBridgeBody::IsCloudSavePromptDismissed());
    EXPECT_FALSE(bridge->IsAutoFlushLoopRunning());
    // Signing out ends the link to the cloud, not the progress: the value written before it is
    // still on the device.
    EXPECT_EQ(PP::GetInt("save_gold"), 3);
}

}  // namespace
