/*
 * Checks the layer that turns plain key names into stored ones: a separate set for each save slot
 * and one global set shared by both. The tests write through the adapter and look into the store,
 * or plant entries in the store and read through the adapter, so the value, the stored name and
 * the stored type are all pinned down. Slot keys are kept as text under the slot's prefix, global
 * keys under their own name with their native type. The current slot, the write suppression and
 * the freezes are static state, so the order of calls within a test matters.
 */
#include "app/save/PPAdapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/save/PP.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Hash.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;
using ::testing::ElementsAre;

class PPAdapterTest : public savetest::SaveTest {
protected:
    static void InSlot(SaveSlot slot) { SaveSlotManager::UseSlot(slot, false); }
};

TEST_F(PPAdapterTest, NormalisesSlotKeys) {
    struct Case {
        std::string key;
        const char* normal;
        const char* eternal;
    };
    // The normal slot adds save_ unless the key already has a known prefix, so stats_x stays as it
    // is. The eternal slot puts eternal_ behind the prefix, which turns stats_x into
    // stats_eternal_x. An empty key becomes the word empty rather than a bare prefix.
    const Case cases[] = {
        {"WorldNumber", "save_WorldNumber", "save_eternal_WorldNumber"},
        {"stats_x", "stats_x", "stats_eternal_x"},
        {"lb.standardBestCompletedLinear", "save_lb_standardBestCompletedLinear",
         "save_eternal_lb_standardBestCompletedLinear"},
        {"", "save_empty", "save_eternal_empty"},
        {"a b/c:d", "save_a_b_c_d", "save_eternal_a_b_c_d"},
        {"bow-7", "save_bow-7", "save_eternal_bow-7"},
        {"Save_x", "save_Save_x", "save_eternal_Save_x"},  // prefixes are case-sensitive
        // Unicode letters and digits stay; other characters, and bytes that are not
        // UTF-8, become one '_' each.
        {"Größe", "save_Größe", "save_eternal_Größe"},
        {"x\u20ACy\u0663", "save_x_y\u0663", "save_eternal_x_y\u0663"},
        {"a\xff\xfe" "b", "save_a__b", "save_eternal_a__b"},
        {"x\xE2\x82", "save_x__", "save_eternal_x__"},  // a cut-off sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // NormalizeKey takes no slot but works for the current one, so the slot has to be set
        // before each call.
        InSlot(SaveSlot::Normal);
        EXPECT_EQ(PPAdapter::NormalizeKey(c.key), c.normal);
        InSlot(SaveSlot::Eternal);
        EXPECT_EQ(PPAdapter::NormalizeKey(c.key), c.eternal);
    }
}

TEST_F(PPAdapterTest, OverlongNamesAreHashedPerSlotCountingUtf8Bytes) {
    const std::string longKey(300, 'k');
    InSlot(SaveSlot::Normal);
    // The slot's name goes into the hashed text as well as into the prefix, so one long name gives
    // a different digest in each slot.
    EXPECT_EQ(PPAdapter::NormalizeKey(longKey), "save_hash_" + engine::Sha1Hex("Normal:" + longKey));
    InSlot(SaveSlot::Eternal);
    EXPECT_EQ(PPAdapter::NormalizeKey(longKey), "save_eternal_hash_" + engine::Sha1Hex("Eternal:" + longKey));

    InSlot(SaveSlot::Normal);
    // The prefix save_ takes 5 bytes: 250 letters make 255, which is kept, and 251 make 256, which
    // is hashed.
    EXPECT_EQ(PPAdapter::NormalizeKey(std::string(250, 'a')).size(), 255u) << "exactly at the limit: kept";
    EXPECT_EQ(PPAdapter::NormalizeKey(std::string(251, 'a')).rfind("save_hash_", 0), 0u);
    std::string umlauts;
    // Counted in characters the name would be 126 + 5 = 131 and fit; in bytes it is 252 + 5 = 257
    // and does not.
    for (int i = 0; i < 126; ++i) umlauts += "ä";  // 126 characters, 252 bytes
    EXPECT_EQ(PPAdapter::NormalizeKey(umlauts).rfind("save_hash_", 0), 0u);

    // A hashed key still belongs to its slot and works like any other.
    PPAdapter::SetInt(longKey, 3);
    EXPECT_EQ(PPAdapter::GetInt(longKey), 3);
    EXPECT_TRUE(PP::IsKeyOwnedBySlot(PPAdapter::NormalizeKey(longKey), SaveSlot::Normal));
}

TEST_F(PPAdapterTest, TellsGlobalKeys) {
    struct Case {
        const char* key;
        bool global;
    };
    // Names listed whole match in their exact case, so soulshards is a slot key, whereas family
    // prefixes ignore case. A prefix has to be there in full: pe is one letter short of pet. The
    // test is made on the plain name, so save_SoulShards is not global.
    const Case cases[] = {
        {"SoulShards", true},       {"lb.initialScore", true},     {"Volume2", true},
        {"PetAdReward", true},      {"petSlotStates_v2_3", true},  {"PETX", true},
        {"milestone_first", true},  {"ew.reward.mon", true},       {"StoreReviewPrompt_X", true},
        {"soulshards", false},      {"pe", false},                 {"WorldNumber", false},
        {"save_SoulShards", false}, {"", false},
        // Family prefixes match in any case, the first letter too.
        {"mILESTONE_x", true},      {"EW.REWARD.a", true},         {"Mil", false},
        {"ew_score", false},        {"Wave", false},
        // The orb families: names no table lists one by one stay shared too.
        {"LegendaryOrbSaveData_Preview", true}, {"legendaryorbX", true}, {"Orbs_Loadout_3", true},
        {"ORBS_x", true},           {"Orbs", false},               {"LegendaryOr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PPAdapter::IsGlobalKey(c.key), c.global) << c.key;
}

// Each shared family makes every key that starts with it global, whatever the letter case of
// key and prefix; one letter short of the prefix is a slot key.
TEST_F(PPAdapterTest, EverySharedFamilyHoldsInBothLetterCases) {
    const char* const families[] = {"pet",       "LegendaryCodex", "LegendaryOrb", "Orbs_",     "MilestoneManager",
                                    "Milestone", "ew.reward.",     "ew_reward_",   "ew_score_", "StoreReviewPrompt_"};
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const std::string family : families) {
        // The family name alone, with nothing behind it, counts as a member too.
        for (const std::string& key : {family + "x", upper(family) + "x", lower(family) + "Y", family}) {
            EXPECT_TRUE(PPAdapter::IsGlobalKey(key)) << key;
        }
        const std::string shorter = family.substr(0, family.size() - 1);
        // Without its last letter a prefix should no longer match, unless a shorter family still
        // covers it. Comparing case here is enough, since the shortened text keeps the spelling
        // used in the table.
        const bool inAnother = std::any_of(std::begin(families), std::end(families), [&](std::string_view f) {
            return f != family && shorter.starts_with(f);  // "MilestoneManage" is still a "Milestone" key
        });
        EXPECT_EQ(PPAdapter::IsGlobalKey(shorter), inAnother) << shorter;
    }
    // The markers no table lists one by one are shared too, and keep one value for both slots.
    PPAdapter::SetString("EW_SCORE_pending_window", "20261229-TUE");
    // Read from the other slot: a slot key would be missing here, while a global one keeps both
    // its value and its plain name.
    InSlot(SaveSlot::Eternal);
    EXPECT_EQ(PPAdapter::GetString("EW_SCORE_pending_window"), "20261229-TUE");
    EXPECT_EQ(Store().GetString("EW_SCORE_pending_window"), "20261229-TUE");
}

TEST_F(PPAdapterTest, SlotKeysAreTextsThatTheOtherSlotNeverSees) {
    PPAdapter::SetInt("WorldNumber", 5);
    EXPECT_EQ(Store().TypeOf("save_WorldNumber"), engine::PrefType::String);
    EXPECT_EQ(Store().GetString("save_WorldNumber"), "5");

    InSlot(SaveSlot::Eternal);
    // The default comes back rather than the 5, because the lookup now goes to
    // save_eternal_WorldNumber, which does not exist yet.
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber", 1), 1);
    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber"));
    PPAdapter::SetInt("WorldNumber", 9);
    EXPECT_EQ(Store().GetString("save_eternal_WorldNumber"), "9");

    InSlot(SaveSlot::Normal);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 5);
}

TEST_F(PPAdapterTest, GlobalKeysKeepTheirNameAndNativeType) {
    PPAdapter::SetInt("SoulShards", 12);
    PPAdapter::SetFloat("ShotVolume", 0.25f);
    PPAdapter::SetString("lb.initialScore", "100");
    EXPECT_EQ(Store().TypeOf("SoulShards"), engine::PrefType::Int);
    EXPECT_EQ(Store().TypeOf("ShotVolume"), engine::PrefType::Float);
    EXPECT_EQ(Store().GetString("lb.initialScore"), "100");

    InSlot(SaveSlot::Eternal);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards"), 12);
    EXPECT_EQ(PPAdapter::GetFloat("ShotVolume"), 0.25f);
    // The list is expected in byte order, so the capitals come before lb.initialScore.
    EXPECT_THAT(StoredList("__PP_GLOBAL_INDEX__"), ElementsAre("ShotVolume", "SoulShards", "lb.initialScore"));
}

TEST_F(PPAdapterTest, GlobalNumbersReadFromTextOrNativeEntries) {
    // Planted as text with spaces around it, where the adapter itself would store a native int;
    // the read has to cope with both forms.
    Store().SetString("SoulShards", " 12 ");
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", -1), 12);
    PPAdapter::SetInt("SoulShards", 12);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", -1), 12);
    Store().SetString("SoulShards", "twelve");
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", -1), -1);
    Store().SetFloat("SoulShards", 3.0f);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", -1), -1) << "a float entry is no int";
    Store().SetInt("SoulShards", -2147456217);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", -1), -2147456217) << "every int value reads back";

    Store().SetString("Volume2", "0.5");
    EXPECT_EQ(PPAdapter::GetFloat("Volume2", -1.0f), 0.5f);
    Store().SetFloat("Volume2", std::nanf(""));
    EXPECT_EQ(PPAdapter::GetFloat("Volume2", -1.0f), -1.0f) << "a stored NaN is no value";
    Store().SetString("playerName", "Ada");
    EXPECT_EQ(PPAdapter::GetString("playerName"), "Ada");
    // GetString does not turn a native number into text, so the caller gets its default and not
    // "4".
    Store().SetInt("playerName", 4);
    EXPECT_EQ(PPAdapter::GetString("playerName", "none"), "none");
}

// A saved number that does not read back takes the reader's default and says so, naming the
// key: slot and global keys, ints and floats, text and native entries alike, once per text.
TEST_F(PPAdapterTest, UnreadableSavedNumbersLoadTheDefaultWithAWarningNamingTheKey) {
    struct Case {
        const char* key;
        const char* text;
        bool asFloat;
        const char* warning;
    };
    // A number that does not fit is refused, not clamped or cut: 1.5 is not read as 1, 99999999999
    // lies above the int limit of 2147483647, and 1e999 is beyond the range of a float. Infinity
    // and NaN are refused even though they are valid spellings of floats.
    const Case cases[] = {
        {"SoulShards", "NaN", false, "[save] SoulShards: saved value \"NaN\" is not a readable number; loaded as 0"},
        {"SoulShards", "inf", false, "[save] SoulShards: saved value \"inf\""},
        {"SoulShards", "abc", false, "[save] SoulShards: saved value \"abc\""},
        {"EssenceCount", "NaN", false, "[save] save_EssenceCount: saved value \"NaN\" is not a readable number; loaded as 0"},
        {"EssenceCount", "1.5", false, "[save] save_EssenceCount: saved value \"1.5\""},
        {"EssenceCount", "99999999999", false, "[save] save_EssenceCount: saved value \"99999999999\""},
        {"Volume2", "nan", true, "[save] Volume2: saved value \"nan\" is not a readable number; loaded as 0"},
        {"Volume2", "-Infinity", true, "[save] Volume2: saved value \"-Infinity\""},
        {"Volume2", "1e999", true, "[save] Volume2: saved value \"1e999\""},
        {"FlaskFill", "Infinity", true, "[save] save_FlaskFill: saved value \"Infinity\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // A new capture for each case, so that the count of one warning below covers just this key
        // and text.
        engine::LogCapture logs;
        // The warning names the stored key, so EssenceCount appears as save_EssenceCount. The text
        // has to be planted under that same name or the read would not find it.
        const std::string stored = PPAdapter::IsGlobalKey(c.key) ? c.key : PPAdapter::NormalizeKey(c.key);
        Store().SetString(stored, c.text);
        if (c.asFloat) {
            EXPECT_EQ(PPAdapter::GetFloat(c.key, 0.0f), 0.0f);
        } else {
            EXPECT_EQ(PPAdapter::GetInt(c.key, 0), 0);
        }
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, c.warning));
        // Read every frame by some: the same text is told once.
        if (c.asFloat) (void)PPAdapter::GetFloat(c.key, 0.0f);
        else (void)PPAdapter::GetInt(c.key, 0);
        EXPECT_EQ(logs.Count("[save] "), 1);
    }
    // Native entries of the wrong kind, or a native NaN, are unreadable too.
    engine::LogCapture logs;
    // Neither 3 for this key nor NaN for Volume2 has been reported yet; the case above used a
    // lower-case nan. The rule of one warning per text therefore does not silence them.
    Store().SetFloat("SoulShards", 3.0f);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", 0), 0);
    Store().SetFloat("Volume2", std::nanf(""));
    EXPECT_EQ(PPAdapter::GetFloat("Volume2", 1.0f), 1.0f);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[save] SoulShards: saved value \"3\""));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[save] Volume2: saved value \"NaN\""));
    // Readable numbers, and absent keys, say nothing.
    logs.Clear();
    Store().SetString("SoulShards", " 12 ");
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", 0), 12);
    EXPECT_EQ(PPAdapter::GetInt("NeverSaved", 4), 4);
    EXPECT_FALSE(logs.Contains("[save] "));
}

TEST_F(PPAdapterTest, LegacySlotValuesMoveOnFirstReadInTheNormalSlot) {
    // Planted under bare names, without the slot prefix, and in three different types, so that the
    // move has to handle each of them.
    Store().SetInt("WorldNumber", 7);
    Store().SetFloat("MusicBalance", 0.3f);
    Store().SetString("LastQuest", "slay");

    // Asking has to find the bare entry as well, or a caller that checks before reading would take
    // the saved value for missing.
    EXPECT_TRUE(PPAdapter::HasKey("WorldNumber"));
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 7);
    EXPECT_EQ(PPAdapter::GetFloat("MusicBalance"), 0.3f);
    EXPECT_EQ(PPAdapter::GetString("LastQuest"), "slay");

    for (const char* raw : {"WorldNumber", "MusicBalance", "LastQuest"}) EXPECT_FALSE(Store().HasKey(raw)) << raw;
    // The move also changes the type, since slot keys are kept as text: the int 7 becomes "7" and
    // the float becomes "0.3", a short form that reads back as the same float.
    EXPECT_EQ(Store().GetString("save_WorldNumber"), "7");
    EXPECT_EQ(Store().GetString("save_MusicBalance"), "0.3");
    // A read commits nothing (it may sit inside another change): the moves go with the next save.
    EXPECT_TRUE(Store().HasPendingChanges());
    PPAdapter::Save();
    EXPECT_FALSE(Store().HasPendingChanges()) << "a move is saved with the next save";
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_LastQuest", "save_MusicBalance", "save_WorldNumber"));
}

TEST_F(PPAdapterTest, LegacyValuesStayPutInTheEternalSlotAndBesideANewerValue) {
    Store().SetInt("WorldNumber", 7);
    InSlot(SaveSlot::Eternal);
    // Bare values belong to the normal slot. If the eternal slot took them over, the normal slot
    // would lose its progress, so here they are neither read nor moved.
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber", 1), 1);
    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber"));
    EXPECT_TRUE(Store().HasKey("WorldNumber"));
    EXPECT_FALSE(Store().HasKey("save_eternal_WorldNumber"));

    InSlot(SaveSlot::Normal);
    Store().SetFloat("MusicBalance", std::nanf(""));
    EXPECT_EQ(PPAdapter::GetFloat("MusicBalance", 0.5f), 0.5f);
    EXPECT_TRUE(Store().HasKey("MusicBalance")) << "a NaN has nothing to move";
    EXPECT_FALSE(Store().HasKey("save_MusicBalance"));

    // The bare 7 from the start of the test lies under this key as well. Were it still there after
    // the delete, the next read would move it into the slot and bring the deleted value back.
    PPAdapter::SetInt("WorldNumber", 3);
    PPAdapter::DeleteKey("WorldNumber");
    EXPECT_FALSE(Store().HasKey("WorldNumber")) << "deleting the slot key also removes the old raw copy";
}

TEST_F(PPAdapterTest, AGlobalIntTakesTheLargestLegacyCopy) {
    // One copy is text and the other a native int, so both forms have to be read before they are
    // compared: 75 beats 40, whichever slot it comes from.
    Store().SetString("save_SoulShards", "40");
    Store().SetInt("save_eternal_SoulShards", 75);
    EXPECT_TRUE(PPAdapter::HasKey("SoulShards"));
    EXPECT_EQ(PPAdapter::GetInt("SoulShards", 0), 75);
    EXPECT_EQ(Store().TypeOf("SoulShards"), engine::PrefType::Int);
    EXPECT_EQ(Store().GetInt("SoulShards"), 75);
    // This differs from bare slot values, whose old entry goes away once it has been moved.
    EXPECT_TRUE(Store().HasKey("save_SoulShards")) << "the copies are left in place";
    EXPECT_TRUE(Store().HasPendingChanges()) << "a read commits nothing";
}

TEST_F(PPAdapterTest, AGlobalFloatTakesTheFirstLegacyCopy) {
    Store().SetFloat("save_ShotVolume", 0.4f);
    Store().SetFloat("save_eternal_ShotVolume", 0.9f);
    // Floats are not compared by size: the normal slot's 0.4 is taken although the eternal slot
    // holds 0.9.
    EXPECT_EQ(PPAdapter::GetFloat("ShotVolume", 1.0f), 0.4f);
    EXPECT_EQ(Store().TypeOf("ShotVolume"), engine::PrefType::Float);
    // With no copy in either slot the default is handed back but not stored, so a read alone does
    // not create the key.
    EXPECT_EQ(PPAdapter::GetFloat("Volume2", 1.0f), 1.0f);
    EXPECT_FALSE(Store().HasKey("Volume2"));
}

TEST_F(PPAdapterTest, DeletingAGlobalKeyRecordsItForTheCloudAndWritingCancelsThat) {
    PPAdapter::SetInt("SoulShards", 5);
    PPAdapter::DeleteKey("SoulShards");
    EXPECT_FALSE(Store().HasKey("SoulShards"));
    // SoulShards was the only entry, and a global index that runs empty is removed, not stored as
    // an empty text.
    EXPECT_FALSE(Store().HasKey("__PP_GLOBAL_INDEX__"));
    EXPECT_THAT(StoredList("__PP_DELETED__.normal"), ElementsAre("SoulShards"));
    EXPECT_TRUE(Store().HasPendingChanges()) << "a delete commits nothing by itself";
    PPAdapter::Save();
    EXPECT_FALSE(Store().HasPendingChanges()) << "the delete and its list go with the save";

    // A new value has to take the key off the list, or the cloud would still be told to delete
    // something that exists again.
    PPAdapter::SetInt("SoulShards", 6);
    EXPECT_THAT(PP::GetPendingDeletedKeys(), ::testing::IsEmpty());
}

TEST_F(PPAdapterTest, SuppressedWritesAreDroppedUntilTheNextSceneLoad) {
    PPAdapter::SetInt("WorldNumber", 4);
    PPAdapter::SetInt("SoulShards", 4);
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    PPAdapter::SetInt("WorldNumber", 5);
    PPAdapter::SetInt("SoulShards", 5);
    PPAdapter::DeleteKey("WorldNumber");
    PPAdapter::DeleteAll();
    // The two writes and the two deletes above were all dropped, while reads go on as usual and
    // give the values from before the suppression.
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 4);
    EXPECT_EQ(PPAdapter::GetInt("SoulShards"), 4);

    // The event is raised by hand, without a scene, in place of a real load; it alone has to end
    // the suppression.
    engine::SceneManager::sceneLoaded().Raise(nullptr, engine::LoadSceneMode::Single);
    EXPECT_FALSE(SaveSlotManager::AreWritesSuppressed());
    PPAdapter::SetInt("WorldNumber", 5);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 5);

    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    engine::SceneManager::sceneUnloaded().Raise(nullptr);
    EXPECT_FALSE(SaveSlotManager::AreWritesSuppressed()) << "an unloaded scene also ends it";
}

TEST_F(PPAdapterTest, DeleteAllInTheEternalSlotLeavesGlobalAndNormalKeys) {
    PPAdapter::SetInt("WorldNumber", 4);
    PPAdapter::SetInt("SoulShards", 30);
    InSlot(SaveSlot::Eternal);
    PPAdapter::SetInt("WorldNumber", 8);
    PPAdapter::SetString("petInventory", "[]");
    // Put into the store without the adapter, so no index lists it and DeleteAll has to leave it
    // alone. petInventory is spared for another reason: its pet prefix makes it global.
    Store().SetString("someone_elses_key", "x");

    PPAdapter::DeleteAll();
    PPAdapter::Save();
    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber"));
    EXPECT_EQ(PPAdapter::GetInt("SoulShards"), 30);
    EXPECT_EQ(PPAdapter::GetString("petInventory"), "[]");
    EXPECT_EQ(Store().GetString("someone_elses_key"), "x");
    InSlot(SaveSlot::Normal);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 4);
}

TEST_F(PPAdapterTest, SnapshotsCarryGlobalKeysAsTextAndBringThemBackTyped) {
    PPAdapter::SetInt("SoulShards", 7);
    PPAdapter::SetFloat("ShotVolume", 0.1f);
    PPAdapter::SetString("petSlotStates_v2_1", "{}");
    // The name has a global prefix, but the snapshot is built from the index and not by searching
    // the store, so this entry stays out. WorldNumber stays out because it is a slot key.
    Store().SetString("petForgotten", "not in the index");
    PPAdapter::SetInt("WorldNumber", 3);

    PPAdapter::Snapshot snapshot;
    PPAdapter::AppendGlobalKeysToSnapshot(snapshot);
    EXPECT_EQ(snapshot, (PPAdapter::Snapshot{{"ShotVolume", "0.1"}, {"SoulShards", "7"}, {"petSlotStates_v2_1", "{}"}}));

    // Slot state, store and adapter statics are all cleared, so what is found afterwards can only
    // come from the snapshot and not from a leftover cache.
    PP::SetSlot(SaveSlot::Normal);
    Store().DeleteAll();
    PPAdapter::ResetStatics();
    snapshot["Volume2"] = "loud";         // typed float key that does not parse: kept as text
    snapshot["save_WorldNumber"] = "99";  // slot keys are not applied here
    PPAdapter::ApplyGlobalKeysFromSnapshot(snapshot);
    // A snapshot holds nothing but text, so the type has to follow from the key: "7" becomes an
    // int again for SoulShards and "0.1" a float for ShotVolume.
    EXPECT_EQ(Store().TypeOf("SoulShards"), engine::PrefType::Int);
    EXPECT_EQ(Store().TypeOf("ShotVolume"), engine::PrefType::Float);
    EXPECT_EQ(Store().GetFloat("ShotVolume"), 0.1f);
    EXPECT_EQ(Store().GetString("Volume2"), "loud");
    EXPECT_EQ(Store().GetString("petSlotStates_v2_1"), "{}");
    EXPECT_FALSE(Store().HasKey("save_WorldNumber"));
    EXPECT_THAT(StoredList("__PP_GLOBAL_INDEX__"), ElementsAre("ShotVolume", "SoulShards", "Volume2", "petSlotStates_v2_1"));
    // Applying a snapshot commits by itself, unlike a read or a delete, which wait for the next
    // save.
    EXPECT_FALSE(Store().HasPendingChanges());
}

TEST_F(PPAdapterTest, SaveFlushesEverythingAndStampsNothingWhileCloudSaveIsPaused) {
    PPAdapter::SetInt("WorldNumber", 2);
    PPAdapter::SetInt("SoulShards", 2);
    PPAdapter::Save();
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FALSE(Store().HasKey("settings_cloudsave_last_write_ticks"));
    // The slot index lists the stored name with its prefix, the global index the plain name.
    EXPECT_THAT(StoredList("__PP_INDEX__.normal"), ElementsAre("save_WorldNumber"));
    EXPECT_THAT(StoredList("__PP_GLOBAL_INDEX__"), ElementsAre("SoulShards"));
}

TEST_F(PPAdapterTest, AFreezeTakenBeforeTheAdaptersFirstUseHolds) {
    SaveSlotManager::SyncSlotOnSceneLoad();
    PP::FreezeReads(true);
    PP::FreezeWrites(true);
    // This is the adapter's first use. If it set the slot again on starting up, both freezes would
    // end and the staged value would be lost, as PP::SetSlot drops them.
    PPAdapter::SetInt("WorldNumber", 3);
    EXPECT_FALSE(Store().HasKey("save_WorldNumber")) << "staged, not written";
    // With reads and writes both frozen, the staged value answers first, hence 3 although the
    // store has no such key.
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 3);
    PP::FreezeReads(false);
    PP::FreezeWrites(false);
    EXPECT_EQ(Store().GetString("save_WorldNumber"), "3");
}

TEST_F(PPAdapterTest, ValuesSurviveARestart) {
    PPAdapter::SetInt("WorldNumber", 6);
    PPAdapter::SetFloat("Volume2", 0.75f);
    PPAdapter::SetString("LastQuest", "done");
    PPAdapter::Save();
    // Saved before the restart, as the values then have to come from the store and no longer from
    // memory.
    Restart();
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 6);
    EXPECT_EQ(PPAdapter::GetFloat("Volume2"), 0.75f);
    EXPECT_EQ(PPAdapter::GetString("LastQuest"), "done");
}

}  // namespace
