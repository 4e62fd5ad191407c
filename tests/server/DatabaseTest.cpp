/*
 * Exercises the SQLite store on real files in a temporary directory that each test gets for
 * itself. Data has to survive closing and reopening, and files the server can't use have to be
 * refused with a message rather than a crash. The last test ties two objects together: the
 * database reports the log's length after each commit, and the checkpointer, nudged with that
 * number, folds the log back on its own thread.
 */
#include "server/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/ServerLog.h"
#include "../engine/data/TempDir.h"

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        services::ServerLog::SetSink([](std::string_view) {});
    }
    void TearDown() override { services::ServerLog::SetSink(nullptr); }
    engine::testing::TempDir dir_;
};

TEST_F(DatabaseTest, CreatesTheSchemaOnceAndKeepsDataAcrossOpens) {
    std::string error;
    std::string path = dir_.File("s.db");
    {
        // The inner scope closes this connection, so the second Open reads what reached the disk
        // and also runs against a schema that already exists.
        auto db = services::Database::Open(path, error);
        ASSERT_TRUE(db) << error;
        EXPECT_EQ(db->SchemaVersion(), services::Database::Migrations().back().version);
        EXPECT_TRUE(db->SetInfo("created_utc", "then"));
        EXPECT_TRUE(db->SetInfo("created_utc", "now"));  // upsert
    }
    auto db = services::Database::Open(path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->Info("created_utc").value_or(""), "now");
    EXPECT_FALSE(db->Info("missing"));
}

TEST_F(DatabaseTest, BoundValuesAreNeverSql) {
    std::string error;
    auto db = services::Database::Open(dir_.File("s.db"), error);
    ASSERT_TRUE(db);
    const std::string hostile = "x'); DROP TABLE server_info; --";
    EXPECT_TRUE(db->SetInfo(hostile, hostile));
    EXPECT_EQ(db->Info(hostile).value_or(""), hostile);
    EXPECT_TRUE(db->SetInfo("still", "here"));
}

TEST_F(DatabaseTest, RefusesAStoreFromANewerServerAndAFileThatIsNotADatabase) {
    std::string path = dir_.File("newer.db");
    {
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        sqlite3_exec(raw, "PRAGMA user_version=999;", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::string error;
    EXPECT_FALSE(services::Database::Open(path, error));
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;

    std::string junk = dir_.File("junk.db");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open reads it.
    std::ofstream(junk) << std::string(8192, 'j');
    error.clear();
    EXPECT_FALSE(services::Database::Open(junk, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(DatabaseTest, AStatementThatDoesNotCompileIsInvalidNotACrash) {
    std::string error;
    auto db = services::Database::Open(dir_.File("s.db"), error);
    ASSERT_TRUE(db);
    services::Statement s = db->Prepare("SELEC nothing");
    EXPECT_FALSE(s.Valid());
    EXPECT_FALSE(s.Bind(1, int64_t{1}).Step());
}

TEST_F(DatabaseTest, ALongLogIsCheckpointedByItsOwnThreadNotTheCommit) {
    std::string error;
    const std::string path = dir_.File("s.db");
    auto db = services::Database::Open(path, error);
    ASSERT_TRUE(db) << error;
    auto checkpointer = services::WalCheckpointer::Start(path, error);
    ASSERT_TRUE(checkpointer) << error;
    std::vector<int> frames;
    db->OnCommit([&](int n) {
        frames.push_back(n);
        checkpointer->Nudge(n);
    });
    // Three commits of about 500 pages each: SQLite checkpointing inside a commit would
    // have started the log afresh once it passed 1000 frames.
    const std::string page(4000, 'v');
    for (int commit = 0; commit < 3; ++commit) {
        ASSERT_TRUE(db->Run("BEGIN IMMEDIATE;"));
        // Keys never repeat across commits (0 to 499, 1000 to 1499, 2000 to 2499), so each commit
        // adds new pages to the log; k2499, read back at the end, is the last one written.
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(db->SetInfo("k" + std::to_string(commit * 1000 + i), page));
        ASSERT_TRUE(db->Run("COMMIT;"));
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_LT(frames[0], services::WalCheckpointer::kThresholdFrames);
    // A longer log after the third commit than after the second shows that the commit didn't start
    // it afresh, though the threshold was already passed.
    EXPECT_GT(frames[2], frames[1]);
    EXPECT_GT(frames[1], services::WalCheckpointer::kThresholdFrames);
    // Waits up to 5 s (500 times 10 ms), since the checkpoint happens on another thread at a time
    // the test can't know.
    for (int wait = 0; wait < 500 && checkpointer->Checkpoints() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(checkpointer->Checkpoints(), 1);

    // The database goes first: its commit callback holds a reference to the checkpointer.
    db.reset();
    checkpointer.reset();  // the last connection folds the log into the file
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    auto again = services::Database::Open(path, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Info("k2499").value_or(""), page);
}

}  // namespace
