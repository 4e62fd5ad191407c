// Designer files as a player's edit or a bad copy leaves them: every shipped file mutated
// many ways (seeded, so a failure repeats), read field by field through every kind of read.
// Nothing may escape the reader; a number past the double range costs only its own field.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/DataFile.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "combat/archer/Archer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/data/TempDir.h"
#include "run/EnemySpawner.h"
#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using MyGame::DataFile;

struct Shipped {
    std::string name;
    std::string text;
    std::vector<std::string> paths;  // every node's dotted path, containers too
};

void CollectPaths(const nlohmann::json& node, const std::string& at, std::vector<std::string>& out) {
    if (!at.empty()) out.push_back(at);
    const std::string prefix = at.empty() ? at : at + ".";
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) CollectPaths(it.value(), prefix + it.key(), out);
    } else if (node.is_array()) {
        // The first entries are enough: later ones take the same reads.
        for (size_t i = 0; i < node.size() && i < 2; ++i) CollectPaths(node[i], prefix + std::to_string(i), out);
    }
}

std::vector<Shipped> ShippedFiles() {
    std::vector<Shipped> files;
    for (const auto& entry : fs::directory_iterator(VELLISK_SOURCE_DIR "/data")) {
        if (entry.path().extension() != ".json") continue;
        Shipped f;
        f.name = entry.path().filename().string();
        std::ostringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        f.text = text.str();
        CollectPaths(nlohmann::json::parse(f.text, nullptr, true, true), "", f.paths);
        files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(), [](const Shipped& a, const Shipped& b) { return a.name < b.name; });
    return files;
}

// Values a mutation puts in place of a number or any other value.
const char* const kOddValues[] = {
    "1e999", "-1e999", "1e400", "2e308", "1e-999", "-0", "NaN", "Infinity", "18446744073709551616",
    "-9223372036854775809", "123456789012345678901234567890", "0.5", "\"7\"", "\"\xff\xfe\"", "\"\"", "null",
    "true", "[]", "{}", "[1e999, 2]", "{\"a\": 1e999}", "\"#GGGGGG\"", "-1", "4294967296",
};

size_t Pick(std::mt19937& rng, size_t n) { return n == 0 ? 0 : rng() % n; }

// The spans of number tokens in a JSON text (good enough: a digit run after a separator).
std::vector<std::pair<size_t, size_t>> NumberSpans(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool starts = (c == '-' || (c >= '0' && c <= '9')) && i > 0 &&
                            (text[i - 1] == ' ' || text[i - 1] == ':' || text[i - 1] == '[' || text[i - 1] == ',' ||
                             text[i - 1] == '\n');
        if (!starts) continue;
        size_t end = i + 1;
        while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos)
            ++end;
        spans.emplace_back(i, end - i);
        i = end;
    }
    return spans;
}

std::string Mutate(const std::string& original, std::mt19937& rng) {
    std::string t = original;
    const int edits = 1 + static_cast<int>(Pick(rng, 3));
    // Half the inputs change values only (the file mostly stays JSON, so its fields are read),
    // half change bytes too.
    const bool valuesOnly = Pick(rng, 2) == 0;
    for (int e = 0; e < edits && !t.empty(); ++e) {
        switch (valuesOnly ? Pick(rng, 2) : Pick(rng, 8)) {
            case 0:
            case 1: {  // a number becomes an odd value
                const auto spans = NumberSpans(t);
                if (spans.empty()) break;
                const auto [at, len] = spans[Pick(rng, spans.size())];
                t.replace(at, len, kOddValues[Pick(rng, std::size(kOddValues))]);
                break;
            }
            case 2:  // a byte changes
                t[Pick(rng, t.size())] = static_cast<char>(rng() & 0xff);
                break;
            case 3: {  // a significant character goes in
                static const std::string chars = "{}[],:\"\\/*0123456789eE.-+ \n\x80";
                t.insert(Pick(rng, t.size() + 1), 1, chars[Pick(rng, chars.size())]);
                break;
            }
            case 4: {  // a few bytes go
                const size_t at = Pick(rng, t.size());
                t.erase(at, 1 + Pick(rng, 8));
                break;
            }
            case 5: {  // a slice repeats
                const size_t at = Pick(rng, t.size());
                const size_t len = std::min(t.size() - at, 1 + Pick(rng, 64));
                t.insert(Pick(rng, t.size() + 1), t.substr(at, len));
                break;
            }
            case 6:  // the file is cut short
                t.resize(Pick(rng, t.size()));
                break;
            case 7: {  // a value nests far deeper than any file
                const auto spans = NumberSpans(t);
                if (spans.empty()) break;
                const auto [at, len] = spans[Pick(rng, spans.size())];
                const size_t depth = Pick(rng, 2) ? 300 : 20000;
                t.replace(at, len, std::string(depth, '[') + "1" + std::string(depth, ']'));
                break;
            }
        }
    }
    return t;
}

// Every read a loader may make of a field.
void ReadEverything(const DataFile& f, const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        (void)f.Has(p);
        (void)f.Get<bool>(p, false);
        (void)f.Get<std::string>(p, "x");
        (void)f.Get(p, 1, -1000, 1000);
        (void)f.Get(p, int64_t{1}, std::numeric_limits<int64_t>::lowest(), std::numeric_limits<int64_t>::max());
        (void)f.Get(p, 1u, 0u, 100u);
        (void)f.Get(p, 1.0f, 0.0f, 1e6f);
        (void)f.Get(p, 1.0, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        (void)f.Cost(p, 5, 1000);
        (void)f.Numbers<float>(p, 0.0f, 100.0f);
        (void)f.Numbers<int>(p, 0, 100, -1);
        (void)f.Array(p);
        (void)MyGame::ColorOr(f, p, engine::Color{});
        const std::vector<DataFile> records = f.Records(p);
        (void)f.ReplacesDefault(p, records.size());
        for (const DataFile& r : records) {
            (void)r.Get<std::string>("id", "");
            (void)r.Get("level", 0, 0, 10);
        }
    }
}

}  // namespace

TEST(DataFileMutation, NoMutationOfAShippedFileEscapesTheReader) {
    const std::vector<Shipped> files = ShippedFiles();
    ASSERT_GE(files.size(), 40u) << "every shipped designer file";
    std::mt19937 rng(20261230);
    constexpr int kPerFile = 30;
    int inputs = 0, escapes = 0, loaded = 0;
    engine::LogCapture logs;
    for (const Shipped& file : files) {
        for (int i = 0; i < kPerFile; ++i) {
            const std::string text = Mutate(file.text, rng);
            ++inputs;
            try {
                const DataFile f = DataFile::FromText(file.name, text);
                loaded += f.Loaded() ? 1 : 0;
                ReadEverything(f, file.paths);
            } catch (const std::exception& e) {
                ++escapes;
                ADD_FAILURE() << file.name << " mutation " << i << " escaped: " << e.what();
            }
            logs.Clear();
        }
    }
    std::cout << "[mutation] " << inputs << " inputs over " << files.size() << " files, " << loaded
              << " still read as objects, " << escapes << " escapes\n";
    EXPECT_EQ(escapes, 0);
    EXPECT_GT(loaded, inputs / 4) << "many mutations still leave a readable file: the reads were exercised";
}

// A number past the double range refuses only its own field, named with its file; the rest of
// the file is read, and a file with nothing but such numbers still loads.
TEST(DataFileMutation, ANumberPastTheDoubleRangeFallsBackForItsFieldOnly) {
    struct Case {
        const char* text;
        const char* path;
        const char* warning;
    };
    const std::string hugeInteger = "{\"huge\": 1" + std::string(400, '0') + ", \"range\": 7}";
    const Case cases[] = {
        {R"({"archer": {"baseFireRate": 1e999, "range": 7}})", "archer.baseFireRate",
         "archer.json: field 'archer.baseFireRate': number out of range: 1e999; using the default"},
        {R"({"kinds": [{"speed": 2}, {"speed": -1E+400}], "range": 7})", "kinds.1.speed",
         "archer.json: field 'kinds.1.speed': number out of range: -1E+400; using the default"},
        {R"({"list": [1, 1e999, 3], "range": 7 /* a comment */})", "list.1",
         "archer.json: field 'list.1': number out of range: 1e999; using the default"},
        {R"({"huge": 123456789e400, "range": 7})", "huge",
         "archer.json: field 'huge': number out of range: 123456789e400; using the default"},
        {hugeInteger.c_str(), "huge", "archer.json: field 'huge': number out of range: 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture logs;
        const DataFile f = DataFile::FromText("archer.json", c.text);
        ASSERT_TRUE(f.Loaded());
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, c.warning));
        EXPECT_EQ(f.Get(c.path, 2.5, 0.0, 10.0), 2.5);
        if (f.Has("range")) {
            EXPECT_EQ(f.Get("range", 0, 0, 10), 7) << "the rest of the file still reads";
        }
    }
    // The list keeps its other entries in place.
    engine::LogCapture logs;
    const DataFile list = DataFile::FromText("a.json", R"({"list": [1, 1e999, 3]})");
    EXPECT_EQ(list.Numbers<int>("list", -5, 10, -1), (std::vector<int>{1, -1, 3}));

    // More of them than any real file has: the file counts as broken, nothing is thrown.
    std::string many = "{\"a\": [";
    for (int i = 0; i < 100; ++i) many += (i ? ", " : "") + std::string("1e999");
    many += "]}";
    EXPECT_FALSE(DataFile::FromText("many.json", many).Loaded());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "many.json: not valid JSON"));

    // Nesting past any file's depth is refused whole, naming where.
    const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(DataFile::FromText("deep.json", deep).Loaded());
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "deep.json: not valid JSON (nested deeper than 256 levels"));
}

// The whole game on shipped data whose numbers are all past the double range: every scene part
// builds, the archer stands on the wall and shoots, and the warnings name file and field.
TEST(DataFileMutation, TheGameRunsOnDataWhoseNumbersAreAllOutOfRange) {
    engine::testing::TempDir content, save;
    for (const auto& entry : fs::directory_iterator(VELLISK_SOURCE_DIR "/data")) {
        std::ostringstream in;
        in << std::ifstream(entry.path()).rdbuf();
        std::string text = in.str();
        const auto spans = NumberSpans(text);
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) text.replace(it->first, it->second, "1e999");
        std::ofstream(fs::path(content.Path()) / entry.path().filename()) << text;
    }
    engine::LogCapture logs;
    LegendaryPrefixDatabase::SetInstance(nullptr);  // kept for the process once read
    vtest::PrepareHeadlessRun(save.Path(), 7);
    engine::LaunchOptions::Current().contentDir = content.Path();
    engine::Application::SetContentPath(content.Path());
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
    vtest::StepHeadless(20);

    ASSERT_NE(Archer::Instance, nullptr);
    ASSERT_NE(EnemySpawner::Instance, nullptr);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "archer.json: field 'archer.baseFireRate': number out of range"));
    for (const auto& line : logs.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    vtest::EndHeadlessRun();
    LegendaryPrefixDatabase::SetInstance(nullptr);
}
