// The eternal flow on a small field: the fail lines come from the designer record (a blank
// one reads "Try Again"), and the reset before a new eternal run stops every flow, writes
// nothing more and leaves the new run at its first world and wave.
#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "run/EternalFlow.h"
#include "run/ManualEvents.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

// Gives the spawner a boss button and a status label before it wakes, so the tests can read both
// the fail line and the button's state.
class EternalFlowTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner(false);
        AddBossButton();
        status = engine::GameObject::Create("Status")->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).victoryText = status;
        Activate();
    }
    engine::Label* status = nullptr;
};

TEST_F(EternalFlowTest, TheFailLinesComeFromTheDesignerRecordAndABlankOneReadsTryAgain) {
    // Death and timeout each have their own text. A text of spaces alone counts as blank just like
    // an empty one, and the other text is not used in its place.
    const struct {
        std::string death, timer;
        bool timeout;
        const char* shown;
    } cases[] = {
        {"Fallen!", "Too slow", false, "Fallen!"},
        {"Fallen!", "Too slow", true, "Too slow"},
        {"   ", "Too slow", false, "Try Again"},
        {"Fallen!", "", true, "Try Again"},
    };
    for (const auto& c : cases) {
        SpawnerTuning& tuning = spawnerprobe::TuningOf(spawner);
        tuning.eternalDeathFailText = c.death;
        tuning.eternalTimerFailText = c.timer;
        // Longer than the single frame each case runs, so the previous line is still showing and
        // the new one has to replace it.
        tuning.eternalFailTextDuration = 5;
        // A timeout picks its text inside the spawner; a death hands the text to the flow
        // directly.
        if (c.timeout) spawner->ShowEternalTimeoutFeedback();
        else EternalFlow::ShowFailFeedback(*spawner, spawner->Tuning().eternalDeathFailText);
        Frame(kDt);
        EXPECT_EQ(status->text(), c.shown) << "death \"" << c.death << "\", timer \"" << c.timer << "\"";
        EXPECT_TRUE(status->gameObject()->activeSelf());
    }
}

TEST_F(EternalFlowTest, TheResetStopsEveryFlowWritesNothingMoreAndTheNewRunStartsAtItsFirstWorld) {
    // The event needs a template to bring out; the assertion further down makes sure it really
    // started, or the reset would have nothing to stop.
    spawnerprobe::TuningOf(spawner).eventEldrynoxPrefab = MakeTemplate("Eldrynox");
    spawner->runPosition.SetWorld(12);
    spawner->runPosition.SetWave(3);
    spawner->StartGame();
    Run(0.3f, false);
    // Puts world 12 in the store before the reset, as the mark that later writes would overwrite.
    spawner->SaveData();
    ASSERT_EQ(PPAdapter::GetInt("WorldNumber", 0), 12);
    spawner->StartManualEvent(static_cast<int>(ManualEvents::Id::Eldrynox));
    ASSERT_TRUE(spawner->IsManualEventRunning());
    // Leaves extra boss time behind, which must be back at 0 in the new run.
    spawner->IncreaseBossTimer(7);

    spawner->PrepareForPrestigeReset();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_FALSE(spawner->IsEventActive());
    EXPECT_FALSE(spawner->bossClock.Active());
    // The reset turns the battle flag on rather than off, so the new run heads for its boss and
    // does not start by farming.
    EXPECT_TRUE(spawner->flow.BattleBoss());
    EXPECT_FALSE(spawner->IsBossButtonVisible());
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 0);

    spawner->StartPrestigeRunFromWorldOne();
    EXPECT_TRUE(spawner->IsPrestigeBoost());
    EXPECT_EQ(spawner->WorldNumber(), 1);
    EXPECT_EQ(spawner->WaveInWorld(), 1);
    EXPECT_EQ(spawner->AdditionalBossTimer(), 0);
    EXPECT_TRUE(spawner->GetAutoContinueAfterBoss());
    // The spawner is at world 1 in memory by now, so a save that got through would change the
    // stored 12.
    spawner->SaveData();
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber", 0), 12) << "nothing is written until the reload";
    // Gives a routine that survived the reset time to start the loop again.
    Run(1.0f, false);
    EXPECT_FALSE(spawner->IsRunLoopRunning()) << "no flow comes back by itself";
}

}  // namespace
