/*
 * Runs one table of field descriptions over small JSON texts and checks the struct it fills and
 * the warnings logged on the way. KnobTable ties each JSON name to a member of Knobs and its
 * limits; Read starts from a fresh Knobs and hands it to ApplyTuning, which changes it in place,
 * so whatever a text leaves out shows its default. The last test builds a table of its own for
 * entries that bring their own reading code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/TuningTable.h"
#include "engine/core/Log.h"

using MyGame::ApplyTuning;
using MyGame::DataFile;
using engine::LogLevel;

namespace {

// Files give these by name; the number 2 is refused even though it is the value of Fly.
enum class Mode { Walk, Run, Fly };

// Kept apart from Knobs to show that a table for a derived struct can also fill members of its
// base.
struct Base {
    float speed = 2.0f;
};

// The defaults lie within the limits set in KnobTable and differ from what ReadsEveryKindOfEntry
// loads, so an entry that did nothing would be noticed there.
struct Knobs : Base {
    bool enabled = true;
    int count = 3;
    double health = 10.0;
    float scale = 1.0f;
    std::string tag = "arrow";
    int price = 50;
    Mode mode = Mode::Walk;
    std::vector<float> steps{1.0f, 2.0f};
    std::vector<int> extras{7};
    // A pointer to member cannot name offset.x directly, so its table entry takes a function that
    // returns a reference to it.
    struct {
        float x = 0.0f;
    } offset;
};

using Table = MyGame::TuningTable<Knobs>;

const Table& KnobTable() {
    // The extra last arguments matter: 0.9f replaces the member's 1.0f when "scale" is absent, and
    // true lets "extras" be emptied by [], which "steps" refuses.
    static const Table table{
        Table::Field("enabled", &Knobs::enabled),
        Table::Field("count", &Knobs::count, 0, 10),
        Table::Field("health", &Knobs::health, 1.0, 1e300),
        Table::Field("speed", &Base::speed, 0.0f, 50.0f),
        Table::Field("scale", &Knobs::scale, 0.1f, 5.0f, 0.9f),
        Table::Field("tag", &Knobs::tag),
        Table::Cost("price", &Knobs::price, 1000),
        Table::Enum("mode", &Knobs::mode, {{"Walk", Mode::Walk}, {"Run", Mode::Run}, {"Fly", Mode::Fly}}),
        Table::List("steps", &Knobs::steps, 0.0f, 10.0f),
        Table::List("extras", &Knobs::extras, 0, 100, true),
        Table::Field("offsetX", [](Knobs& k) -> float& { return k.offset.x; }, -1.0f, 1.0f),
    };
    return table;
}

// The prefix is put straight in front of each entry's name, so it must bring its own dot, as in
// "archer."; left empty, fields are read from the top level.
Knobs Read(std::string_view text, std::string_view prefix = {}) {
    Knobs k;
    ApplyTuning(DataFile::FromText("knobs.json", text), KnobTable(), k, prefix);
    return k;
}

}  // namespace

TEST(TuningTable, ReadsEveryKindOfEntry) {
    engine::LogCapture logs;
    const Knobs k = Read(R"({"enabled": false, "count": 8, "health": 1e200, "speed": 4.5, "scale": 2,
        "tag": "bolt", "price": 0, "mode": "Fly", "steps": [0.5, 3], "extras": [], "offsetX": -4})");
    EXPECT_FALSE(k.enabled);
    EXPECT_EQ(k.count, 8);
    // 1e200 is far past a float's range, so this fails if the value passes through a float
    // anywhere.
    EXPECT_EQ(k.health, 1e200);
    EXPECT_EQ(k.speed, 4.5f) << "a member of the record's base";
    EXPECT_EQ(k.scale, 2.0f);
    EXPECT_EQ(k.tag, "bolt");
    EXPECT_EQ(k.price, 0);
    EXPECT_EQ(k.mode, Mode::Fly);
    EXPECT_EQ(k.steps, (std::vector<float>{0.5f, 3.0f}));
    EXPECT_TRUE(k.extras.empty()) << "[] replaces a list that may be empty";
    EXPECT_EQ(k.offset.x, -1.0f) << "a nested member, clamped";
    // Only offsetX is out of range. A price of 0 and an empty "extras" are accepted without a
    // warning.
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'offsetX': out of range [-1.0, 1.0]: -4.0; clamped to -1.0"));
}

TEST(TuningTable, MissingFieldsKeepTheRecordsDefaultsOrTheGivenOne) {
    engine::LogCapture logs;
    const Knobs k = Read("{}");
    const Knobs fresh;
    EXPECT_EQ(k.enabled, fresh.enabled);
    EXPECT_EQ(k.count, fresh.count);
    EXPECT_EQ(k.speed, fresh.speed);
    EXPECT_EQ(k.tag, fresh.tag);
    EXPECT_EQ(k.mode, fresh.mode);
    EXPECT_EQ(k.steps, fresh.steps);
    EXPECT_EQ(k.extras, fresh.extras);
    EXPECT_EQ(k.scale, 0.9f) << "the entry's own default, not the member's";
    // A missing field is normal and logs nothing; only a present but unusable one warns.
    EXPECT_TRUE(logs.Lines().empty());
}

// Each bad field warns with the file, the field and why, keeps its default, and costs
// nothing else: "count" beside each bad field still reads.
TEST(TuningTable, ABadFieldWarnsWithFileFieldAndReasonAndKeepsItsDefault) {
    struct Case {
        const char* json;
        const char* warning;
        // Most rows log one line. For ["a"] there are two: one for the entry and one for the list
        // left with nothing usable.
        size_t lines = 1;
    };
    // A speed of 400 is clamped to 50, but a price of -5 is not raised to 0, as that would make
    // the item free; it falls back to the default 50.
    const Case cases[] = {
        {R"("enabled": 1)", "knobs.json: field 'enabled': expected true or false, found number 1; using the default"},
        {R"("tag": 4)", "knobs.json: field 'tag': expected text, found number 4; using the default"},
        {R"("health": "lots")", "knobs.json: field 'health': expected a number, found string \"lots\"; using the default"},
        {R"("speed": 400)", "knobs.json: field 'speed': out of range [0.0, 50.0]: 400.0; clamped to 50.0"},
        {R"("scale": true)", "knobs.json: field 'scale': expected a number, found boolean true; using the default"},
        {R"("price": -5)", "knobs.json: field 'price': a cost below 0 (-5); 0 would be free; using the default"},
        {R"("mode": "Swim")", "knobs.json: field 'mode': not Walk, Run or Fly: \"Swim\"; using the default"},
        {R"("mode": 2)", "knobs.json: field 'mode': expected text, found number 2; using the default"},
        {R"("steps": [])", "knobs.json: field 'steps': empty list; using the default"},
        {R"("steps": ["a"])", "knobs.json: field 'steps': no usable entries; using the default", 2},
        {R"("steps": 3)", "knobs.json: field 'steps': expected an array of numbers, found number 3"},
    };
    const Knobs fresh;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::LogCapture logs;
        const Knobs k = Read(std::string("{\"count\": 9, ") + c.json + "}");
        EXPECT_TRUE(logs.Contains(LogLevel::Warning, c.warning));
        EXPECT_EQ(logs.Lines().size(), c.lines);
        EXPECT_EQ(k.count, 9);
        // Speed is not compared in this loop because the row with 400 changes it to 50; the check
        // after the loop covers it.
        EXPECT_EQ(k.enabled, fresh.enabled);
        EXPECT_EQ(k.tag, fresh.tag);
        EXPECT_EQ(k.health, fresh.health);
        EXPECT_EQ(k.scale, 0.9f) << "absent or unusable, the entry's own default";
        EXPECT_EQ(k.price, fresh.price);
        EXPECT_EQ(k.mode, fresh.mode);
        EXPECT_EQ(k.steps, fresh.steps);
    }
    EXPECT_EQ(Read(R"({"speed": 400})").speed, 50.0f) << "clamped, not defaulted";
}

TEST(TuningTable, AListReplacesItsDefaultOnlyWithUsableEntries) {
    engine::LogCapture logs;
    // 4 stays, "x" is left out and 40 comes down to 10. The result replaces the default {1, 2} as
    // a whole and is not merged with it.
    EXPECT_EQ(Read(R"({"steps": [4, "x", 40]})").steps, (std::vector<float>{4.0f, 10.0f}));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'steps.1': expected a number"));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'steps.2': out of range [0.0, 10.0]"));
    EXPECT_EQ(Read(R"({"extras": [5, 500]})").extras, (std::vector<int>{5, 100}));
}

TEST(TuningTable, APrefixReadsASubObjectAndRecordsCarryTheirIndex) {
    {
        engine::LogCapture logs;
        const Knobs k = Read(R"({"count": 1, "archer": {"count": 6, "mode": "Jog"}})", "archer.");
        // The count of 1 at the top level is a decoy: 1 would mean the prefix was ignored, and 3
        // that nothing was read.
        EXPECT_EQ(k.count, 6);
        EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'archer.mode': not Walk, Run or Fly"));
    }
    engine::LogCapture logs;
    const auto data = DataFile::FromText("knobs.json", R"({"kinds": [{"count": 2}, {"count": 11, "tag": "x"},
        {"scout": {"enabled": 0}}]})");
    std::vector<Knobs> kinds;
    // emplace_back() adds a Knobs with its defaults and returns a reference that is filled at
    // once. The reference is not kept, so the vector may move its elements on the next round.
    for (const DataFile& kind : data.Records("kinds")) ApplyTuning(kind, KnobTable(), kinds.emplace_back());
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].count, 2);
    EXPECT_EQ(kinds[1].count, 10);
    EXPECT_EQ(kinds[1].tag, "x");
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'kinds.1.count': out of range [0, 10]: 11"));
    // The record's place and the prefix add up, giving kinds.2.scout.enabled in the warning.
    ApplyTuning(data.Records("kinds")[2], KnobTable(), kinds[2], "scout.");
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "knobs.json: field 'kinds.2.scout.enabled': expected true or false"));
}

TEST(TuningTable, ReadAndCustomEntriesTakeTheEntrysFullPath) {
    struct Tint {
        std::string hex = "#000000";
        float speed = 1.0f;
    };
    using T = MyGame::TuningTable<Tint>;
    // A Read function gets the current value and returns the one to store; a Custom function gets
    // the whole object and writes to it itself.
    const T table{
        T::Read("hex", &Tint::hex,
                [](const DataFile& d, const std::string& path, const std::string& current) {
                    const std::string v = d.Get(path, current);
                    return v.starts_with('#') ? v : current;
                }),
        T::Custom("speed", [](const DataFile& d, const std::string& path, Tint& t) {
            // The doubling comes after the clamp, so the limits bind the number in the file and
            // not the result: 3 gives 6, and 10 would give 20.
            t.speed = d.Get(path, t.speed, 0.0f, 10.0f) * 2;
        }),
    };
    Tint t;
    ApplyTuning(DataFile::FromText("k.json", R"({"a": {"hex": "#FF0000", "speed": 3}})"), table, t, "a.");
    EXPECT_EQ(t.hex, "#FF0000");
    EXPECT_EQ(t.speed, 6.0f);
    Tint u;
    // "red" is valid text, so Get returns it; the function's own test for '#' is what keeps the
    // old value.
    ApplyTuning(DataFile::FromText("k.json", R"({"hex": "red"})"), table, u);
    EXPECT_EQ(u.hex, "#000000");
}
