// Which save keys travel to the cloud in what form, and what the save summaries read.
#include "services/CloudPrefsBridgeBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/data/WallClock.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using Bridge = CloudPrefsBridgeBody;

class CloudSaveFormatTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        SaveTest::TearDown();
    }
    int listener_ = 0;
    std::vector<std::string> warnings_;
    Bridge bridge_;
};

TEST_F(CloudSaveFormatTest, KeysTravelAsThemselvesOrHashedWithTheKeyMap) {
    int dropped = -1;
    Bridge::Payload payload = bridge_.BuildFilteredPayloadFromSnapshot(
        {{"lb.initialScore", "7"}, {"save_gold", "12"}, {"cloud_save_enabled", "1"}}, dropped);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(payload.at("save_bac11b5d3779ffeb2159248ba3e8c1bbbdd4b3c5"), "7");
    EXPECT_EQ(payload.at("save_gold"), "12");
    EXPECT_EQ(payload.at("save__keymap"), "lb.initialScore==save_bac11b5d3779ffeb2159248ba3e8c1bbbdd4b3c5\n");
    EXPECT_FALSE(payload.count("cloud_save_enabled")) << "local metadata never travels";

    // 255 filter characters with an allowed prefix travel as themselves; 256 are hashed.
    const std::string k255 = "save_" + std::string(250, 'k');
    const std::string k256 = k255 + "k";
    std::string cloudKey;
    bool mapped = true;
    ASSERT_TRUE(bridge_.TryGetCloudStorageKey(k255, cloudKey, mapped));
    EXPECT_EQ(cloudKey, k255);
    EXPECT_FALSE(mapped);
    ASSERT_TRUE(bridge_.TryGetCloudStorageKey(k256, cloudKey, mapped));
    EXPECT_EQ(cloudKey, "save_" + Bridge::Sha1Hex(k256));
    EXPECT_TRUE(mapped);

    // Read back: the save keys return, the hashed keys and the map leave; a key holding "==" stays hashed.
    payload = bridge_.BuildFilteredPayloadFromSnapshot({{"save_a b", "1"}, {"save_x==y", "2"}}, dropped);
    Bridge::Snapshot back = Bridge::ReadBackMappedKeys(Bridge::Snapshot(payload.begin(), payload.end()));
    EXPECT_EQ(back.at("save_a b"), "1");
    EXPECT_FALSE(back.count("save__keymap"));
    EXPECT_FALSE(back.count("save_" + Bridge::Sha1Hex("save_a b")));
    EXPECT_EQ(back.at("save_" + Bridge::Sha1Hex("save_x==y")), "2");

    // Hash mapping off: a key that fails the filter is dropped, and reported once.
    bridge_.enableHashMapping = false;
    payload = bridge_.BuildFilteredPayloadFromSnapshot({{"save_bad key", "1"}, {"other key", "2"}}, dropped);
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(payload.empty());
    bridge_.BuildFilteredPayloadFromSnapshot({{"save_bad key", "1"}}, dropped);
    int reports = 0;
    for (const auto& w : warnings_) reports += w.find("'save_bad key' skipped (invalid chars/length)") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(CloudSaveFormatTest, TheContentHashAndManifestCountOnlyUserItems) {
    const Bridge::Payload payload = {{"a", "1"}, {"b", "2"}, {"settings_cloudsave_last_write_ticks", "638000000000000000"},
                                     {"save__keymap", "x==save_y\n"}};
    EXPECT_EQ(Bridge::BuildPayloadContentHash(payload), "5c913f3105032302017e444852688ef5b95c4a0f");
    EXPECT_EQ(Bridge::BuildPayloadContentHash({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Bridge::BuildSnapshotContentHash(Bridge::Snapshot(payload.begin(), payload.end())),
              Bridge::BuildPayloadContentHash(payload));
    EXPECT_EQ(Bridge::CountUserPayloadKeys(payload), 2);

    Bridge::CloudSaveManifest m = bridge_.BuildCloudSaveManifest(payload, 638000000000000000);
    const std::string device = Bridge::GetOrCreateCloudSaveDeviceId();
    EXPECT_EQ(device.size(), 32u);
    EXPECT_EQ(Bridge::GetOrCreateCloudSaveDeviceId(), device) << "made once";
    EXPECT_EQ(m.ToJson(), R"({"schema":2,"revision":1,"deviceId":")" + device +
                              R"(","playerId":"","updatedTicks":638000000000000000,"keyCount":2,"contentHash":"5c913f3105032302017e444852688ef5b95c4a0f"})");
}

TEST_F(CloudSaveFormatTest, BatchesAndTheOversizeCut) {
    Bridge::Payload small, large;
    for (int i = 0; i < 45; ++i) small[fmt::format("save_{:02}", i)] = "v";
    // 2 x (9 + 49991) = 100000 estimated bytes each.
    for (int i = 0; i < 7; ++i) large[fmt::format("save_b{:03}", i)] = std::string(49991, 'x');
    auto sizes = [](const std::vector<Bridge::Payload>& batches) {
        std::vector<size_t> out;
        for (const auto& b : batches) out.push_back(b.size());
        return out;
    };
    EXPECT_EQ(sizes(Bridge::ChunkPayload(small, 20, 300000)), (std::vector<size_t>{20, 20, 5}));
    EXPECT_EQ(Bridge::ApproxBytes(large.begin()->first, large.begin()->second), 100000);
    EXPECT_EQ(sizes(Bridge::ChunkPayload(large, 20, 300000)), (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(Bridge::ApproxBytes("é", "€"), 4) << "UTF-16 units, not bytes";

    // 2 x (6 + 124994) = 250000 is written; one character more is dropped with both warnings.
    Bridge::Payload payload = {{"save_a", std::string(124994, 'x')}, {"save_b", std::string(124995, 'x')}, {"save_c", "1"}};
    EXPECT_EQ(Bridge::DropOversizeItems(payload), 1);
    EXPECT_TRUE(payload.count("save_a"));
    EXPECT_FALSE(payload.count("save_b"));
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_EQ(warnings_[0], "[cloudsave] Dropping oversize item 'save_b' (~250002 bytes)");
    EXPECT_EQ(warnings_[1], "[cloudsave] Dropped 1 oversize items. Consider bundling into JSON blobs.");
    EXPECT_EQ(bridge_.BuildCloudSaveManifest(payload, 1).keyCount, 2);
    EXPECT_EQ(Bridge::DescribeCloudSaveBatchKeys(payload), "save_a, save_c");
    EXPECT_EQ(Bridge::DescribeCloudSaveBatchKeys({}), "<empty>");
}

// The stored names pinned: a renamed bridge key would otherwise count as the player's save.
TEST_F(CloudSaveFormatTest, SummariesCountOnlyThePlayersKeys) {
    Bridge::Snapshot snapshot;
    for (const char* key : {"settings_cloudsave_last_write_ticks", "save__keymap", "settings_patch_reset_release_token",
                            "settings_patch_reset_internal_token", "cloud_save_enabled", "cloud_save_prompt_dismissed",
                            "save_cloud_save_enabled", "settings_playtime_seconds", "settings_cloudsave_manifest_v2"})
        snapshot[key] = "1";
    EXPECT_EQ(Bridge::CountUserSaveKeys(snapshot), 0);
    snapshot["progress_WorldNumber"] = "9";
    snapshot["progress_WaveInWorld"] = "3";
    EXPECT_EQ(Bridge::CountUserSaveKeys(snapshot), 2);
    const auto older = Bridge::BuildProgressInfo(snapshot, true);
    EXPECT_EQ(older.ProgressScore(), 900003) << "an older build's progress keys still read";
    snapshot["save_WorldNumber"] = "11";
    EXPECT_EQ(Bridge::BuildProgressInfo(snapshot, true).World, 11) << "the slot's own copy comes first";
}

TEST_F(CloudSaveFormatTest, SummariesReadProgressStampsAndTheHint) {
    auto info = [](Bridge::Snapshot s) { return Bridge::BuildProgressInfo(s, Bridge::CountUserSaveKeys(s) > 0); };
    const auto device = info({{"save_WorldNumber", "12"}, {"save_WaveInWorld", "4"}});
    const auto cloud = info({{"save_WorldNumber", "12"}, {"save_WaveInWorld", "5"}});
    const auto ahead = info({{"WorldNumber", "13"}, {"WaveInWorld", "1"}});
    EXPECT_EQ(Bridge::BuildDecisionHint(device, cloud, {}, {}), "Cloud reached higher progress.");
    EXPECT_EQ(Bridge::BuildDecisionHint(ahead, cloud, {}, {}), "This device reached higher progress.");
    EXPECT_EQ(Bridge::BuildDecisionHint(device, device, 20, 10), "Same progress. This device was saved later.");
    EXPECT_EQ(Bridge::BuildDecisionHint(device, device, {}, {}), "Progress looks similar. Pick the save you recognize.");
    const auto noWorld = info({{"save_gold", "1"}});
    EXPECT_EQ(Bridge::BuildDecisionHint(noWorld, noWorld, 5, 5), "Progress markers are incomplete. Use last saved time as fallback.");
    EXPECT_EQ(Bridge::BuildDecisionHint(info({{"settings_cloudsave_last_write_ticks", "5"}, {"save__keymap", ""}}), device, {}, {}),
              "Only the cloud has progress.") << "bookkeeping alone is no data";
    EXPECT_EQ(device.ProgressScore(), 1200004);

    EXPECT_EQ(Bridge::BuildSaveDetails(info({{"save_WorldNumber", "23"}})), "World 3 - Stage 3");
    EXPECT_EQ(Bridge::BuildSaveDetails(info({{"save_WorldNumber", "0"}})), "World 1 - Stage 1");
    EXPECT_EQ(Bridge::BuildSaveDetails(info({{"save_WorldNumber", "x"}, {"WorldNumber", "7"}})), "World 1 - Stage 7");
    EXPECT_EQ(Bridge::BuildSaveDetails(noWorld), "World unknown");
    EXPECT_EQ(Bridge::BuildSaveDetails(std::nullopt), "No save data");

    for (const char* stamp : {"0", "-5", "abc"})
        EXPECT_EQ(Bridge::BuildUpdatedText(Bridge::TryGetSnapshotTicks({{"settings_cloudsave_last_write_ticks", stamp}})),
                  "Last saved unknown")
            << stamp;
    EXPECT_FALSE(Bridge::TryGetRemoteCompleteTicks({{"settings_cloudsave_manifest_v2", R"({"updatedTicks":0})"}}));
    EXPECT_EQ(Bridge::TryGetRemoteCompleteTicks({{"settings_cloudsave_manifest_v2", R"({"updatedTicks":9})"}}), 9);

    // Yesterday 23:59 in the player's own time, seen on the first of a month.
    const auto now = engine::DateTime::FromParts(2026, 3, 1, 10, 0, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    engine::WallClock::SetSource([now] { return now; });
    const auto late = engine::DateTime::FromParts(2026, 2, 28, 23, 59, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    EXPECT_EQ(Bridge::BuildUpdatedText(late.Ticks()), "Last saved yesterday 23:59");
    EXPECT_EQ(Bridge::BuildSaveSummary("This device", 42, (now - engine::TimeSpan::FromTicks(engine::TimeSpan::TicksPerHour)).Ticks()),
              "This device: 42 keys, Last saved today 09:00");
    const auto older = engine::DateTime::FromParts(2026, 2, 20, 8, 5, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    EXPECT_EQ(Bridge::BuildUpdatedText(older.Ticks()), "Last saved 2026-02-20 08:05");
    engine::WallClock::ResetSource();
}

}  // namespace
