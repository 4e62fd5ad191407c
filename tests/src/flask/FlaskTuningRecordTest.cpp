// The flask's designer record: replaced whole, and the repair of the eternal mythic effects it
// makes as the flask wakes (only the mythic ones, once each, in the designer's order, else the
// default list).
#include "flask/FlaskTuningRecord.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/flask/FlaskTestSupport.h"

namespace {

using E = EternalMythicEffect;
using Effects = std::vector<E>;

// Each case goes through Replace and then RepairMythicEffects on a record of its own, so nothing
// carries over from one list to the next.
TEST(FlaskTuningRecord, TheRepairKeepsEachMythicEffectOnceInOrderElseTheDefaults) {
    const Effects defaults = FlaskTuning::DefaultEternalMythicEffects();
    // Three cases expect the defaults. Were that list empty, a repair that merely cleared
    // everything would pass them.
    ASSERT_FALSE(defaults.empty());
    struct Case {
        const char* what;
        Effects given, kept;
    };
    // The casts pin the range by number: 10 and 13 are kept, 9 and 14 are dropped. The last case
    // gives 13 before 10 and expects that order back, so a repair that sorted the list would fail.
    const Case cases[] = {
        {"a stat effect goes, a repeat goes", {E::GrenadeSizePercent, E::DoubleDamage, E::DoubleDamage}, {E::DoubleDamage}},
        {"the designer's order stands",
         {E::Gold24Hours, E::FutureEternalSouls, E::None, E::DoubleHealth, E::Gold24Hours},
         {E::Gold24Hours, E::FutureEternalSouls, E::DoubleHealth}},
        {"nothing mythic left: the defaults", {E::BoomerangExtraBounces, E::PiercingExtraArrows}, defaults},
        {"an empty list: the defaults", {}, defaults},
        {"just outside the mythic range on both sides", {static_cast<E>(9), static_cast<E>(14)}, defaults},
        {"the range's ends are mythic", {static_cast<E>(13), static_cast<E>(10)}, {E::Gold24Hours, E::FutureEternalSouls}},
    };
    for (const Case& c : cases) {
        FlaskTuning tuning;
        tuning.eternalMythicEffects = c.given;
        // A marker in a field the repair has no business with; it must still read 77 afterwards.
        tuning.eternalGoldMinutesRare = 77;
        FlaskTuningRecord record;
        record.Replace(tuning);
        record.RepairMythicEffects();
        EXPECT_EQ(record.Get().eternalMythicEffects, c.kept) << c.what;
        EXPECT_EQ(record.Get().eternalGoldMinutesRare, 77) << c.what << ": the rest of the record stays";
        record.RepairMythicEffects();
        EXPECT_EQ(record.Get().eternalMythicEffects, c.kept) << c.what << ": a second repair changes nothing";
    }
}

TEST(FlaskTuningRecord, AReplacementLeavesNothingOfTheRecordBefore) {
    FlaskTuningRecord record;
    FlaskTuning first;
    // One list and one plain number are changed, so a replacement that merged lists or skipped
    // scalars would show.
    first.levelConfigs.resize(3);
    first.dragonRerollCost = 9;
    record.Replace(first);
    ASSERT_EQ(record.Get().levelConfigs.size(), 3u);
    record.Replace(FlaskTuning{});
    EXPECT_TRUE(record.Get().levelConfigs.empty());
    // Compared with a fresh FlaskTuning, so the test holds when the default cost is retuned.
    EXPECT_EQ(record.Get().dragonRerollCost, FlaskTuning{}.dragonRerollCost);
}

class FlaskTuningRecordWake : public flasktest::FlaskTest {};

TEST_F(FlaskTuningRecordWake, AFlaskWakesOnTheRepairedRecord) {
    MakeBank();
    // The callback spoils the record before the flask wakes. The test never calls the repair
    // itself, so the single DoubleHealth below has to come from waking.
    FlaskManagerBody* flask = MakeFlask(flasktest::DefaultLevels(), 0, [](FlaskManagerBody& f) {
        Retune(f, [](FlaskTuning& t) { t.eternalMythicEffects = {E::DoubleHealth, E::GrenadeSizePercent, E::DoubleHealth}; });
    });
    EXPECT_EQ(flask->Tuning().eternalMythicEffects, Effects{E::DoubleHealth});
}

}  // namespace
