/*
 * Feeds short JSON texts to DataFile and checks both the value a read returns and the warning it
 * logs. Most tests use FromText, which takes the text directly; two go through the constructor
 * that takes a file name, and one of those first points the shared content path at a temporary
 * folder. A LogCapture has to exist before the step it observes: a broken text warns when it is
 * loaded, a bad field when it is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fstream>

#include "app/data/DataFile.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/TempDir.h"

using MyGame::DataFile;

namespace {

// The whole of the type as the range, to see conversion on its own.
template <class T>
T Any(const DataFile& f, std::string_view path, T fallback) {
    // The lower bound is lowest(), not min(): for float and double min() is the smallest positive
    // normal number, and would shut out zero and negatives.
    return f.Get(path, fallback, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
}

// A designer number read without its range does not build; other kinds need none.
template <class T>
concept ReadableWithoutRange = requires(const DataFile& f, T v) { f.Get("x", v); };
// The concept only asks whether the two-argument call compiles, so a numeric read that becomes
// possible without limits stops the build here.
static_assert(!ReadableWithoutRange<int> && !ReadableWithoutRange<float> && !ReadableWithoutRange<double> &&
              !ReadableWithoutRange<int64_t>);
static_assert(ReadableWithoutRange<bool> && ReadableWithoutRange<std::string>);

}  // namespace

TEST(DataFile, ReadsDottedPathsAndKeepsDefaultsOnBadFields) {
    engine::LogCapture logs;
    auto f = DataFile::FromText("castle.json", R"({"castle": {"maxHealth": 250, "name": 3}, "kinds": [1, 2]})");
    EXPECT_TRUE(f.Loaded());
    EXPECT_EQ(Any(f, "castle.maxHealth", 100), 250);
    EXPECT_EQ(Any(f, "castle.missing", 7), 7);
    EXPECT_EQ(f.Get<std::string>("castle.name", "keep"), "keep");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "castle.json: field 'castle.name'"));
    EXPECT_EQ(f.Array("kinds").size(), 2u);
    // An object is not taken for a list of its members; the result is empty.
    EXPECT_TRUE(f.Array("castle").empty());
}

TEST(DataFile, InvalidJsonFallsBackToDefaultsWithAWarning) {
    engine::LogCapture logs;
    auto f = DataFile::FromText("bad.json", "{ not json");
    EXPECT_FALSE(f.Loaded());
    // A reader whose text did not parse still answers with the fallback, so a caller may read
    // fields without testing Loaded() first.
    EXPECT_EQ(Any(f, "x", 3.5f), 3.5f);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "bad.json: not valid JSON"));
}

// Files are parsed once per text: a second read shares the first one's values, an edited
// file reads anew, a broken one warns at every read, and records outlive their file.
TEST(DataFile, ReadsOfTheSameFileShareOneParseUntilItsTextChanges) {
    engine::testing::TempDir content;
    const std::string previous = engine::Application::contentPath();
    engine::Application::SetContentPath(content.Path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next DataFile opens the file.
    auto write = [&](const std::string& text) { std::ofstream(content.File("tuning.json")) << text; };
    engine::LogCapture logs;

    write(R"({"speed": 2, "kinds": [{"id": "a"}, {"id": "b"}]})");
    EXPECT_EQ(Any(DataFile("tuning.json"), "speed", 0), 2);
    // The DataFile that Records is called on is gone after this line, so the records have to keep
    // the parsed values alive themselves.
    std::vector<DataFile> kinds = DataFile("tuning.json").Records("kinds");
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1].Get<std::string>("id", ""), "b");

    // A cache that compared file sizes alone would still answer 2 here.
    write(R"({"speed": 5, "kinds": [{"id": "c"}, {"id": "d"}]})");  // same length, new values
    EXPECT_EQ(Any(DataFile("tuning.json"), "speed", 0), 5);
    EXPECT_EQ(kinds[1].Get<std::string>("id", ""), "b");  // a record keeps the text it was read from

    write("{ broken");
    for (int read = 0; read < 2; ++read) EXPECT_FALSE(DataFile("tuning.json").Loaded());
    EXPECT_EQ(logs.Count("tuning.json: not valid JSON"), 2);
    engine::Application::SetContentPath(previous);
}

TEST(DataFile, RefusesPathsInNames) {
    engine::LogCapture logs;
    DataFile f("../secret.json");
    // The refusal is logged as an Error, where a text that does not parse gives a Warning.
    EXPECT_FALSE(f.Loaded());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "refusing"));
}

// One bad field costs only that field: each unusable value falls back with a
// warning that names the file, the field's path and why.
TEST(DataFile, UnusableNumbersFallBackToTheirDefaultWithTheReason) {
    auto f = DataFile::FromText("enemies.json", R"({"a": {
        "text": "12", "half": 2.5, "big": 1e12, "huge": 3.5e38, "negative": -3e9, "flag": 1,
        "ok": 12, "whole": 7.0, "wide": 1e39, "floaty": 0.25, "word": 5}})");
    struct Case {
        const char* path;
        const char* reason;  // empty: read as is
    };
    // 1e12 is whole but above 2147483647, so it fails as an int, yet the same field reads as
    // int64_t at the end of the test. 7.0 has no fraction and counts as a whole number.
    const Case ints[] = {
        {"a.text", "expected a number, found string \"12\""},
        {"a.half", "expected a whole number from -2147483648 to 2147483647, found 2.5"},
        {"a.big", "found 1000000000000"},
        {"a.huge", "found 3.5e+38"},
        {"a.negative", "found -3000000000"},
        {"a.ok", ""},
        {"a.whole", ""},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.path);
        engine::LogCapture logs;
        // No field here holds -1, so getting it back can only mean the fallback was used.
        int v = Any(f, c.path, -1);
        if (*c.reason) {
            EXPECT_EQ(v, -1);
            EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning,
                                      std::string("enemies.json: field '") + c.path + "': "));
            EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, c.reason));
        } else {
            EXPECT_NE(v, -1);
            EXPECT_FALSE(logs.Contains(engine::LogLevel::Warning, "enemies.json"));
        }
    }
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. It falls back
    // instead of being clamped.
    EXPECT_EQ(Any(f, "a.wide", 1.5f), 1.5f) << "past a float's range";
    EXPECT_EQ(Any(f, "a.floaty", 1.5f), 0.25f);
    // Had the 1 been converted, the result would be true, so a fallback of false shows the
    // difference.
    EXPECT_EQ(f.Get("a.flag", false), false) << "a number is not true or false";
    EXPECT_EQ(f.Get<std::string>("a.word", "x"), "x");
    EXPECT_EQ(Any<int64_t>(f, "a.big", 0), 1000000000000);
}

TEST(DataFile, RangedReadsClampWithAWarning) {
    auto f = DataFile::FromText("run.json", R"({"prewarm": 4000000, "rate": 500000.0, "low": -2, "fine": 8})");
    engine::LogCapture logs;
    // 4000000 is a valid int that merely exceeds the limit, so the read gives the nearest bound,
    // 256, and not the fallback 12.
    EXPECT_EQ(f.Get("prewarm", 12, 0, 256), 256);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning,
                              "run.json: field 'prewarm': out of range [0, 256]: 4000000; clamped to 256"));
    EXPECT_EQ(f.Get("rate", 1.0f, 0.01f, 30.0f), 30.0f);
    EXPECT_EQ(f.Get("low", 3, 0, 10), 0);
    EXPECT_EQ(f.Get("fine", 3, 0, 10), 8);
    EXPECT_EQ(f.Get("missing", 3, 0, 10), 3);
}

TEST(DataFile, NumberListsClampEachEntryAndSkipTheUnusable) {
    auto f = DataFile::FromText("spawn.json", R"({"worlds": [3, 0, "7", 2.5, 9000, 12], "notList": 4})");
    engine::LogCapture logs;
    // 3 and 12 stay, 0 rises to 1, 9000 drops to 1000, and "7" and 2.5 are left out. Six entries
    // become four, so later ones move forward, while the warnings count positions as in the file.
    // A fourth argument to Numbers keeps the places by standing in for unusable entries.
    EXPECT_EQ(f.Numbers<int>("worlds", 1, 1000), (std::vector<int>{3, 1, 1000, 12}));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "spawn.json: field 'worlds.1': out of range [1, 1000]: 0"));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "field 'worlds.2': expected a number"));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "field 'worlds.3': expected a whole number"));
    // Read as floats, 2.5 is usable and only "7" is left out; 9000 and 12 both come down to 10.
    EXPECT_EQ(f.Numbers<float>("worlds", 0.0f, 10.0f), (std::vector<float>{3, 0, 2.5f, 10, 10}));
    EXPECT_TRUE(f.Numbers<int>("notList", 0, 9).empty());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "field 'notList': expected an array of numbers"));
    EXPECT_TRUE(f.Numbers<int>("absent", 0, 9).empty());
}

TEST(DataFile, RecordsCarryTheirPathIntoWarningsAndSkipNonObjects) {
    auto f = DataFile::FromText("bosses.json", R"({"kinds": [{"id": "a", "hp": "x"}, 7, {"id": "b"}], "one": 3})");
    engine::LogCapture logs;
    auto records = f.Records("kinds");
    // The 7 is dropped, so the object at kinds.2 in the file is records[1]: an index into the
    // result is not the index in the file.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "bosses.json: field 'kinds.1': expected an object"));
    EXPECT_EQ(records[0].Get<std::string>("id", ""), "a");
    EXPECT_EQ(Any(records[0], "hp", 5), 5);
    // The read asked only for "hp"; the record put its own place in the file in front.
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "bosses.json: field 'kinds.0.hp': expected a number"));
    EXPECT_EQ(records[1].Get<std::string>("id", ""), "b");
    EXPECT_TRUE(f.Records("one").empty());
    EXPECT_TRUE(f.Records("absent").empty());
}
