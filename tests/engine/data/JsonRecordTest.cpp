/*
 * Pins the JSON text of records declared with VELLISK_RECORD, in both directions. Item and Save
 * cover the supported field kinds, nested records and lists included; Sample fills a Save, and
 * kCompact is the exact text expected for it. ToText and FromText are checked against that pair,
 * then with missing, unknown and malformed fields, and once more under comma-decimal locales.
 */
#include "engine/data/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/BigDouble.h"
#include "engine/data/CommaLocale.h"

namespace records {

// The values have gaps, so the text shows that the number is written and not the position: Staff
// is third in the list but appears as 7.
enum class Kind { Bow = 0, Sword = 2, Staff = 7 };

struct Item {
    // The initial values matter to the tests: a field missing from the text keeps them.
    std::string id = "none";
    int level = 1;
    bool operator==(const Item&) const = default;
};
// The struct itself offers no list of its fields, so they are named again here, in the order the
// text is expected to have.
VELLISK_RECORD(Item, id, level)

struct Save {
    int coins = 0;
    float speed = 1.5f;
    double ratio = 0.25;
    bool sound = true;
    std::string name = "hero";
    Kind kind = Kind::Bow;
    Item equipped;
    std::vector<int> levels;
    std::vector<Item> items;
    engine::BigDouble gold;
    int64_t ticks = 0;
    std::vector<float> weights;
    bool operator==(const Save&) const = default;
};
// A field added to Save has to be listed here too, or the text cannot carry it. The round-trip
// test notices once Sample gives that field something other than its default, since == compares
// all members.
VELLISK_RECORD(Save, coins, speed, ratio, sound, name, kind, equipped, levels, items, gold, ticks, weights)

}  // namespace records

namespace engine::json {
namespace {

using records::Item;
using records::Kind;
using records::Save;

// Each field gets a value different from its default, so one lost on the way cannot pass
// unnoticed.
Save Sample() {
    Save s;
    s.coins = 1250;
    // Must be written as 0.1, the shortest text that gives the same float. Widened to double
    // first, it would come out as 0.10000000149011612.
    s.speed = 0.1f;
    s.ratio = 1.0 / 3;
    s.sound = false;
    s.name = "Ana \"the\" \xc3\xa9lue";
    s.kind = Kind::Staff;
    s.equipped = {"bow_7", 3};
    s.levels = {1, 2, 3};
    s.items = {{"a", 1}, {"b", 20}};
    // 1.5e357 is beyond the range of a double, so mantissa and exponent have to travel as separate
    // numbers.
    s.gold = BigDouble(1.5, 357);
    s.ticks = 639339552000000000;
    s.weights = {0.5f, 0.2f};
    return s;
}

constexpr const char* kCompact =
    R"({"coins":1250,"speed":0.1,"ratio":0.3333333333333333,"sound":false,"name":"Ana \"the\" élue",)"
    R"("kind":7,"equipped":{"id":"bow_7","level":3},"levels":[1,2,3],)"
    R"("items":[{"id":"a","level":1},{"id":"b","level":20}],"gold":{"mantissa":1.5,"exponent":357},)"
    R"("ticks":639339552000000000,"weights":[0.5,0.2]})";

TEST(JsonRecord, CompactTextIsGolden) {
    EXPECT_EQ(ToText(Sample()), kCompact);
    // A default record writes all its fields too, with empty lists as [] and a zero mantissa as
    // 0.0.
    EXPECT_EQ(ToText(Save{}),
              R"({"coins":0,"speed":1.5,"ratio":0.25,"sound":true,"name":"hero","kind":0,)"
              R"("equipped":{"id":"none","level":1},"levels":[],"items":[],)"
              R"("gold":{"mantissa":0.0,"exponent":0},"ticks":0,"weights":[]})");
}

TEST(JsonRecord, IndentedTextIsGolden) {
    EXPECT_EQ(ToText(Item{"bow_7", 3}, Layout::Indented), "{\n    \"id\": \"bow_7\",\n    \"level\": 3\n}");
    Save s;
    s.levels = {4};
    const std::string text = ToText(s, Layout::Indented);
    EXPECT_NE(text.find("\n    \"levels\": [\n        4\n    ],\n"), std::string::npos) << text;
    EXPECT_EQ(FromText<Save>(text).value, s);
}

TEST(JsonRecord, RoundTripsEveryField) {
    const auto read = FromText<Save>(kCompact);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, Sample());
    EXPECT_TRUE(read.error.empty());
    // Text to record to text must give the same characters, not just an equal record.
    EXPECT_EQ(ToText(*read.value), kCompact);
}

TEST(JsonRecord, MissingFieldsKeepDefaultsAndUnknownFieldsAreSkipped) {
    // The null for name counts as missing, so "hero" stays. The unknown field is stepped over
    // whole, with the nested list and object inside it.
    const auto read = FromText<Save>(
        R"({"extra":{"deep":[1,{"x":null}]},"levels":[9],"coins":5,"name":null,"equipped":{"level":4}})");
    ASSERT_TRUE(read) << read.error;
    Save expected;
    expected.coins = 5;
    expected.levels = {9};
    expected.equipped.level = 4;  // and the nested id keeps its default
    EXPECT_EQ(*read.value, expected);
    // Written back, the fields come out in declaration order whatever order they came in.
    EXPECT_EQ(ToText(*read.value).rfind(R"({"coins":5,"speed":1.5,)", 0), 0u);
}

TEST(JsonRecord, ErrorsAreReportedWithTheField) {
    // Nested errors carry the path to the value, such as items[1].level. 4294967296 is 2 to the
    // 32nd and would wrap to 0 in a 32-bit int, and 9223372036854775808 is one past the largest
    // int64_t; both must be refused, not cut down.
    const struct {
        const char* text;
        const char* error;  // a fragment of the message
    } cases[] = {
        {"", "parse error"},
        {"{", "parse error"},
        {R"({"coins":1} trailing)", "parse error"},
        {"[1,2]", "expected an object"},
        {R"({"coins":"ten"})", "field 'coins': expected a number"},
        {R"({"coins":1e20})", "field 'coins': number out of range"},
        {R"({"coins":4294967296})", "field 'coins': number out of range"},
        {R"({"coins":2.5})", "field 'coins': expected a whole number"},
        {R"({"ticks":9223372036854775808})", "field 'ticks': number out of range"},
        {R"({"speed":1e300})", "field 'speed': number out of range"},
        {R"({"speed":"fast"})", "field 'speed'"},
        {R"({"sound":1})", "field 'sound'"},
        {R"({"name":5})", "field 'name'"},
        {R"({"kind":"Bow"})", "field 'kind'"},
        {R"({"levels":{}})", "field 'levels': expected an array"},
        {R"({"levels":[1,"2"]})", "field 'levels[1]'"},
        {R"({"items":[{"id":"a"},{"level":"x"}]})", "field 'items[1].level'"},
        {R"({"equipped":[]})", "field 'equipped': expected an object"},
        {R"({"gold":5})", "field 'gold'"},
        {R"({"gold":{"mantissa":"big"}})", "field 'gold'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = FromText<Save>(c.text);
        EXPECT_FALSE(read);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
    // Numbers that fit are taken whatever their JSON spelling.
    const auto read = FromText<Save>(R"({"coins":-2147483648,"ticks":4.0,"ratio":7,"speed":-0})");
    // 4.0 is accepted for an integer field because it is whole, while 2.5 was refused above.
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value->coins, INT32_MIN);
    EXPECT_EQ(read.value->ticks, 4);
    EXPECT_EQ(read.value->ratio, 7.0);
}

TEST(JsonRecord, InvalidUtf8IsReplacedNotThrown) {
    Item item{"bad \xff\xfe bytes", 1};
    const std::string text = ToText(item);
    // Each of the two invalid bytes becomes its own U+FFFD, the bytes ef bf bd.
    EXPECT_EQ(text, "{\"id\":\"bad \xef\xbf\xbd\xef\xbf\xbd bytes\",\"level\":1}");
}

TEST(JsonRecord, TextIgnoresTheLocale) {
    // The C and C++ libraries keep separate locales, and a C++ locale built from a custom facet
    // has no name and leaves the C one alone, so both are switched. Where no comma C locale is
    // installed, the C++ half is still tested.
    testing::CommaCppLocale cpp;
    testing::CommaCLocale c;
    EXPECT_EQ(ToText(Sample()), kCompact);
    const auto read = FromText<Save>(kCompact);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, Sample());
}

}  // namespace
}  // namespace engine::json
