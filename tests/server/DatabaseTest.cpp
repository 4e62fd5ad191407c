#include "server/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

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

}  // namespace
