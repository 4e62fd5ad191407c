// Which save wins at a load, told from the two snapshots alone, and the release reset's markers.
#include "services/CloudLoadDecisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/save/PP.h"
#include "app/save/PatchResetBootstrap.h"
#include "services/CloudSaveFormat.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

namespace Decisions = CloudLoadDecisions;
using Snapshot = Decisions::Snapshot;
using CloudLoadDecisionsTest = savetest::SaveTest;

TEST_F(CloudLoadDecisionsTest, CriticalScoresReadLevelsAndCounters) {
    // The expected score fits level 3 plus cLvl 2 as five millions, starLevel 1 as one hundred
    // thousand and progress 7 as units; bondLevel 0 adds nothing.
    EXPECT_EQ(Decisions::GetCriticalProgressScore(
                  "petInventory", R"({"level":3,"cLvl":2,"starLevel":1,"bondLevel":0,"progress":7})"),
              5100007);
    EXPECT_EQ(Decisions::GetCriticalProgressScore("save_currentBowLevel", " 12 "), 12);
    // Nothing above zero gives no score at all, which is not the same as a score of 0 or -4.
    EXPECT_EQ(Decisions::GetCriticalProgressScore("petInventory", R"({"level":0,"progress":-4})"), std::nullopt);
    // The field is found at any depth shown here and with spaces around its colon. The -1 is left
    // out: 2 + 5 = 7, where counting it would give 6.
    EXPECT_EQ(Decisions::SumJsonIntField(R"([{"level": 2},{"x":{"level" :5}},{"level":-1}])", "level"), 7);
    // The device's value comes before the cloud's. 9 against 12 lets the cloud's in, 12 against 9
    // keeps the device's, and a key the cloud lacks keeps the device's too.
    EXPECT_FALSE(Decisions::ShouldPreserveCriticalLocalValue("currentBowLevel", "9", "12"));
    EXPECT_TRUE(Decisions::ShouldPreserveCriticalLocalValue("currentBowLevel", "12", "9"));
    EXPECT_TRUE(Decisions::ShouldPreserveCriticalLocalValue("currentBowLevel", "1", std::nullopt));
    // Neither side has a score, so the device's record is not kept even though the two texts
    // differ.
    EXPECT_FALSE(Decisions::ShouldPreserveCriticalLocalValue("petInventory", R"({"level":0})", R"({"level":0,"x":1})"));
}

// What a cloud save would take from the device: big-number currencies, counters, claim
// marks and sets; settings, critical records (their higher device value is kept on apply)
// and equal or higher values never count.
TEST_F(CloudLoadDecisionsTest, LoweredProgressReadsBigNumbersMissingKeysRecordsAndSets) {
    struct Case {
        const char* name;
        const char* key;
        const char* device;
        // nullopt means the cloud lacks the key, which is a different case from holding an empty
        // text.
        std::optional<const char*> cloud;
        bool lowered;
    };
    // The gold rows must be compared as numbers: 3.49953E+5 is 349953, so 210054 is lower,
    // "349953" is equal despite its other spelling, and 1.2E+6 is 1200000 and higher.
    const Case cases[] = {
        {"big-number gold lower", "save_CurrentGold", "3.49953E+5", "210054", true},
        {"big-number gold the same value", "save_CurrentGold", "3.49953E+5", "349953", false},
        {"big-number gold higher in the cloud", "save_CurrentGold", "3.49953E+5", "1.2E+6", false},
        {"counter lower", "petBondingStones", "945", "515", true},
        {"claim mark missing", "ew_reward_claimed_20261229-TUE", "1", std::nullopt, true},
        {"zero missing is nothing lost", "save_EssenceCount", "0", std::nullopt, false},
        {"critical record: the device's higher one is kept, not asked about", "petInventory", R"([{"level":5}])",
         R"([{"level":3}])", false},
        {"set losing a member", "save_claimedRanks", R"(["a","b"])", R"(["a"])", true},
        {"set gaining members", "save_claimedRanks", R"(["a"])", R"(["a","b"])", false},
        {"a setting lower", "settings_musicVolume", "0.8", "0.2", false},
        {"plain text changed", "save_equippedBowName", "Oak", "Yew", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets two snapshots of its own with at most one key, so a finding can only come
        // from that row.
        Snapshot device{{c.key, c.device}}, cloud;
        if (c.cloud) cloud[c.key] = *c.cloud;
        const auto lowered = Decisions::FindLoweredDeviceProgress(device, cloud);
        EXPECT_EQ(!lowered.empty(), c.lowered);
    }
}

// A snapshot replaces the device save only when its items are the ones its manifest lists.
TEST_F(CloudLoadDecisionsTest, ASnapshotMustMatchItsManifest) {
    const CloudSaveFormat::Payload items = {{"save_WorldNumber", "4"}, {"save_gold", "9"}};
    CloudSaveManifest manifest;
    manifest.keyCount = CloudSaveFormat::CountUserPayloadKeys(items);
    manifest.contentHash = CloudSaveFormat::BuildPayloadContentHash(items);
    Snapshot cloud(items.begin(), items.end());
    EXPECT_EQ(Decisions::FindCloudSnapshotMismatch(cloud), "") << "no manifest, and the device holds nothing";
    // The manifest joins the very items it describes and they still match, so its own entry is not
    // counted among the 2 items or hashed with them.
    cloud["settings_cloudsave_manifest_v2"] = manifest.ToJson();
    EXPECT_EQ(Decisions::FindCloudSnapshotMismatch(cloud), "");
    // The count is still 2, so only the content hash can tell that a value changed.
    cloud["save_gold"] = "10";
    EXPECT_EQ(Decisions::FindCloudSnapshotMismatch(cloud), "2 cloud items do not match the manifest's 2 items and content hash");
    cloud["settings_cloudsave_manifest_v2"] = "{not json";
    EXPECT_EQ(Decisions::FindCloudSnapshotMismatch(cloud), "the cloud manifest could not be read");
    cloud.erase("settings_cloudsave_manifest_v2");
    // The same cloud without a manifest passed at the start of this test only because the device
    // was empty. This one key on the device turns it into a mismatch, so it must not be set any
    // earlier.
    PP::SetInt("save_WorldNumber", 2);
    EXPECT_EQ(Decisions::FindCloudSnapshotMismatch(cloud), "the cloud save has no manifest and this device has its own save");
}

TEST_F(CloudLoadDecisionsTest, WhatWasLastSharedAndTheResetMarkersKeepToTheirKeys) {
    EXPECT_FALSE(Decisions::LoadSyncedState());
    Decisions::StoreSyncedState({"lock-7", "hash-7"});
    const auto synced = Decisions::LoadSyncedState();
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->manifestLock, "lock-7");
    EXPECT_EQ(synced->contentHash, "hash-7");

    const std::string_view own = PatchResetBootstrap::ReleaseResetToken;
    // The index is optional: 0 is a release that was found, and an unknown token gives no index
    // instead of 0.
    EXPECT_EQ(Decisions::ReleaseIndex(own), 0u);
    EXPECT_FALSE(Decisions::ReleaseIndex("a-release-yet-to-come"));
    // The key is spelled out here, while the lookups below use the name held by
    // PatchResetBootstrap; they find the token only while the two agree.
    const Snapshot marked = {{"settings_patch_reset_release_token", std::string(own)}};
    const std::string key(PatchResetBootstrap::CloudResetReleaseTokenKey.name);
    EXPECT_TRUE(Decisions::IsPatchResetTokenSatisfied(&marked, key, own));
    // Without a snapshot a real token counts as not yet satisfied, whereas the blank one below
    // passes without any lookup succeeding.
    EXPECT_FALSE(Decisions::IsPatchResetTokenSatisfied(nullptr, key, own));
    EXPECT_TRUE(Decisions::IsPatchResetTokenSatisfied(nullptr, key, " ")) << "no token, nothing to reset";
    EXPECT_EQ(Decisions::ResolvePatchResetMarker(&marked, key, ""), own);
    // Stored after the lookups above, so those were answered by the snapshot and not by a marker
    // already on the device.
    Decisions::StoreLocalPatchResetMarkers(own, "");
    EXPECT_EQ(PatchResetBootstrap::CloudResetReleaseTokenKey.Get(), own);
    EXPECT_FALSE(PatchResetBootstrap::CloudResetInternalTokenKey.Has());
}

}  // namespace
