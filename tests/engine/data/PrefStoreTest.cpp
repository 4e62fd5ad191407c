/*
 * Tests PrefStore from typed entries in memory to what a SQLite file holds after a flush, a
 * reopen, damage, a lock or a kill. Changes stay in memory until a flush commits them, so most
 * file tests write with one store and check with another opened on the same path. Later tests
 * drive FlushSoon through engine frames with a hand-moved clock, and two fork a child that saves
 * in a loop until SIGKILL. The default store, commit interval and clock belong to the process, so
 * the tests that use them set them up first.
 */
#include "engine/data/PrefStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads raw bytes for comparing backups; a file that cannot be opened gives empty text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrefStoreFileTest : public ::testing::Test {
protected:
    // Each test has its own temporary folder, so this file does not exist until the test makes it.
    std::string Path() const { return temp_.File("prefs.db"); }

    testing::TempDir temp_;
};

TEST(PrefStore, EachEntryKeepsItsNativeType) {
    PrefStore store;  // in memory
    store.SetInt("coins", 42);
    store.SetFloat("volume", 0.1f);
    store.SetString("name", "Archer");

    EXPECT_EQ(store.GetInt("coins"), 42);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetString("name"), "Archer");
    // A read of the wrong type, or of a missing key, gives the caller's default.
    EXPECT_EQ(store.GetFloat("coins", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("coins", "none"), "none");
    EXPECT_EQ(store.GetInt("volume", 7), 7);
    EXPECT_EQ(store.GetInt("name", 7), 7);
    EXPECT_EQ(store.GetInt("missing", 9), 9);
    EXPECT_EQ(store.GetString("missing"), "");

    EXPECT_EQ(store.TypeOf("coins"), PrefType::Int);
    EXPECT_EQ(store.TypeOf("volume"), PrefType::Float);
    EXPECT_EQ(store.TypeOf("name"), PrefType::String);
    EXPECT_EQ(store.TypeOf("missing"), PrefType::None);

    store.SetString("coins", "many");  // a new write replaces the type too
    EXPECT_EQ(store.TypeOf("coins"), PrefType::String);
    EXPECT_EQ(store.GetInt("coins", -1), -1);
}

TEST(PrefStore, HasDeleteDeleteAllAndSortedKeys) {
    PrefStore store;
    store.SetInt("b", 1);
    store.SetInt("a", 2);
    store.SetString("c", "3");
    EXPECT_TRUE(store.HasKey("a"));
    // Keys come back sorted, not in the order b, a, c in which they were set.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "b", "c"}));

    store.DeleteKey("b");
    store.DeleteKey("never-there");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));

    store.DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_FALSE(store.HasKey("a"));
    // A store with no file has nowhere to write, yet its flush succeeds and clears the pending
    // mark.
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasPendingChanges());
}

// Lookups go through a hashed index beside the sorted entries: it must follow every way
// a key arrives or leaves, or a read would reach a freed entry (the sanitizers see it).
TEST_F(PrefStoreFileTest, LookupsFollowEveryWayAKeyArrivesOrLeaves) {
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    for (int i = 0; i < 50; ++i) store.SetInt("n" + std::to_string(i), i);
    ASSERT_TRUE(store.Flush());
    // The deletion comes after a flush, so the entry goes from memory while its row is still in
    // the file. Setting the key again must make a new entry, not find the old one.
    store.DeleteKey("n7");
    EXPECT_FALSE(store.HasKey("n7"));
    store.SetString("n7", "back");  // the same key again, another type
    EXPECT_EQ(store.GetString("n7"), "back");
    EXPECT_EQ(store.GetInt("n7", -1), -1);
    ASSERT_TRUE(store.Flush());

    ASSERT_TRUE(store.Open(Path()));  // reopening replaces every entry with the file's
    EXPECT_EQ(store.TypeOf("n7"), PrefType::String);
    EXPECT_EQ(store.GetInt("n49"), 49);
    store.DeleteAll();
    for (const char* key : {"n0", "n7", "n49"}) EXPECT_FALSE(store.HasKey(key)) << key;
    store.SetFloat("n0", 0.5f);
    EXPECT_EQ(store.GetFloat("n0"), 0.5f);
    // Close drops the entries from memory as well, so later reads give the caller's defaults.
    store.Close();
    EXPECT_FALSE(store.HasKey("n0"));
    EXPECT_EQ(store.GetInt("n49", -1), -1);
}

// Readers keep values while the stamp stands: every change must move it, a rewrite of
// the same value need not.
TEST(PrefStore, TheChangeStampMovesWithEveryChangeOfAValue) {
    PrefStore store;
    store.SetInt("n", 1);
    store.SetString("t", "a");
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    // The cases run in order and build on each other: "delete a missing key" is missing because
    // the case before removed it. "int as float" keeps the number 2 but changes its type, which
    // counts as a change. "close" moves the stamp although the store is already empty by then.
    const Case cases[] = {
        {"same int", [&] { store.SetInt("n", 1); }, false},
        {"same text", [&] { store.SetString("t", "a"); }, false},
        {"new int", [&] { store.SetInt("n", 2); }, true},
        {"int as float", [&] { store.SetFloat("n", 2); }, true},
        {"new text in place", [&] { store.SetString("t", "b"); }, true},
        {"new key", [&] { store.SetInt("m", 0); }, true},
        {"delete", [&] { store.DeleteKey("m"); }, true},
        {"delete a missing key", [&] { store.DeleteKey("m"); }, false},
        {"flush", [&] { store.Flush(); }, false},
        {"delete all", [&] { store.DeleteAll(); }, true},
        {"close", [&] { store.Close(); }, true},
        {"another default", [] { PrefStore::SetDefault(nullptr); }, true},
    };
    for (const Case& c : cases) {
        // The stamp is static and covers all stores, which is why putting another default store in
        // place moves it too.
        const uint64_t before = PrefStore::ChangeStamp();
        c.act();
        EXPECT_EQ(PrefStore::ChangeStamp() != before, c.moves) << c.what;
    }
}

TEST_F(PrefStoreFileTest, FlushedValuesSurviveReopening) {
    // The text is 34 bytes long with a zero byte at index 28; without the length it would end
    // there.
    const std::string nasty = std::string("\xe2\x9c\x93 unicode, \"quotes\" and a \0 byte", 34);
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_TRUE(store.IsOpen());
        // Written as a subtraction because 2147483648 does not fit in an int, so its negation
        // would not be an int literal.
        store.SetInt("coins", -2147483647 - 1);
        store.SetInt("gems", 2147483647);
        store.SetFloat("volume", 0.1f);
        store.SetFloat("tiny", 1e-40f);  // a float subnormal
        // SQLite turns a NaN bound as a real number into NULL, so both the value and the Float
        // type are checked after reopening.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("name", nasty);
        // Empty text is still an entry: after reopening, the key must exist and be a String.
        store.SetString("k\xc3\xa9y", "");
        EXPECT_TRUE(store.HasPendingChanges());
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.HasPendingChanges());
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(store.GetInt("coins"), -2147483647 - 1);
    EXPECT_EQ(store.GetInt("gems"), 2147483647);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetFloat("tiny"), 1e-40f);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.TypeOf("nan"), PrefType::Float);
    EXPECT_EQ(store.GetString("name"), nasty);
    EXPECT_EQ(store.TypeOf("k\xc3\xa9y"), PrefType::String);
    EXPECT_EQ(store.Keys().size(), 7u);
}

TEST_F(PrefStoreFileTest, ATextSavedAgainIsWrittenOnlyWhenItChanges) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        store.SetString("gold", "1.20K");
        ASSERT_TRUE(store.Flush());
        store.SetString("gold", "1.20K");
        EXPECT_FALSE(store.HasPendingChanges()) << "the same text again is no change";
        // The entry grows and then shrinks, so the file must end up with the four characters of
        // the last text and no rest of the longer one.
        store.SetString("gold", "a much longer text than the first one");
        store.SetString("gold", "3.4M");  // shorter again, in the same entry
        EXPECT_TRUE(store.HasPendingChanges());
        ASSERT_TRUE(store.Flush());
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(store.GetString("gold"), "3.4M");
    EXPECT_EQ(store.TypeOf("gold"), PrefType::String);
}

TEST_F(PrefStoreFileTest, UnflushedChangesAreLostOnClose) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        store.SetInt("kept", 1);
        ASSERT_TRUE(store.Flush());
        // Both a new key and a new value for a flushed key are left pending. The destructor does
        // not flush, so neither may reach the file.
        store.SetInt("lost", 2);
        store.SetInt("kept", 99);
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("lost"));
}

TEST_F(PrefStoreFileTest, DeletesReachTheFile) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        for (const char* key : {"a", "b", "c"}) store.SetInt(key, 1);
        ASSERT_TRUE(store.Flush());
        store.DeleteKey("b");
        store.SetInt("d", 4);
        store.DeleteKey("d");  // set and deleted before any flush
        ASSERT_TRUE(store.Flush());
    }
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
        // Order matters within this one flush: the old rows must go first and "fresh" be written
        // after them, or the delete would take the new entry as well.
        store.DeleteAll();
        store.SetString("fresh", "start");  // written after the delete-all, in the same flush
        ASSERT_TRUE(store.Flush());
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"fresh"}));
    // Reopening replaces whatever the store held.
    store.SetInt("unsaved", 1);
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(PrefStoreFileTest, LargeFlushesWriteEveryChangeWithItsTypeWhateverTheirNumber) {
    // Counts around the store's row batches (256 and 16 at a time), each key of
    // the three types, some changed twice or deleted again before the flush.
    for (const int count : {1, 15, 16, 17, 255, 256, 257, 300, 2000}) {
        SCOPED_TRACE(count);
        const std::string path = temp_.File("many" + std::to_string(count) + ".db");
        std::map<std::string, std::string> expected;
        {
            PrefStore store;
            ASSERT_TRUE(store.Open(path));
            store.SetInt("kept", 5);
            ASSERT_TRUE(store.Flush());
            for (int i = 0; i < count; ++i) {
                // 7919 and 10007 share no factor, so the keys are all different for these counts
                // while arriving in scattered order.
                const std::string key = "k" + std::to_string(i * 7919 % 10007);
                switch (i % 3) {
                    case 0: store.SetInt(key, i); break;
                    case 1: store.SetFloat(key, static_cast<float>(i) + 0.5f); break;
                    default: store.SetString(key, "s" + std::to_string(i)); break;
                }
                // A second write before the flush often changes the type too: key number 10 is
                // first the float 10.5 and then the int -10, and the int must win.
                if (i % 5 == 0) store.SetInt(key, -i);
                // Index 0 is deleted as well, so with a count of 1 the flush carries a delete for
                // a row the file never had, and "kept" alone remains.
                if (i % 11 == 0) store.DeleteKey(key);
            }
            ASSERT_TRUE(store.Flush());
            // Each entry is recorded as its type and its value read as all three types. Reads of
            // the wrong type give defaults, so a value saved under the wrong type shows up as a
            // difference.
            for (const auto& key : store.Keys()) expected[key] = std::to_string(static_cast<int>(store.TypeOf(key))) + ":" +
                                                               std::to_string(store.GetInt(key)) + ":" +
                                                               std::to_string(store.GetFloat(key)) + ":" + store.GetString(key);
        }
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        std::map<std::string, std::string> read;
        for (const auto& key : store.Keys()) read[key] = std::to_string(static_cast<int>(store.TypeOf(key))) + ":" +
                                                     std::to_string(store.GetInt(key)) + ":" +
                                                     std::to_string(store.GetFloat(key)) + ":" + store.GetString(key);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(store.GetInt("kept"), 5);
    }
}

// A flush that changes most keys may rewrite the whole table: deleted keys stay gone, new
// and retyped keys arrive, and a row this store could not read is never dropped by it.
TEST_F(PrefStoreFileTest, AFlushChangingMostKeysLeavesTheFileHoldingWhatTheStoreHolds) {
    for (const bool unreadRow : {false, true}) {
        SCOPED_TRACE(unreadRow ? "with a row the store cannot read" : "every row readable");
        const std::string path = temp_.File(unreadRow ? "unread.db" : "readable.db");
        const auto key = [](int i) { return "k" + std::to_string(i); };
        {
            PrefStore store;
            ASSERT_TRUE(store.Open(path));
            for (int i = 0; i < 200; ++i) store.SetInt(key(i), i);
            ASSERT_TRUE(store.Flush());
        }
        if (unreadRow) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
            // Inserted through SQLite directly while no store is open, so the store first meets
            // this row when it loads the file.
            ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO prefs VALUES ('later', 9, x'01')", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(raw);
        }
        std::map<std::string, std::string> expected;
        const auto contents = [](const PrefStore& store) {
            std::map<std::string, std::string> out;
            for (const auto& k : store.Keys())
                out[k] = std::to_string(static_cast<int>(store.TypeOf(k))) + ":" + std::to_string(store.GetInt(k)) +
                         ":" + std::to_string(store.GetFloat(k)) + ":" + store.GetString(k);
            return out;
        };
        {
            LogCapture log;  // the unreadable row is reported and skipped
            PrefStore store;
            ASSERT_TRUE(store.Open(path));
            // Changes 189 of the 200 keys, since key 0 is set to -0, the 0 it already holds. With
            // the deletes and new keys that follow, nearly the whole table is touched by one
            // flush.
            for (int i = 0; i < 190; ++i) {
                if (i % 3 == 0) store.SetInt(key(i), -i);
                else if (i % 3 == 1) store.SetFloat(key(i), static_cast<float>(i) + 0.25f);
                else store.SetString(key(i), "s" + std::to_string(i));
            }
            for (int i = 190; i < 200; ++i) store.DeleteKey(key(i));
            for (int i = 200; i < 205; ++i) store.SetInt(key(i), i);
            ASSERT_TRUE(store.Flush());
            expected = contents(store);
        }
        LogCapture log;
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(contents(store), expected);
        // 200 keys less 10 deleted plus 5 new. The unreadable row is not among them.
        EXPECT_EQ(store.Keys().size(), 195u);
        // This open reads the file as the big flush left it, so the warning shows that the
        // unreadable row is still there.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "'later'"), unreadRow);
    }
}

TEST_F(PrefStoreFileTest, GarbageFileIsMovedAsideAndStoreStartsEmpty) {
    const std::string garbage(4096, 'G');
    std::ofstream(Path(), std::ios::binary) << garbage;
    LogCapture log;
    PrefStore store;
    // Open succeeds even so: the bad file is renamed and an empty database takes its place.
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "prefs.db.corrupt.1"));
    EXPECT_EQ(ReadFile(Path() + ".corrupt.1"), garbage);

    store.SetInt("after", 5);  // the fresh file works
    ASSERT_TRUE(store.Flush());
    // Opened while the first store still has the file open, so this also shows that two stores can
    // share a file once the flush is done.
    PrefStore again;
    ASSERT_TRUE(again.Open(Path()));
    EXPECT_EQ(again.GetInt("after"), 5);
}

// A store truncated to 0 bytes opens as a new, empty database: where saves are expected that is
// progress lost, told like a corruption; on a first start it is nothing to mention.
TEST_F(PrefStoreFileTest, AnEmptyOrMissingFileIsDamagedOnlyWhereSavesAreExpected) {
    struct Case {
        const char* name;
        bool file;  // an empty file is there (else none)
        bool savesExpected;
        bool recovered, movedAside;
    };
    const Case cases[] = {
        {"first start", false, false, false, false},
        {"empty file, first start", true, false, false, false},
        {"missing where the game has run", false, true, true, false},
        {"truncated where the game has run", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir folder;
        const std::string path = folder.File("prefs.db");
        // Creates a file of 0 bytes, which SQLite accepts as a valid empty database; no read error
        // can give the damage away.
        if (c.file) std::ofstream(path, std::ios::binary).flush();
        LogCapture log;
        PrefStore store;
        // Whether an empty store counts as a loss depends on the second argument. A missing file
        // is then reported as well, but leaves nothing to move aside, so the two expectations
        // differ in that case.
        ASSERT_TRUE(store.Open(path, c.savesExpected));
        EXPECT_EQ(store.LastRecovery().has_value(), c.recovered);
        EXPECT_EQ(fs::exists(path + ".corrupt.1"), c.movedAside);
        EXPECT_EQ(log.Contains(LogLevel::Error, "PrefStore"), c.recovered);
        if (c.movedAside) {
            EXPECT_EQ(store.LastRecovery()->backupPath, path + ".corrupt.1");
        }
        store.SetInt("after", 5);  // and the new file works
        ASSERT_TRUE(store.Flush());
        PrefStore again;
        // Now the file has an entry, so opening it with saves expected reports no recovery.
        ASSERT_TRUE(again.Open(path, true));
        EXPECT_EQ(again.GetInt("after"), 5);
        EXPECT_FALSE(again.LastRecovery());
    }
}

// A healthy store reopened where saves are expected is left alone.
TEST_F(PrefStoreFileTest, AStoreWithEntriesOpensSilentlyWhereSavesAreExpected) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        store.SetInt("gold", 7);
        ASSERT_TRUE(store.Flush());
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(Path(), true));
    EXPECT_EQ(store.GetInt("gold"), 7);
    EXPECT_FALSE(store.LastRecovery());
    EXPECT_FALSE(fs::exists(Path() + ".corrupt.1"));
}

TEST_F(PrefStoreFileTest, DamagedPagesAreDetected) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        // 500 values of 100 bytes make more than 50,000 bytes, so the range overwritten below lies
        // well inside the file.
        for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(store.Flush());
    }
    // Keep the 100-byte header so the file still looks like a database; wreck the pages.
    {
        std::fstream file(Path(), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 4112 to 12303.
        file.seekp(4096 + 16);
        const std::string junk(8192, '\x5a');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LogCapture log;
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved unreadable"));
    // "not an error" is SQLite's message for a successful result. It would show up here if the
    // text were fetched after a later call had replaced the failing code.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "not an error"));
    EXPECT_TRUE(fs::exists(Path() + ".corrupt.1"));
    ASSERT_TRUE(store.LastRecovery());
    EXPECT_NE(store.LastRecovery()->reason, "");
    EXPECT_EQ(store.LastRecovery()->reason.find("not an error"), std::string::npos) << store.LastRecovery()->reason;
}

// A second corruption once overwrote the first one's backup; and the log read "not an error".
TEST_F(PrefStoreFileTest, RepeatedCorruptionKeepsNumberedBackupsNewestFirst) {
    // Two rounds more than the backups kept, so the two oldest must drop out. Round i fills the
    // file with the letter i places after A, overwriting the fresh database the round before left
    // behind.
    for (int i = 1; i <= PrefStore::kKeptBackups + 2; ++i) {
        std::ofstream(Path(), std::ios::binary) << std::string(4096, static_cast<char>('A' + i));
        LogCapture log;
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        ASSERT_TRUE(store.LastRecovery());
        EXPECT_EQ(store.LastRecovery()->backupPath, Path() + ".corrupt.1");
        EXPECT_FALSE(log.Contains(LogLevel::Error, "not an error"));
        // The recovery report stays with the store until it is cleared.
        store.ClearRecovery();
        EXPECT_FALSE(store.LastRecovery());
    }
    // Backup 1 is the newest. Number n holds the file of round kKeptBackups + 3 - n, so the last
    // one kept comes from round 3, and rounds 1 and 2 are gone.
    for (int n = 1; n <= PrefStore::kKeptBackups; ++n)
        EXPECT_EQ(ReadFile(Path() + ".corrupt." + std::to_string(n)),
                  std::string(4096, static_cast<char>('A' + PrefStore::kKeptBackups + 3 - n)))
            << n;
    EXPECT_FALSE(fs::exists(Path() + ".corrupt." + std::to_string(PrefStore::kKeptBackups + 1)));
    PrefStore healthy;
    ASSERT_TRUE(healthy.Open(Path()));
    EXPECT_FALSE(healthy.LastRecovery()) << "a readable store is no recovery";
}

TEST_F(PrefStoreFileTest, LockedFileIsLeftAlone) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        store.SetInt("mine", 1);
        ASSERT_TRUE(store.Flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
    // An exclusive lock keeps readers out too, so the store cannot even load its entries.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        PrefStore store;
        EXPECT_FALSE(store.Open(Path()));  // busy: works on in memory
        EXPECT_FALSE(store.IsOpen());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "PrefStore"));
        // A busy file is not a damaged one: moving it aside would take the data away from the
        // process that holds it.
        EXPECT_FALSE(fs::exists(Path() + ".corrupt.1"));
        store.SetInt("x", 1);
        // The store is working in memory, so this succeeds without touching the file, and "mine"
        // is still there at the end.
        EXPECT_TRUE(store.Flush());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(store.GetInt("mine"), 1);
}

TEST_F(PrefStoreFileTest, FailedFlushKeepsChangesForTheNextOne) {
    PrefStore store;
    ASSERT_TRUE(store.Open(Path()));
    store.SetInt("gold", 10);
    ASSERT_TRUE(store.Flush());

    sqlite3* other = nullptr;  // another writer holds the write lock past the busy timeout
    ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the rollback, so the flush
    // below can wait but not commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("gold", 20);
    {
        LogCapture log;
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "flush failed"));
    }
    // The failed flush must leave the change marked as pending; otherwise the next one would find
    // nothing to write and the 20 would be lost.
    EXPECT_TRUE(store.HasPendingChanges());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store.Flush());
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(Path()));
    EXPECT_EQ(reopened.GetInt("gold"), 20);
}

TEST_F(PrefStoreFileTest, UnusableFolderFallsBackToMemory) {
    LogCapture log;
    PrefStore store;
    // SQLite creates a missing file but not a missing directory, so this open has to fail.
    EXPECT_FALSE(store.Open(temp_.File("missing-dir/prefs.db")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot open"));
    store.SetInt("still", 3);
    EXPECT_EQ(store.GetInt("still"), 3);
    EXPECT_TRUE(store.Flush());
}

TEST(PrefStore, DefaultInstanceIsReplaceable) {
    // Null drops the current default store; the next call to Default then gives an empty one with
    // no file.
    PrefStore::SetDefault(nullptr);
    PrefStore::Default().SetInt("x", 1);
    EXPECT_EQ(PrefStore::Default().GetInt("x"), 1);

    auto mine = std::make_unique<PrefStore>();
    mine->SetString("who", "test");
    // Taken before the move, after which mine is null.
    PrefStore* raw = mine.get();
    PrefStore::SetDefault(std::move(mine));
    EXPECT_EQ(&PrefStore::Default(), raw);
    EXPECT_EQ(PrefStore::Default().GetString("who"), "test");

    PrefStore::SetDefault(nullptr);
    EXPECT_FALSE(PrefStore::Default().HasKey("who"));
    EXPECT_FALSE(PrefStore::Default().IsOpen());
}

// Reads `wanted` numbers the child reports, kills it a moment later, and returns the last
// number it reported before it died (`none` if it reported nothing).
int KillAfterReports(pid_t child, int readFd, int wanted, unsigned sleepUs, int none, int& status) {
    int reported = none;
    for (int n = 0; n < wanted; ++n) {
        // A short read means the child has ended. That can be noticed only if the caller has
        // closed its own write end first; with it open, read would block forever.
        if (read(readFd, &reported, sizeof reported) != sizeof reported) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
    kill(child, SIGKILL);
    // Reaping the child before draining the pipe means no further report can arrive. Reports sent
    // between the last read and the kill are still buffered, and the loop below picks them up
    // until end of file.
    waitpid(child, &status, 0);
    int more;
    while (read(readFd, &more, sizeof more) == sizeof more) reported = more;
    close(readFd);
    return reported;
}

// A child writes and flushes in a loop and is killed with SIGKILL at a random moment,
// sometimes in the middle of a flush. Each reopen must find a readable file holding the
// last reported flush (or the one in flight), with every key of that flush agreeing.
// The second shape changes every key in each flush, so each commit empties and rewrites the table.
TEST_F(PrefStoreFileTest, SigkillNeverCorruptsAndLosesOnlyUnflushedWrites) {
    for (const bool everyKey : {false, true}) {
        SCOPED_TRACE(everyKey ? "every key changes" : "a few keys change");
        const std::string path = temp_.File(everyKey ? "rewritten.db" : "prefs.db");
        constexpr int kRows = 300;
        // The fixed seed repeats the same report counts and delays on each run, though the exact
        // point of the kill still varies with the machine.
        std::mt19937 rng(2024);
        int lastCounter = 0;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            int pipeFds[2];
            ASSERT_EQ(pipe(pipeFds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            // The child stays in this block until it is killed or calls _exit, which skips the
            // destructors and the test framework's exit work inherited from the parent. The exit
            // codes tell the parent which step failed.
            if (child == 0) {
                close(pipeFds[0]);
                PrefStore store;
                if (!store.Open(path)) _exit(2);
                // Counting resumes from the file, so the numbers keep rising over the rounds.
                for (int i = store.GetInt("counter") + 1;; ++i) {
                    store.SetInt("counter", i);
                    store.SetString("echo", std::to_string(i));
                    store.SetFloat("half", static_cast<float>(i) / 2);
                    // Which entry is rewritten and its letter both follow from i: 85 gives "bulk5"
                    // filled with 'h'. The parent can work out the expected text from the counter
                    // alone.
                    store.SetString("bulk" + std::to_string(i % 40), std::string(300, static_cast<char>('a' + i % 26)));
                    if (everyKey)
                        for (int row = 0; row < kRows; ++row) store.SetInt("row" + std::to_string(row), i);
                    if (!store.Flush()) _exit(3);
                    // Reported after Flush returns, so a number the parent has read stands for a
                    // finished commit.
                    if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
                    store.SetInt("pending", i);  // written only by the next flush
                }
            }
            // With the parent's copy closed, the child holds the one write end left, and its death
            // ends the reads in KillAfterReports.
            close(pipeFds[1]);
            int status = 0;
            // Waits for 30 to 79 reports and then up to 2999 microseconds more, so the kill can
            // land at different points of a flush.
            const int reported = KillAfterReports(child, pipeFds[0], 30 + static_cast<int>(rng() % 50),
                                                  rng() % 3000, lastCounter, status);
            // A child that stopped through _exit was not signalled and fails here, with its code
            // in the message.
            ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
            ASSERT_GT(reported, lastCounter);

            LogCapture log;
            PrefStore store;
            ASSERT_TRUE(store.Open(path));
            // An interrupted commit must be undone without a word in the log; the message is built
            // only if a line is there.
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
            const int counter = store.GetInt("counter");
            if (everyKey) {
                int agreeing = 0;
                // The default of -1 never equals the counter, so a missing row counts as one that
                // disagrees.
                for (int row = 0; row < kRows; ++row) agreeing += store.GetInt("row" + std::to_string(row), -1) == counter;
                EXPECT_EQ(agreeing, kRows);
            }
            // The kill may fall between the commit and its report, so the file can be one flush
            // ahead of the last number reported, but not behind it.
            EXPECT_GE(counter, reported);
            EXPECT_LE(counter, reported + 1);
            EXPECT_EQ(store.GetString("echo"), std::to_string(counter));
            EXPECT_EQ(store.GetFloat("half"), static_cast<float>(counter) / 2);
            EXPECT_EQ(store.GetString("bulk" + std::to_string(counter % 40)),
                      std::string(300, static_cast<char>('a' + counter % 26)));
            // "pending" is set after flush i and saved by flush i + 1, so it trails the counter by
            // one. The first flush of a round still carries the value from an earlier round, hence
            // the condition.
            if (counter > lastCounter + 1) {
                EXPECT_EQ(store.GetInt("pending"), counter - 1);
            }
            EXPECT_FALSE(fs::exists(path + ".corrupt.1"));
            lastCounter = counter;
        }
    }
}


// Saves asked for with FlushSoon, under the program's one-second commit interval.
class CoalescedCommitTest : public PrefStoreFileTest {
protected:
    void SetUp() override {
        Application::ResetForTests();
        auto store = std::make_unique<PrefStore>();
        ASSERT_TRUE(store->Open(Path()));
        PrefStore::SetDefault(std::move(store));
        PrefStore::SetCommitInterval(1.0);
        // Commit time is read from now_, so a test moves it by hand and never has to sleep for the
        // interval to pass.
        PrefStore::SetCommitClock([this] { return now_; });
    }
    void TearDown() override {
        Application::ResetForTests();
        PrefStore::SetDefault(nullptr);
    }
    static PrefStore& Store() { return PrefStore::Default(); }
    // Reads through a second store, so it sees what is committed and not what the default store
    // holds in memory. A missing key gives -1 and a file that cannot be opened gives -2.
    int OnDisk(const char* key) {
        PrefStore reader;
        return reader.Open(Path()) ? reader.GetInt(key, -1) : -2;
    }
    double now_ = 100.0;
};

TEST_F(CoalescedCommitTest, SavesCommitAtAFrameEndAtMostOncePerSecond) {
    Store().SetInt("gold", 1);
    Store().FlushSoon();
    EXPECT_EQ(Store().GetInt("gold"), 1) << "the store holds the value at once";
    EXPECT_EQ(Store().commitCount(), 0u) << "nothing commits before the frame ends";
    // No commit came before this one, so the first save is due at the first frame end.
    Engine::Step(1.0f / 60);
    EXPECT_EQ(Store().commitCount(), 1u);
    EXPECT_EQ(OnDisk("gold"), 1);

    // 29 frames of 1/60 s move the clock by about 0.48 s. The 0.6 s added after the loop brings it
    // past one second since the first commit, and a single commit then carries the last value, 30.
    for (int kill = 2; kill <= 30; ++kill) {  // a kill a frame for half a second
        Store().SetInt("gold", kill);
        Store().FlushSoon();
        now_ += 1.0 / 60;
        Engine::Step(1.0f / 60);
    }
    EXPECT_EQ(Store().commitCount(), 1u) << "within the second: no commit";
    EXPECT_EQ(OnDisk("gold"), 1);
    now_ += 0.6;
    Engine::Step(1.0f / 60);
    EXPECT_EQ(Store().commitCount(), 2u);
    EXPECT_EQ(OnDisk("gold"), 30);
    now_ += 5;
    Engine::Step(1.0f / 60);
    EXPECT_EQ(Store().commitCount(), 2u) << "nothing wanted, nothing committed";
}

TEST_F(CoalescedCommitTest, PauseFocusLossQuitAndSceneSwapCommitAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The builder is empty because the test needs just a scene to swap to.
    SceneManager::RegisterScene(917, "CommitTestScene", [](Scene&) {});
    const Case cases[] = {
        {"pause", [] { Application::SetPaused(true); }},
        {"focus loss", [] { Application::SetFocused(false); }},
        {"scene swap",
         [] {
             SceneManager::LoadScene("CommitTestScene");
             Engine::Step(1.0f / 60);
         }},
    };
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the first save of each case due. In the first case it puts 1 on disk, and the save
        // of 2 falls within the same second and has to wait, so only the event can bring it there.
        now_ += 10;
        Store().SetInt("gold", ++value);
        Store().FlushSoon();
        Engine::Step(1.0f / 60);  // due: commits, and the next must wait a second
        Store().SetInt("gold", ++value);
        Store().FlushSoon();
        Engine::Step(1.0f / 60);
        ASSERT_EQ(OnDisk("gold"), value - 1) << "not due yet";
        c.act();
        // The commit clock has not moved since the last commit, so the interval cannot be what let
        // this one through.
        EXPECT_EQ(OnDisk("gold"), value);
        // Undoes the pause and focus loss, so the next case starts from a running, focused
        // application.
        Application::SetPaused(false);
        Application::SetFocused(true);
    }
    Store().SetInt("gold", ++value);
    Store().FlushSoon();
    // The clock still stands where the last case left it, so this save goes out because of the
    // shutdown and not because it is due.
    Application::Shutdown();
    EXPECT_EQ(OnDisk("gold"), value) << "quit";
}

// A change of several keys: nothing commits while it is open, whoever asks and however
// often; the last end commits once, at once when a commit was asked for meanwhile.
TEST_F(CoalescedCommitTest, AnOpenChangeHoldsEveryCommitUntilItsLastEnd) {
    std::vector<uint64_t> seen;
    // Collects the commit number passed to the observer, to be compared with commitCount after
    // each case.
    Store().SetCommitObserver([&](uint64_t n) { seen.push_back(n); });
    struct Case {
        const char* what;
        std::function<void()> ask;
        bool commitsAtEnd;  // else at the next due frame end
    };
    SceneManager::RegisterScene(918, "ChangeTestScene", [](Scene&) {});
    // Flush, pause and scene swap ask for a commit now, so the end of the change makes up for it.
    // FlushSoon, even with a due frame end inside the change, leaves the commit to the next due
    // frame end after it.
    const Case cases[] = {
        {"flush", [] { Store().Flush(); }, true},
        {"flush soon", [] { Store().FlushSoon(); }, false},
        {"due frame end", [] { Store().FlushSoon(); Engine::Step(1.0f / 60); }, false},
        {"pause", [] { Store().FlushSoon(); Application::SetPaused(true); Application::SetPaused(false); }, true},
        {"scene swap", [] { Store().FlushSoon(); SceneManager::LoadScene("ChangeTestScene"); Engine::Step(1.0f / 60); }, true},
    };
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now_ += 10;  // every frame end is due
        const uint64_t before = Store().commitCount();
        {
            // Changes nest: the end of the inner one must not commit while this one is open. The
            // request is made once inside both and once inside the outer one alone, and still adds
            // up to one commit.
            PrefStore::Change outer(Store());
            Store().SetInt("a", ++value);
            {
                PrefStore::Change inner(Store());
                Store().SetInt("b", value);
                c.ask();
            }
            c.ask();
            EXPECT_EQ(Store().commitCount(), before) << "nothing while the change is open";
            EXPECT_NE(OnDisk("a"), value);
            // Set after both requests, yet it must be part of the commit; one made at the time of
            // asking would have missed it.
            Store().SetInt("c", value);
        }
        if (!c.commitsAtEnd) {
            EXPECT_EQ(Store().commitCount(), before);
            Engine::Step(1.0f / 60);
        }
        EXPECT_EQ(Store().commitCount(), before + 1) << "one commit for the change";
        EXPECT_EQ(OnDisk("a"), value);
        EXPECT_EQ(OnDisk("c"), value) << "with its last key";
        EXPECT_EQ(seen.back(), Store().commitCount()) << "the observer hears every commit";
    }
    {
        // Closing a change does not save by itself: with no request made inside it, the new value
        // stays in memory as pending.
        PrefStore::Change nothingAsked(Store());
        Store().SetInt("a", ++value);
    }
    EXPECT_TRUE(Store().HasPendingChanges()) << "a change nobody asked to save stays for the next save";
}

TEST(PrefStore, WithoutACommitIntervalFlushSoonCommitsAtOnce) {
    testing::TempDir temp;
    PrefStore store;
    ASSERT_TRUE(store.Open(temp.File("prefs.db")));
    store.SetInt("gold", 5);
    // No frame is run here, so the commit has to happen inside the call.
    store.FlushSoon();
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(store.commitCount(), 1u);
}

// A child plays frames that each change the gold and ask for a save, its commit clock
// moving 0.1 s a frame, and is killed at a random moment. The file must hold every
// change made a second (ten frames) or more before the last frame the child finished.
TEST_F(PrefStoreFileTest, SigkillLosesAtMostTheLastSecondOfCoalescedSaves) {
    std::mt19937 rng(77);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            // The fork copies the parent's application state, so the child resets it before
            // setting up its own default store.
            Application::ResetForTests();
            auto store = std::make_unique<PrefStore>();
            if (!store->Open(Path())) _exit(2);
            PrefStore::SetDefault(std::move(store));
            PrefStore::SetCommitInterval(1.0);
            double clock = 0;
            // The clock is captured by reference, which holds because the loop below is left only
            // by _exit or the kill.
            PrefStore::SetCommitClock([&clock] { return clock; });
            for (int frame = PrefStore::Default().GetInt("gold") + 1;; ++frame) {
                PrefStore::Default().SetInt("gold", frame);
                PrefStore::Default().SetString("echo", std::to_string(frame));
                PrefStore::Default().FlushSoon();
                Engine::Step(1.0f / 60);
                // The frame is reported once its step is over, whether or not that step committed,
                // so the file may lag behind the reports here.
                if (write(pipeFds[1], &frame, sizeof frame) != sizeof frame) _exit(4);
                clock += 0.1;
            }
        }
        close(pipeFds[1]);
        int status = 0;
        const int reported =
            KillAfterReports(child, pipeFds[0], 40 + static_cast<int>(rng() % 60), rng() % 2000, 0, status);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

        PrefStore store;
        ASSERT_TRUE(store.Open(Path()));
        const int gold = store.GetInt("gold");
        // With 57 reported, the file may hold 47 to 58: as low as 47 if the last interval was
        // lost, and 58 if that frame committed but died before its report.
        EXPECT_GE(gold, reported - 10) << "lost more than the last second";
        EXPECT_LE(gold, reported + 1);
        // Both keys are set in the same frame, so a difference would mean that part of a commit
        // was kept.
        EXPECT_EQ(store.GetString("echo"), std::to_string(gold)) << "a commit is whole";
    }
}

}  // namespace
}  // namespace engine
