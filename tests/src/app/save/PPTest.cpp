/*
 * Checks the layer below the adapter, which takes full stored names such as save_Gold and keeps
 * the values of one slot as text. Around the values it holds a cache, a dirty flag, an index of
 * the slot's keys and a list of deletes still to be passed to the cloud; both lists are stored
 * under names that end in the slot. Reads and writes can be frozen separately, and frozen writes
 * are staged until the last release. All of this is static state, which SetSlot starts afresh.
 */
#include "app/save/PP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "services/CloudPrefsBridgeBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PPTest : public savetest::SaveTest {};

TEST_F(PPTest, WritingTheSameTextTwiceReachesTheStoreOnce) {
    PP::SetInt("save_Gold", 5);
    EXPECT_EQ(Store().GetString("save_Gold"), "5");
    EXPECT_TRUE(PP::IsDirty());

    PP::ClearDirty();
    // A different text under the same key shows whether the second write gets through. The cache
    // still holds 5, so writing 5 is skipped, and neither the dirty flag nor the store changes.
    Store().SetString("save_Gold", "changed behind the cache");
    PP::SetInt("save_Gold", 5);
    EXPECT_FALSE(PP::IsDirty());
    EXPECT_EQ(Store().GetString("save_Gold"), "changed behind the cache");
}

TEST_F(PPTest, StoredTextsParseInvariantlyOrReadAsTheDefault) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // Spaces around a number are ignored. A text that is a float but no int gives GetInt its
    // default: 4.2 is not cut to 4, and 1e3 is not read as 1000.
    const Case cases[] = {
        {" 42 ", 42, 42.0f}, {"-7", -7, -7.0f}, {"4.2", -1, 4.2f}, {"1e3", -1, 1000.0f}, {"abc", -1, -1.0f}, {"", -1, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the slot anew drops what the previous case left in the cache; otherwise the old
        // number would answer instead of the text planted next.
        PP::SetSlot(SaveSlot::Normal);
        Store().SetString("save_Value", c.text);
        EXPECT_EQ(PP::GetInt("save_Value", -1), c.asInt);
        EXPECT_FLOAT_EQ(PP::GetFloat("save_Value", -1.0f), c.asFloat);
    }
}

TEST_F(PPTest, AnUnparsableTextStaysOutOfTheCacheAndTheIndex) {
    Store().SetString("save_Value", "letters");
    EXPECT_EQ(PP::GetInt("save_Value", 3), 3);
    PP::Save();
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), IsEmpty());

    // The failed read left nothing in the cache, so the corrected text is seen at once, and with
    // this successful read the key enters the index.
    Store().SetString("save_Value", "9");
    EXPECT_EQ(PP::GetInt("save_Value", 3), 9);
    PP::Save();
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_Value"));
}

TEST_F(PPTest, TypedValuesRoundTripAsText) {
    PP::SetFloat("save_F", 0.1f);
    // This is 2^53 + 1, which a double cannot hold. A detour through floating point would give
    // back a number ending in 992.
    PP::SetLong("save_L", 9007199254740993LL);
    PP::SetBool("save_B", true);
    EXPECT_EQ(Store().GetString("save_F"), "0.1");
    EXPECT_EQ(PP::GetFloat("save_F"), 0.1f);
    EXPECT_EQ(PP::GetLong("save_L"), 9007199254740993LL);
    EXPECT_EQ(Store().GetString("save_B"), "1");
    EXPECT_TRUE(PP::GetBool("save_B"));
    EXPECT_EQ(PP::GetLong("save_Missing", -5), -5);
}

TEST_F(PPTest, FrozenWritesAreStagedAndLandAtTheLastUnfreeze) {
    PP::SetInt("save_A", 1);
    PP::SetInt("save_B", 1);
    PP::Save();
    PP::ClearDirty();

    // Write freezes are counted: two calls need two releases, and the staging is applied at the
    // second.
    PP::FreezeWrites(true);
    PP::FreezeWrites(true);
    PP::SetInt("save_A", 2);
    PP::DeleteKey("save_B");
    PP::SetInt("save_New", 3);
    // Reads stay live: they do not see the staging.
    EXPECT_EQ(PP::GetInt("save_A"), 1);
    EXPECT_TRUE(PP::HasKey("save_B"));
    EXPECT_FALSE(PP::HasKey("save_New"));

    // With reads frozen too, the staging answers first.
    PP::FreezeReads(true);
    EXPECT_EQ(PP::GetInt("save_A"), 2);
    EXPECT_FALSE(PP::HasKey("save_B"));
    EXPECT_EQ(PP::GetInt("save_B", -1), -1);
    EXPECT_EQ(PP::GetInt("save_New"), 3);
    PP::FreezeReads(false);

    PP::FreezeWrites(false);  // inner: nothing applied yet
    EXPECT_EQ(Store().GetString("save_A"), "1");
    // The flag stays down because staged changes have not reached the store.
    EXPECT_FALSE(PP::IsDirty());

    PP::FreezeWrites(false);
    EXPECT_EQ(Store().GetString("save_A"), "2");
    EXPECT_FALSE(Store().HasKey("save_B"));
    EXPECT_EQ(Store().GetString("save_New"), "3");
    EXPECT_TRUE(PP::IsDirty());
    EXPECT_FALSE(Store().HasPendingChanges()) << "the last unfreeze saves";
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A", "save_New"));
    EXPECT_THAT(StoredList("__PP_DELETED__.normal"), ElementsAre("save_B"));
}

TEST_F(PPTest, TheLaterOfAStagedWriteAndDeleteWins) {
    PP::SetString("save_K", "old");
    PP::FreezeWrites(true);
    PP::SetString("save_K", "staged");
    PP::DeleteKey("save_K");
    PP::DeleteKey("save_J");
    PP::SetString("save_J", "written");
    PP::FreezeWrites(false);
    // The order of the calls decides, not their kind: save_K was written and then deleted, save_J
    // deleted and then written. The later write also cancels the pending delete of save_J, which
    // leaves save_K alone on the list.
    EXPECT_FALSE(Store().HasKey("save_K"));
    EXPECT_EQ(Store().GetString("save_J"), "written");
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ElementsAre("save_K"));
}

TEST_F(PPTest, TheFrozenViewIsTheContentAtTheFirstReadFreeze) {
    PP::SetInt("save_A", 1);
    PP::FreezeReads(true);
    PP::SetInt("save_A", 2);  // writes are live
    EXPECT_EQ(Store().GetString("save_A"), "2");
    // The write has reached the store, but reads answer from the content held since the freeze
    // until it is lifted.
    EXPECT_EQ(PP::GetInt("save_A"), 1);
    PP::FreezeReads(false);
    EXPECT_EQ(PP::GetInt("save_A"), 2);
}

TEST_F(PPTest, SwitchingSlotDropsTheStagingAndEndsBothFreezes) {
    PP::FreezeReads(true);
    PP::FreezeWrites(true);
    PP::SetInt("save_Lost", 1);
    // The normal slot is already the current one; setting it again is enough to discard the
    // staging.
    PP::SetSlot(SaveSlot::Normal);
    EXPECT_FALSE(PP::IsReadFrozen());
    EXPECT_FALSE(PP::IsWriteFrozen());
    EXPECT_FALSE(PP::HasKey("save_Lost"));
    EXPECT_FALSE(Store().HasKey("save_Lost"));
}

TEST_F(PPTest, KeysOwnedByAnotherSlotAreDroppedFromAStoredIndex) {
    // Of the four entries, save_eternal_B belongs to the other slot and the blank one is no key,
    // which leaves two. Neither of these has a value in the store, so loading the list judges the
    // names and does not look for values.
    Store().SetString("__PP_INDEX__.normal", "save_A\nsave_eternal_B\n  \nstats_C ");
    EXPECT_EQ(PP::GetInt("save_A"), 0);  // loads the lists
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A", "stats_C"));
    EXPECT_TRUE(Store().HasPendingChanges()) << "a read commits nothing; the repaired list goes with the next save";
}

TEST_F(PPTest, SlotOwnershipFollowsTheFirstPrefix) {
    struct Case {
        const char* key;
        bool normal, eternal;
    };
    // A key that starts with save_eternal_ also starts with save_, so the longer prefix has to
    // decide first. A key without a known prefix falls to the normal slot, unless it is global and
    // so belongs to neither.
    const Case cases[] = {
        {"save_WorldNumber", true, false},
        {"save_eternal_WorldNumber", false, true},
        {"stats_eternal_x", false, true},
        {"eternal_x", true, false},           // no prefix: normal
        {"Save_eternal_x", true, false},      // prefixes are case-sensitive
        {"SoulShards", false, false},         // global
        {"petAnything", false, false},        // global prefix
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PP::IsKeyOwnedBySlot(c.key, SaveSlot::Normal), c.normal);
        EXPECT_EQ(PP::IsKeyOwnedBySlot(c.key, SaveSlot::Eternal), c.eternal);
    }
}

TEST_F(PPTest, DeletingAKeyThatNeverExistedIsStillRecordedForTheCloud) {
    PP::ClearDirty();
    PP::DeleteKey("save_Never");
    PP::DeleteKey("save_eternal_Foreign");  // the other slot's: not recorded
    PP::DeleteKey("SoulShards");            // global: recorded
    EXPECT_TRUE(PP::IsDirty());
    // An unknown key may still exist in the cloud, so its delete is listed even though there was
    // nothing to remove here.
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ElementsAre("SoulShards", "save_Never"));
    PP::SetInt("save_Never", 1);
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ElementsAre("SoulShards")) << "a write cancels the pending delete";
}

// A save of unchanged lists reuses their last texts: every change must still reach the
// stored lists, and so must a stored list rewritten behind the index's back.
TEST_F(PPTest, TheStoredListsFollowEveryChangeBetweenSaves) {
    PP::SetInt("save_A", 1);
    PP::SetInt("save_B", 2);
    PP::Save();
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A", "save_B"));

    // The lists are written by this call itself, with no Save after it.
    PP::TrackExternalDeleteForCloud("save_C");
    EXPECT_THAT(StoredList("__PP_DELETED__.normal"), ElementsAre("save_C"));
    Store().SetString("__PP_INDEX__.normal", "save_Tampered");
    // The key is already listed, yet the call has to put the index right. Comparing with the last
    // text written would not be enough, since the stored text has changed in the meantime.
    PP::TrackExternalDeleteForCloud("save_C");  // nothing new to list
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A", "save_B"));

    PP::DeleteKey("save_A");
    PP::Save();
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_B"));
    EXPECT_THAT(StoredList("__PP_DELETED__.normal"), ElementsAre("save_A", "save_C"));

    PP::SetInt("save_A", 3);  // a write takes back its pending delete
    PP::Save();
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A", "save_B"));
    EXPECT_THAT(StoredList("__PP_DELETED__.normal"), ElementsAre("save_C"));
}

TEST_F(PPTest, DeleteAllRemovesOnlyTheIndexedKeysOfTheSlot) {
    PP::SetInt("save_A", 1);
    PP::SetInt("stats_B", 2);
    Store().SetInt("SoulShards", 50);
    Store().SetString("save_eternal_A", "9");
    // DeleteAll goes by the index, so an entry planted in the store outlives it even with the
    // right prefix.
    Store().SetString("save_Unindexed", "7");

    PP::DeleteAll();
    EXPECT_FALSE(Store().HasKey("save_A"));
    EXPECT_FALSE(Store().HasKey("stats_B"));
    EXPECT_EQ(Store().GetInt("SoulShards"), 50);
    EXPECT_EQ(Store().GetString("save_eternal_A"), "9");
    EXPECT_EQ(Store().GetString("save_Unindexed"), "7");
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ElementsAre("save_A", "stats_B"));
    // The default "absent" tells a stored empty text from a missing key.
    EXPECT_EQ(Store().GetString("__PP_INDEX__.normal", "absent"), "") << "an empty index is still written";
}

TEST_F(PPTest, AKeyRemovedBehindTheCachesBackLeavesTheIndexAtTheNextSnapshot) {
    PP::SetString("save_A", "a");
    PP::SetString("save_B", "b");
    PP::Save();
    Restart();  // a fresh cache that knows the keys only from the stored index
    // The index still lists save_B while its value is gone, and the new cache has no copy to fall
    // back on.
    Store().DeleteKey("save_B");
    PP::ClearDirty();

    EXPECT_EQ(PP::ToSnapshot(), (PP::Snapshot{{"save_A", "a"}}));
    // The snapshot finds no value for the listed key, takes it off the index and records it as
    // deleted, which also raises the flag cleared just before.
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ElementsAre("save_B"));
    EXPECT_TRUE(PP::IsDirty());
}

TEST_F(PPTest, ApplyingAnEmptySnapshotDropsOnlyCloudManagedKeys) {
    CloudPrefsBridge::FillShellHooks();  // the save layer asks the bridge, as the boot wires it
    engine::GameObject::Create("CloudPrefsBridge")->AddComponent<CloudPrefsBridgeBody>();
    PP::SetString("save_Managed", "1");
    PP::SetString("odd.key", "2");  // owned by the normal slot, but no cloud key can carry it
    PP::DeleteKey("save_Gone");

    // No keys in the snapshot means that managed local keys go. The pending delete of save_Gone is
    // cleared as well, and the result does not count as a local change.
    PP::ApplySnapshot({});
    EXPECT_FALSE(Store().HasKey("save_Managed"));
    EXPECT_EQ(Store().GetString("odd.key"), "2");
    EXPECT_THAT(PP::GetPendingDeletedKeys(), IsEmpty());
    EXPECT_FALSE(PP::IsDirty());
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("odd.key"));
}

TEST_F(PPTest, ApplyingASnapshotKeepsOnlyThisSlotsKeys) {
    PP::SetString("save_Local", "mine");
    // Of the three entries just save_Gold belongs to the normal slot; the eternal key and the
    // global one are passed over, not stored.
    PP::ApplySnapshot({{"save_Gold", "10"}, {"save_eternal_Gold", "99"}, {"SoulShards", "5"}});
    EXPECT_EQ(PP::GetInt("save_Gold"), 10);
    EXPECT_FALSE(Store().HasKey("save_eternal_Gold"));
    EXPECT_FALSE(Store().HasKey("SoulShards"));
    EXPECT_EQ(Store().GetString("save_Local"), "mine") << "without a cloud bridge no local key is removed";
    EXPECT_EQ(PP::ToSnapshot(), (PP::Snapshot{{"save_Gold", "10"}, {"save_Local", "mine"}}));
}

TEST_F(PPTest, ClearingTheOtherSlotsPendingDeletesEditsOnlyItsStoredList) {
    Store().SetString("__PP_DELETED__.eternal", "save_eternal_A\nsave_eternal_B");
    // The normal slot is current, so the other list is edited as stored text. save_eternal_X is
    // not on it and is ignored.
    PP::ClearPendingDeletedKeysForSlot(SaveSlot::Eternal, {"save_eternal_A", "save_eternal_X"});
    EXPECT_EQ(Store().GetString("__PP_DELETED__.eternal"), "save_eternal_B");
    PP::ClearPendingDeletedKeysForSlot(SaveSlot::Eternal, {"save_eternal_B"});
    // Once its last entry is cleared the stored list is removed, and the change is committed
    // without a separate save.
    EXPECT_FALSE(Store().HasKey("__PP_DELETED__.eternal"));
    EXPECT_FALSE(Store().HasPendingChanges());
}

TEST_F(PPTest, EachSlotKeepsItsOwnLists) {
    PP::SetInt("save_A", 1);
    PP::Save();
    // Saved first, so that the normal slot's index is in the store before the lists of the eternal
    // slot take its place in memory.
    PP::SetSlot(SaveSlot::Eternal);
    PP::SetInt("save_eternal_A", 2);
    PP::DeleteKey("save_eternal_Old");
    PP::Save();
    EXPECT_EQ(PP::IndexKey(), "__PP_INDEX__.eternal");
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_A"));
    EXPECT_THAT(StoredList("__PP_INDEX__.eternal"), ElementsAre("save_eternal_A"));
    EXPECT_THAT(StoredList("__PP_DELETED__.eternal"), ElementsAre("save_eternal_Old"));
    // Nothing was deleted in the normal slot, so it has no list, and the eternal slot's delete has
    // not ended up there.
    EXPECT_FALSE(Store().HasKey("__PP_DELETED__.normal"));
}

}  // namespace
