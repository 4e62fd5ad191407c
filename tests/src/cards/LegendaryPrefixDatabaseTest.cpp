/*
 * Checks the table of legendary prefixes: the entries in the game's data, lookup by prefix, the
 * random pick, and the texts built from an entry's values. Tests reach a database either through
 * Instance, which reads from the content path set at that moment, or through From, which parses a
 * JSON text given in the test. The shared instance, the random source and the content path outlive
 * a single test, so the fixture puts them back after each one.
 */
#include "cards/LegendaryPrefixDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/data/DataFile.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

namespace {

class LegendaryPrefixDatabaseTest : public vtest::EngineTest {
protected:
    // Without these resets a later test could meet this test's database, its scripted numbers or
    // the nonexistent content path.
    void TearDown() override {
        LegendaryPrefixDatabase::SetInstance(nullptr);
        engine::Random::SetSource(nullptr);
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        EngineTest::TearDown();
    }
    // The caller owns the database, and the entries that GetData and GetRandomPrefix hand out are
    // used only while it is alive.
    static std::unique_ptr<LegendaryPrefixDatabase> From(std::string_view text) {
        auto db = LegendaryPrefixDatabase::FromData(MyGame::DataFile::FromText("LegendaryPrefixDatabase.json", text));
        db->Initialize();
        return db;
    }
};

TEST_F(LegendaryPrefixDatabaseTest, TheGamesDataDefinesEveryPrefixOnce) {
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    ASSERT_NE(db, nullptr);
    std::set<LegendaryPrefix> seen;
    for (const auto& entry : db->allPrefixes) {
        // Stops the test on an empty entry, which the checks below would dereference.
        ASSERT_TRUE(entry);
        // insert reports false in second when the prefix was already in the set, so the failing
        // duplicate is named.
        EXPECT_TRUE(seen.insert(entry->prefixEnum).second) << LegendaryPrefixName(entry->prefixEnum);
        // FormatStatLine puts the rolled value where this marker stands; a template without it
        // would show no number.
        EXPECT_NE(entry->statLineTemplate.find("{value}"), std::string::npos) << entry->displayName;
        EXPECT_LE(entry->minValue, entry->maxValue) << entry->displayName;
        EXPECT_FALSE(entry->icon.empty()) << entry->displayName;
    }
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_EQ(seen.count(LegendaryPrefix::None), 0u);
    EXPECT_EQ(LegendaryPrefixDatabase::PrefixName(LegendaryPrefix::ArrowHaste), "Arrow Haste");
}

TEST_F(LegendaryPrefixDatabaseTest, LookupsAndPicks) {
    // Prefix 7 appears twice and prefix 0 is None, which GetData finds but the random pick leaves
    // out.
    auto db = From(R"({"allPrefixes":[
        {"prefixEnum":7,"displayName":"First","minValue":1,"maxValue":2},
        {"prefixEnum":7,"displayName":"Second"},
        {"prefixEnum":0,"displayName":"Nothing"}]})");
    EXPECT_EQ(db->GetData(LegendaryPrefix::ArrowHaste)->displayName, "First");
    EXPECT_EQ(db->GetData(LegendaryPrefix::None)->displayName, "Nothing");
    EXPECT_EQ(db->GetData(LegendaryPrefix::TornadoLift), nullptr);

    auto scripted = std::make_shared<engine::ScriptedRandom>();
    // Index 1 among the two pickable entries, First and Second, gives Second.
    scripted->Ints({1});
    engine::Random::SetSource(scripted);
    EXPECT_EQ(db->GetRandomPrefix()->displayName, "Second") << "a doubled entry counts as often as it appears";

    // With None as the sole entry nothing can be picked, the same result as for an empty table.
    EXPECT_EQ(From(R"({"allPrefixes":[{"prefixEnum":0}]})")->GetRandomPrefix(), nullptr);
    EXPECT_EQ(From("{}")->GetRandomPrefix(), nullptr);
}

TEST_F(LegendaryPrefixDatabaseTest, AMissingFileLeavesNoDatabaseAndNamesFallBack) {
    engine::Application::SetContentPath("/nonexistent-content");
    EXPECT_EQ(LegendaryPrefixDatabase::Instance(), nullptr);
    // Without a database the name is the enum's own spelling, with no space, unlike the display
    // name "Arrow Haste" above.
    EXPECT_EQ(LegendaryPrefixDatabase::PrefixName(LegendaryPrefix::GlacialAura), "GlacialAura");
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    // A failed load is not remembered, so a corrected path works without any reset.
    EXPECT_NE(LegendaryPrefixDatabase::Instance(), nullptr) << "tried again";
}

TEST_F(LegendaryPrefixDatabaseTest, TextsFillInTheValue) {
    // The empty string is the icon; then come the minimum, the maximum and the flag for whole
    // numbers.
    LegendaryPrefixData whole{LegendaryPrefix::ArrowHaste, "Arrow Haste", "Haste +{value}%", "Gives {value} haste",
                              "", 5.0f, 15.7f, true};
    // Whole values are cut, not rounded: 12.9 shows as 12, and the maximum of 15.7 as 15.
    EXPECT_EQ(LegendaryPrefixDatabase::FormatStatLine(whole, 12.9f), "Haste +12%");
    EXPECT_EQ(LegendaryPrefixDatabase::FormatDescription(whole), "Gives [5-15] haste");
    LegendaryPrefixData frac = whole;
    frac.valueIsInteger = false;
    // Other values show one decimal, so 1.24 becomes 1.2 and the minimum of 5 becomes 5.0.
    EXPECT_EQ(LegendaryPrefixDatabase::FormatStatLine(frac, 1.24f), "Haste +1.2%");
    EXPECT_EQ(LegendaryPrefixDatabase::FormatDescription(frac), "Gives [5.0-15.7] haste");
}

}  // namespace
