/*
 * Checks that a saved world number is forced into the run's range, first on the validating
 * functions alone and then in a booted game. The second test prepares a save with an out-of-range
 * world, boots, steps a few frames and asks the separate systems, which must all report the same
 * clamped maximum.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TempDir.h"
#include "flask/FlaskManagerBody.h"
#include "pets/PetManagerBody.h"
#include "rewards/MilestoneManagerBody.h"
#include "run/EnemySpawner.h"
#include "spells/SpellManagerBody.h"
#include "state/RunSaves.h"
#include "support/HeadlessRun.h"

namespace {

// The true argument widens the search to inactive objects, so a manager on a switched-off panel is
// found too.
template <class T>
T* Find() {
    return engine::FindObjectOfType<T>(true);
}

}  // namespace

TEST(RunSaves, ASavedWorldOutsideTheRunsRangeIsClampedWithAWarning) {
    struct Case {
        int saved, world;
        bool warned;
    };
    const Case cases[] = {{std::numeric_limits<int>::max(), RunSaves::kMaxWorldNumber, true},
                          {std::numeric_limits<int>::min(), 1, true},
                          {0, 1, true},
                          {RunSaves::kMaxWorldNumber, RunSaves::kMaxWorldNumber, false},
                          {42, 42, false}};
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's warning from counting for the next. The
        // maximum itself is in range and must stay silent.
        engine::LogCapture logs;
        EXPECT_EQ(RunSaves::ValidWorldNumber(c.saved), c.world) << c.saved;
        EXPECT_EQ(logs.Contains(engine::LogLevel::Warning, "[save] WorldNumber"), c.warned) << c.saved;
    }
    EXPECT_EQ(RunSaves::ValidWaveInWorld(9), RunSaves::kWavesPerWorld);
    EXPECT_EQ(RunSaves::ValidWaveInWorld(-1), 1);
}

// Every reader of the saved world, with no run up and with the run that loaded it, in a whole
// game on a save holding the largest int: the flask's pacing maths used to overflow on it.
TEST(RunSaves, EveryReaderOfTheSavedWorldTakesTheRunsRange) {
    engine::testing::TempDir save;
    vtest::PrepareSavedRun(save.Path(), 3, {{"save_WorldNumber", std::string("2147483647")}});
    // The capture starts before the boot because the warning is logged while the save loads.
    engine::LogCapture logs;
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
    vtest::StepHeadless(5);

    // These two are dereferenced below, so their absence stops the test. The spell and milestone
    // managers are checked just when the scene has them.
    ASSERT_NE(Find<FlaskManagerBody>(), nullptr);
    ASSERT_NE(Find<EnemySpawner>(), nullptr);
    EXPECT_EQ(Find<EnemySpawner>()->WorldNumber(), RunSaves::kMaxWorldNumber);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[save] WorldNumber 2147483647 out of range"));
    const int max = RunSaves::kMaxWorldNumber;
    EXPECT_EQ(Find<FlaskManagerBody>()->GetPacingWorldNumber(), max);
    EXPECT_EQ(RunSaves::SavedWorldNumber(), max);
    EXPECT_EQ(PetManagerBody::GetCurrentWorldNumberForUnlockChecks(), max);
    if (auto* spells = Find<SpellManagerBody>()) {
        EXPECT_EQ(spells->GetCurrentWorldNumber(), max);
    }
    if (auto* milestones = Find<MilestoneManagerBody>()) {
        EXPECT_EQ(milestones->RunWorldNumber(), max);
    }
    EXPECT_GT(Find<FlaskManagerBody>()->GetExpectedEnemyKillsPerMinute(max), 0.0f);
    vtest::EndHeadlessRun();
}
