// A save as an edit, a bad copy or an older build may leave it: every entry a real run wrote is
// mutated (records get fields of the wrong kind, numbers odd texts, natives extreme values), and
// the game starts on it and plays. No reader of the save may let an exception out of a
// component, a scene part or a task; each keeps its defaults and the game goes on.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cmath>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "cards/LegendaryPrefixDatabase.h"
#include "engine/core/Log.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TempDir.h"
#include "run/EnemySpawner.h"
#include "support/HeadlessRun.h"

namespace {

using Json = nlohmann::ordered_json;

size_t Pick(std::mt19937& rng, size_t n) { return rng() % n; }

Json OddValue(std::mt19937& rng) {
    switch (Pick(rng, 12)) {
        case 0: return "x";
        case 1: return "";
        case 2: return -1;
        case 3: return 3.5;
        case 4: return nullptr;
        case 5: return Json::array();
        case 6: return Json::object();
        case 7: return true;
        case 8: return std::numeric_limits<int64_t>::max();
        case 9: return -1e300;
        case 10: return std::string(300, 'w');
        default: return Json::array({1, "two", Json::object({{"three", 3}})});
    }
}

// Each leaf of a record changes with some chance; a container may turn into another kind.
void MutateTree(Json& node, std::mt19937& rng, int depth = 0) {
    if (node.is_object() || node.is_array()) {
        if (depth > 0 && Pick(rng, 8) == 0) {
            node = OddValue(rng);
            return;
        }
        for (auto& child : node) MutateTree(child, rng, depth + 1);
        return;
    }
    if (Pick(rng, 3) == 0) node = OddValue(rng);
}

const char* const kOddTexts[] = {"NaN", "inf", "-Infinity", "abc", "", "1e999", "-1E+400", "99999999999999999999",
                                 "1.5", "-5", "{", "[1,", "{\"mantissa\": \"x\"}", "\xff\xfe", " 7 "};

std::string MutateText(const std::string& text, std::mt19937& rng) {
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_discarded() && (j.is_object() || j.is_array()) && Pick(rng, 4) != 0) {
        MutateTree(j, rng);
        std::string out = j.dump();
        // Now and then a number the parser itself refuses.
        if (Pick(rng, 3) == 0)
            if (const size_t at = out.find_first_of("0123456789"); at != std::string::npos) out.insert(at, "1e999,");
        return out;
    }
    if (!j.is_discarded() && Pick(rng, 5) == 0) return std::string(200, '[') + std::string(200, ']');
    return kOddTexts[Pick(rng, std::size(kOddTexts))];
}

// Entries that decide whether the store counts as a save at all (the once-per-release reset
// and the slot marker): mutating them only starts a fresh game, which shows nothing.
bool Structural(const std::string& key) {
    return key.rfind("__", 0) == 0 || key.find("patch_reset") != std::string::npos;
}

// Every entry of the store, mutated with the given seed; the number changed.
int MutateStore(const std::string& path, uint32_t seed) {
    std::mt19937 rng(seed);
    engine::PrefStore store;
    store.Open(path);
    int changed = 0;
    for (const std::string& key : store.Keys()) {
        if (Structural(key)) continue;
        ++changed;
        switch (store.TypeOf(key)) {
            case engine::PrefType::Int:
                if (Pick(rng, 2)) store.SetString(key, kOddTexts[Pick(rng, std::size(kOddTexts))]);
                else store.SetInt(key, Pick(rng, 2) ? INT_MIN : INT_MAX);
                break;
            case engine::PrefType::Float:
                store.SetFloat(key, Pick(rng, 2) ? std::nanf("") : -std::numeric_limits<float>::infinity());
                break;
            default: store.SetString(key, MutateText(store.GetString(key), rng)); break;
        }
    }
    store.Flush();
    return changed;
}

}  // namespace

TEST(SaveMutation, TheGameStartsAndPlaysOnEveryMutatedEntryOfARealSave) {
    engine::testing::TempDir save;
    // A real save: a fresh start that plays for a while.
    vtest::BootHeadlessRun(save.Path(), 7);
    vtest::StepHeadless(20);
    vtest::EndHeadlessRun();
    const std::string original = save.File("prefs.db.original");
    std::filesystem::copy_file(save.File("prefs.db"), original);

    int rounds = 0, entries = 0, escapes = 0;
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        std::filesystem::copy_file(original, save.File("prefs.db"), std::filesystem::copy_options::overwrite_existing);
        entries += MutateStore(save.File("prefs.db"), seed);
        ++rounds;
        engine::LogCapture logs;
        vtest::BootHeadlessRun(save.Path(), 7);
        vtest::StepHeadless(15);
        EXPECT_NE(EnemySpawner::Instance, nullptr) << "the game scene runs";
        for (const auto& line : logs.Lines()) {
            if (line.level != engine::LogLevel::Error) continue;
            const bool escaped = line.text.find("Exception in") != std::string::npos ||
                                 line.text.find(" failed: ") != std::string::npos ||
                                 line.text.find("Async task failed") != std::string::npos;
            if (!escaped) continue;
            ++escapes;
            ADD_FAILURE() << line.text;
        }
        vtest::EndHeadlessRun();
    }
    LegendaryPrefixDatabase::SetInstance(nullptr);
    std::cout << "[save mutation] " << rounds << " starts on " << entries << " mutated entries, " << escapes
              << " escapes\n";
    EXPECT_GT(entries, 3 * 40) << "the run wrote a real save";
    EXPECT_EQ(escapes, 0);
}
