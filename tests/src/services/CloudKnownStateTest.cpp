// What the device knows the cloud holds: the locks its uploads guard with, the manifest its
// next upload counts on from, and the key map an upload of one slot must keep for the other.
#include "services/CloudKnownState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Hash.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using Snapshot = std::map<std::string, std::string>;
const std::string kManifest = "settings_cloudsave_manifest_v2";

class CloudKnownStateTest : public savetest::SaveTest {
protected:
    // gtest builds a new fixture for each test, so no lock, manifest or key map carries over from
    // one test to the next.
    CloudKnownState known_;
};

TEST_F(CloudKnownStateTest, ALoadTakesEveryLockTheManifestAndItsLockAndAWriteMovesThemOn) {
    const Snapshot cloud = {{"save_a", "1"}, {kManifest, R"({"revision":6,"deviceId":"d"})"}};
    // The list carries the locks, the snapshot beside it the values. The two nullopt answers below
    // differ in cause: save_b was loaded without a lock, save_new was never loaded.
    known_.TakeLoad({{"save_a", "1", "lock-a"}, {"save_b", "2", std::nullopt}, {kManifest, cloud.at(kManifest), "lock-m"}}, cloud);
    EXPECT_EQ(known_.LockOf("save_a"), "lock-a");
    EXPECT_EQ(known_.LockOf("save_b"), std::nullopt);
    EXPECT_EQ(known_.LockOf("save_new"), std::nullopt) << "a key believed new goes without a lock";
    ASSERT_TRUE(known_.Manifest());
    EXPECT_EQ(known_.Manifest()->schema, 2) << "a manifest without a schema reads as 2";
    EXPECT_EQ(known_.ManifestLock(), "lock-m");
    EXPECT_EQ(known_.NextRevision(), 7);

    // A write answered: its locks, then its manifest with the lock the answer gave it.
    known_.TakeSavedLocks({{"save_a", "lock-a2"}, {kManifest, "lock-m2"}});
    EXPECT_EQ(known_.LockOf("save_a"), "lock-a2");
    EXPECT_EQ(known_.ManifestLock(), "lock-m2");
    CloudSaveManifest written;
    written.revision = 7;
    // The manifest is handed over without a lock, so the lock-m2 taken just before has to survive
    // this call. Its revision 7 makes the next one 8, and the map is read from the save__keymap
    // text of what was written.
    known_.TakeFinishedWrite(written, {{"save_a", "3"}, {"save__keymap", "x y==save_1\n"}});
    EXPECT_EQ(known_.NextRevision(), 8);
    EXPECT_EQ(known_.ManifestLock(), "lock-m2");
    EXPECT_EQ(known_.Map().at("x y"), "save_1");
    known_.Forget("save_a");
    EXPECT_EQ(known_.LockOf("save_a"), std::nullopt);

    // An unreadable manifest counts from nothing; a wiped cloud knows nothing.
    known_.TakeLoad({{kManifest, "not json", "lock-m3"}}, {{kManifest, "not json"}});
    // Keeping the lock does not depend on reading the text: lock-m3 stays although there is no
    // manifest.
    EXPECT_FALSE(known_.Manifest());
    EXPECT_EQ(known_.NextRevision(), 1);
    EXPECT_EQ(known_.ManifestLock(), "lock-m3");
    known_.Clear();
    EXPECT_TRUE(known_.Locks().empty());
    EXPECT_FALSE(known_.ManifestLock());
}

TEST_F(CloudKnownStateTest, AnUploadOfOneSlotKeepsTheOtherSlotsMappedKeys) {
    const std::string eternal = "save_eternal_a b", normal = "save_c d";
    // No items are passed, so the key map comes from the snapshot alone: a line for each device
    // key, with its cloud key after the separator.
    known_.TakeLoad({}, {{"save__keymap", eternal + "==save_" + engine::Sha1Hex(eternal) + "\n" + normal + "==save_old\n"}});
    const auto merged = known_.MergedMap({{normal, "save_new"}}, SaveSlot::Normal);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged.at(eternal), "save_" + engine::Sha1Hex(eternal)) << "the other slot's mapping stays listed";
    EXPECT_EQ(merged.at(normal), "save_new") << "this slot's comes from the upload";
    EXPECT_TRUE(known_.HasOtherScopeMappings(SaveSlot::Normal));
    EXPECT_TRUE(known_.HasOtherScopeMappings(SaveSlot::Eternal)) << "the normal slot's mapping is another scope's";
    // A load replaces the map held before. If it only added to it, the eternal mapping would still
    // be found here.
    known_.TakeLoad({}, {{"save__keymap", normal + "==save_old\n"}});
    EXPECT_FALSE(known_.HasOtherScopeMappings(SaveSlot::Normal));
}

TEST_F(CloudKnownStateTest, TheKeyMapReadsExactlyTwoPartsAroundOneSeparator) {
    // Kept are a and "d e", the latter without a closing newline. Dropped are the blank line, b
    // with its three parts, save_3 with nothing before it, c with nothing after it, and the line
    // of spaces.
    const auto map = CloudKnownState::ParseKeyMap("a==save_1\n\nb==save_2==x\n==save_3\nc==\n  \nd e==save_4", false);
    EXPECT_EQ(map, (CloudKnownState::KeyMap{{"a", "save_1"}, {"d e", "save_4"}}));
    // With true the map is turned round, from cloud key to device key.
    EXPECT_EQ(CloudKnownState::ParseKeyMap("a==save_1\n", true), (CloudKnownState::KeyMap{{"save_1", "a"}}));
    EXPECT_TRUE(CloudKnownState::ParseKeyMap(Snapshot{{"save_a", "1"}}, false).empty());
}

}  // namespace
