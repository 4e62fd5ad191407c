#include <gtest/gtest.h>

#include "app/data/DataFile.h"
#include "engine/core/Log.h"

using MyGame::DataFile;

TEST(DataFile, ReadsDottedPathsAndKeepsDefaultsOnBadFields) {
    engine::LogCapture logs;
    auto f = DataFile::FromText("castle.json", R"({"castle": {"maxHealth": 250, "name": 3}, "kinds": [1, 2]})");
    EXPECT_TRUE(f.Loaded());
    EXPECT_EQ(f.Get("castle.maxHealth", 100), 250);
    EXPECT_EQ(f.Get("castle.missing", 7), 7);
    EXPECT_EQ(f.Get<std::string>("castle.name", "keep"), "keep");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "castle.json: field 'castle.name'"));
    EXPECT_EQ(f.Array("kinds").size(), 2u);
    EXPECT_TRUE(f.Array("castle").empty());
}

TEST(DataFile, InvalidJsonFallsBackToDefaultsWithAWarning) {
    engine::LogCapture logs;
    auto f = DataFile::FromText("bad.json", "{ not json");
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(f.Get("x", 3.5f), 3.5f);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "bad.json: not valid JSON"));
}

TEST(DataFile, RefusesPathsInNames) {
    engine::LogCapture logs;
    DataFile f("../secret.json");
    EXPECT_FALSE(f.Loaded());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "refusing"));
}
