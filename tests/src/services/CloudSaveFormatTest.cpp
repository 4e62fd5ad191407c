// Which save keys travel to the cloud in what form.
#include "services/CloudSaveFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

namespace Format = CloudSaveFormat;

// Collects the warnings logged during a test, so that tests can check their text and number. The
// tuning and known state start at their defaults and are handed to the format functions by each
// test.
class CloudSaveFormatTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The listener captures `this`, so it has to be removed before the fixture is destroyed.
        engine::Log::RemoveListener(listener_);
        SaveTest::TearDown();
    }
    int listener_ = 0;
    std::vector<std::string> warnings_;
    CloudPrefsBridgeTuning tuning_;
    CloudKnownState known_;
};

// Follows a key both ways: into the payload as itself or as "save_" plus the SHA-1 of its name,
// and back through the key map that travels along.
TEST_F(CloudSaveFormatTest, KeysTravelAsThemselvesOrHashedWithTheKeyMap) {
    int dropped = -1;
    // The '.' in "lb.initialScore" fails the key filter, so it travels hashed and gets a line in
    // the map. "save_gold" passes and needs none. The local key is left out without counting as
    // dropped.
    Format::Payload payload = Format::BuildFilteredPayloadFromSnapshot(tuning_, known_, 
        {{"lb.initialScore", "7"}, {"save_gold", "12"}, {"cloud_save_enabled", "1"}}, dropped);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(payload.at("save_bac11b5d3779ffeb2159248ba3e8c1bbbdd4b3c5"), "7");
    EXPECT_EQ(payload.at("save_gold"), "12");
    EXPECT_EQ(payload.at("save__keymap"), "lb.initialScore==save_bac11b5d3779ffeb2159248ba3e8c1bbbdd4b3c5\n");
    EXPECT_FALSE(payload.count("cloud_save_enabled")) << "local metadata never travels";

    // 255 filter characters with an allowed prefix travel as themselves; 256 are hashed.
    const std::string k255 = "save_" + std::string(250, 'k');
    // "save_" and 250 letters make 255 characters, the longest name that passes; one more makes
    // 256.
    const std::string k256 = k255 + "k";
    std::string cloudKey;
    bool mapped = true;
    ASSERT_TRUE(Format::TryGetCloudStorageKey(tuning_, k255, cloudKey, mapped));
    EXPECT_EQ(cloudKey, k255);
    EXPECT_FALSE(mapped);
    ASSERT_TRUE(Format::TryGetCloudStorageKey(tuning_, k256, cloudKey, mapped));
    EXPECT_EQ(cloudKey, "save_" + Format::Sha1Hex(k256));
    EXPECT_TRUE(mapped);

    // Read back: the save keys return, the hashed keys and the map leave; a key holding "==" stays hashed.
    payload = Format::BuildFilteredPayloadFromSnapshot(tuning_, known_, {{"save_a b", "1"}, {"save_x==y", "2"}}, dropped);
    // The map separates a key from its hash with "==", so a key that itself holds "==" can't be
    // split back and is returned under its hashed name.
    Format::Snapshot back = Format::ReadBackMappedKeys(Format::Snapshot(payload.begin(), payload.end()));
    EXPECT_EQ(back.at("save_a b"), "1");
    EXPECT_FALSE(back.count("save__keymap"));
    EXPECT_FALSE(back.count("save_" + Format::Sha1Hex("save_a b")));
    EXPECT_EQ(back.at("save_" + Format::Sha1Hex("save_x==y")), "2");

    // Hash mapping off: a key that fails the filter is dropped, and reported once.
    tuning_.enableHashMapping = false;
    // Both keys contain a space, so without hashing both are dropped, and no key map is written
    // for them.
    payload = Format::BuildFilteredPayloadFromSnapshot(tuning_, known_, {{"save_bad key", "1"}, {"other key", "2"}}, dropped);
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(payload.empty());
    Format::BuildFilteredPayloadFromSnapshot(tuning_, known_, {{"save_bad key", "1"}}, dropped);
    int reports = 0;
    // Adds 1 for each matching warning. Two builds met this key, but only the first reported it.
    for (const auto& w : warnings_) reports += w.find("'save_bad key' skipped (invalid chars/length)") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// The write time and the key map are bookkeeping, so neither enters the hash nor the key count.
// Two saves that differ only there count as the same content.
TEST_F(CloudSaveFormatTest, TheContentHashAndManifestCountOnlyUserItems) {
    const Format::Payload payload = {{"a", "1"}, {"b", "2"}, {"settings_cloudsave_last_write_ticks", "638000000000000000"},
                                     {"save__keymap", "x==save_y\n"}};
    EXPECT_EQ(Format::BuildPayloadContentHash(payload), "5c913f3105032302017e444852688ef5b95c4a0f");
    EXPECT_EQ(Format::BuildPayloadContentHash({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // The hash must not depend on which container holds the items, since both forms are compared
    // with each other.
    EXPECT_EQ(Format::BuildSnapshotContentHash(Format::Snapshot(payload.begin(), payload.end())),
              Format::BuildPayloadContentHash(payload));
    EXPECT_EQ(Format::CountUserPayloadKeys(payload), 2);

    CloudSaveManifest m = Format::BuildCloudSaveManifest(known_, payload, 638000000000000000);
    const std::string device = Format::GetOrCreateCloudSaveDeviceId();
    EXPECT_EQ(device.size(), 32u);
    EXPECT_EQ(Format::GetOrCreateCloudSaveDeviceId(), device) << "made once";
    // Compared as text, so the order of the fields is pinned along with their values. The revision
    // is 1 because the known state holds no earlier manifest, and the key count covers just "a"
    // and "b".
    EXPECT_EQ(m.ToJson(), R"({"schema":2,"revision":1,"deviceId":")" + device +
                              R"(","playerId":"","updatedTicks":638000000000000000,"keyCount":2,"contentHash":"5c913f3105032302017e444852688ef5b95c4a0f"})");
}

// A batch ends at whichever limit comes first, items or estimated bytes. An item too big to be
// written is removed beforehand.
TEST_F(CloudSaveFormatTest, BatchesAndTheOversizeCut) {
    Format::Payload small, large;
    for (int i = 0; i < 45; ++i) small[fmt::format("save_{:02}", i)] = "v";
    // 2 x (9 + 49991) = 100000 estimated bytes each.
    for (int i = 0; i < 7; ++i) large[fmt::format("save_b{:03}", i)] = std::string(49991, 'x');
    auto sizes = [](const std::vector<Format::Payload>& batches) {
        std::vector<size_t> out;
        for (const auto& b : batches) out.push_back(b.size());
        return out;
    };
    // These tiny items meet only the count limit: 45 items at 20 a batch give 20, 20 and 5.
    EXPECT_EQ(sizes(Format::ChunkPayload(small, 20, 300000)), (std::vector<size_t>{20, 20, 5}));
    EXPECT_EQ(Format::ApproxBytes(large.begin()->first, large.begin()->second), 100000);
    // Three items make exactly 300000, which still fits; a fourth would pass the limit, so seven
    // items split into 3, 3 and 1.
    EXPECT_EQ(sizes(Format::ChunkPayload(large, 20, 300000)), (std::vector<size_t>{3, 3, 1}));
    // One unit for each character, doubled, gives 4; their UTF-8 form would take 5 bytes.
    EXPECT_EQ(Format::ApproxBytes("é", "€"), 4) << "UTF-16 units, not bytes";

    // 2 x (6 + 124994) = 250000 is written; one character more is dropped with both warnings.
    Format::Payload payload = {{"save_a", std::string(124994, 'x')}, {"save_b", std::string(124995, 'x')}, {"save_c", "1"}};
    // Works on the payload in place and returns how many items it removed. For "save_b" the
    // estimate is 2 x (6 + 124995) = 250002, just over the limit.
    EXPECT_EQ(Format::DropOversizeItems(payload), 1);
    EXPECT_TRUE(payload.count("save_a"));
    EXPECT_FALSE(payload.count("save_b"));
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_EQ(warnings_[0], "[cloudsave] Dropping oversize item 'save_b' (~250002 bytes)");
    EXPECT_EQ(warnings_[1], "[cloudsave] Dropped 1 oversize items. Consider bundling into JSON blobs.");
    EXPECT_EQ(Format::BuildCloudSaveManifest(known_, payload, 1).keyCount, 2);
    EXPECT_EQ(Format::DescribeCloudSaveBatchKeys(payload), "save_a, save_c");
    EXPECT_EQ(Format::DescribeCloudSaveBatchKeys({}), "<empty>");

    // A write list keeps its order (the manifest last) and is cut the same way.
    Format::WriteList items;
    // Each item is estimated at 2 x (6 + 49994) = 100000, so two fill a batch of 200000. The third
    // goes into the next batch together with the small manifest.
    for (const char* key : {"save_z", "save_a", "save_m"}) items.emplace_back(key, std::string(49994, 'x'));
    items.emplace_back("settings_cloudsave_manifest_v2", "{}");
    const auto lists = Format::ChunkWriteList(items, 20, 200000);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0].first, "save_z");
    EXPECT_EQ(lists[1].back().first, "settings_cloudsave_manifest_v2");
    // An item limit of 0 is treated as 1, so the four items give four batches.
    EXPECT_EQ(Format::ChunkWriteList(items, 0, 300000).size(), 4u) << "at least one item a batch";
}

// Goes through the ways a key can qualify or fail. Being on a list is not enough: the name must
// also pass the key filter, and local metadata is refused even with an allowed prefix.
TEST_F(CloudSaveFormatTest, TellsWhichKeysTheCloudManages) {
    struct Case {
        const char* key;
        bool managed;
    };
    const Case cases[] = {
        {"save_WorldNumber", true},
        {"stats_eternal_x", true},
        {"key_anything", true},
        {"SoulShards", true},               // global
        {"petBondingStones", true},         // always synced
        {"currentBowLevel", true},          // critical progress
        {"petSlotStates_v2_1", true},       // critical by prefix (and global)
        {"ew_reward_mon", true},
        {"cloud_save_enabled", false},      // local metadata
        {"save_cloud_save_enabled", false},
        {"settings_cloudsave_manifest_v2", false},
        {"WorldNumber", false},             // no allowed prefix
        {"lb.initialScore", false},         // global, but '.' fails the key filter
        {"save_Größe", false},              // the cloud takes ASCII only
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::ShouldSyncKey(tuning_, c.key), c.managed) << c.key;
    // 256 characters, one too many for the filter. The allowed prefix doesn't help here, although
    // the same length can still travel under a hash.
    EXPECT_FALSE(Format::ShouldSyncKey(tuning_, "save_" + std::string(251, 'x')));
}

}  // namespace
