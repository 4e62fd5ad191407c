/*
 * Checks what the spawner keeps of a run between sessions and the small rules it answers from that
 * state. Most tests put values in the PPAdapter store or set them on the live spawner, then
 * compare its getters with the stored keys. Saved values are read as the spawner wakes, so stored
 * keys have to be in place before MakeSpawner, or before Activate when the spawner is made
 * inactive first.
 */
#include "run/EnemySpawnerBody.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/save/SaveSlotManager.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

class RunState : public runtest::RunField {};

TEST(EnemySpawnerWorldAndStage, LinearWorldsMapToWorldAndStage) {
    // Ten stages make one world: linear 20 is still world 2 stage 10, and 21 opens world 3 at
    // stage 1. Zero and negative input reads as world 1 stage 1.
    struct Case {
        int linear, world, stage;
    } cases[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {10, 1, 10}, {11, 2, 1}, {20, 2, 10}, {21, 3, 1}, {100, 10, 10}};
    for (auto c : cases) {
        int w = 0, s = 0;
        EnemySpawnerBody::GetWorldAndStage(c.linear, w, s);
        EXPECT_EQ(w, c.world) << c.linear;
        EXPECT_EQ(s, c.stage) << c.linear;
    }
}

TEST_F(RunState, SavedRunSurvivesARestartAndABossWaveComesBackAsFarming) {
    // Made inactive so that the boss button is in place before Activate wakes the spawner.
    MakeSpawner(false);
    AddBossButton();
    Activate();
    spawner->runPosition.SetWorld(27);
    spawner->runPosition.SetWave(5);
    spawner->bossClock.SetBonus(4.5f);
    spawner->flow.SetWavesSinceLastEvent(12);
    spawner->flow.SetBattleBoss(true);
    spawner->firstBossGuide.SetDone(true);
    spawner->winStreak.Set(3);
    spawner->SaveData();
    EXPECT_FALSE(Store().HasPendingChanges()) << "SaveData flushes";
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld", 0), 5);

    RestartGame();
    MakeSpawner(false);
    engine::Button* button = AddBossButton();
    // Hidden before the wake, so finding it shown afterwards proves that the load itself brought
    // it back.
    button->gameObject()->SetActive(false);
    Activate();
    EXPECT_EQ(spawner->WorldNumber(), 27);
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_TRUE(button->gameObject()->activeSelf()) << "farming wave 4 offers the boss again";
    EXPECT_FLOAT_EQ(spawner->bossClock.Bonus(), 4.5f);
    EXPECT_EQ(spawner->flow.WavesSinceLastEvent(), 12);
    EXPECT_TRUE(spawner->firstBossGuide.Done());
    EXPECT_EQ(spawner->winStreak.Value(), 3);
}

TEST_F(RunState, WakeRepairsStoredFlagsAndStreak) {
    PPAdapter::SetInt("IsPrestigeBoostActive", 1);
    PPAdapter::SetInt("PrestigePausedByRevive", 1);
    PPAdapter::SetInt("AutoContinueAfterBoss", 0);
    PPAdapter::SetInt("NormalBossWinStreak", -2);
    MakeSpawner();
    EXPECT_FALSE(spawner->IsPrestigeBoost());
    // The fallback of -1 tells a key that was written as 0 from one that was removed.
    EXPECT_EQ(PPAdapter::GetInt("IsPrestigeBoostActive", -1), 0);
    EXPECT_EQ(PPAdapter::GetInt("PrestigePausedByRevive", -1), 0);
    EXPECT_TRUE(spawner->flow.AutoContinue());
    EXPECT_EQ(PPAdapter::GetInt("AutoContinueAfterBoss", -1), 1);
    // A stored streak below 1 is raised to 1, here from -2.
    EXPECT_EQ(spawner->winStreak.Value(), 1);
}

TEST_F(RunState, EternalSlotStreakIsAlwaysOneAndNeverWritten) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    PPAdapter::SetInt("NormalBossWinStreak", 4);
    MakeSpawner();
    EXPECT_EQ(spawner->winStreak.Value(), 1);
    // Removed after the wake, so the key can only be there at the end if Set or SaveData wrote it.
    PPAdapter::DeleteKey("NormalBossWinStreak");
    spawner->winStreak.Set(3);
    spawner->SaveData();
    EXPECT_FALSE(PPAdapter::HasKey("NormalBossWinStreak"));
    // The world is written, which shows that the save did run and left out just the streak.
    EXPECT_TRUE(PPAdapter::HasKey("WorldNumber"));
}

// The int's ends as a saved world once overflowed the wave maths.
TEST_F(RunState, SavedWorldAndWaveOutsideTheirRangeAreClampedOnLoad) {
    const struct {
        int world, wave, wantWorld, wantWave;
    } cases[] = {
        {std::numeric_limits<int>::max(), 3, EnemySpawnerBody::kMaxWorldNumber, 3},
        // Clamped to 5, the boss wave, which the start turns back to wave 4 as for any save.
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1, 4},
        {-4, -9, 1, 1},
        {12, 4, 12, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        // Both keys go in before the spawner is made, because the clamping happens on load.
        PPAdapter::SetInt("WorldNumber", c.world);
        PPAdapter::SetInt("WaveInWorld", c.wave);
        EnemySpawnerBody* s = MakeSpawner(true, false);
        EXPECT_EQ(s->WorldNumber(), c.wantWorld);
        EXPECT_EQ(s->WaveInWorld(), c.wantWave);
        // A spawner that wakes while another is running removes itself, so each case has to
        // destroy its own before the next one starts.
        engine::DestroyImmediate(s->gameObject());
    }
}

TEST_F(RunState, SuppressedSaveWritesAndFlushesNothing) {
    MakeSpawner();
    // Flushes what waking may have left pending; otherwise the last check could not tell those
    // changes from ones made by the suppressed save.
    PPAdapter::Save();
    spawner->flow.SuppressSaves();
    spawner->runPosition.SetWorld(9);
    spawner->SaveData();
    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber"));
    EXPECT_FALSE(Store().HasPendingChanges());
}

TEST_F(RunState, SecondSpawnerRemovesItself) {
    MakeSpawner();
    EnemySpawnerBody* first = spawner;
    // Held as a Ref because it tests false once its object is destroyed, where a raw pointer would
    // dangle.
    engine::Ref<EnemySpawnerBody> other = engine::GameObject::Create("Other")->AddComponent<EnemySpawnerBody>();
    Frame(kDt);
    EXPECT_EQ(EnemySpawnerBody::Running(), first);
    EXPECT_FALSE(other) << "the copy destroyed its object";
}

TEST_F(RunState, BossFightIsActiveFromAnyOfItsMarks) {
    MakeSpawner();
    // The battle flag is already on here, but at the first wave it does not count as a fight. Wave
    // 5 needs the flag as well, while a running boss clock is enough alone.
    EXPECT_FALSE(spawner->IsBossFightActive());
    spawner->runPosition.SetWave(5);
    EXPECT_TRUE(spawner->IsBossFightActive()) << "a battle at wave 5";
    spawner->flow.SetBattleBoss(false);
    EXPECT_FALSE(spawner->IsBossFightActive());
    spawner->bossClock.SetActive(true);
    EXPECT_TRUE(spawner->IsBossFightActive());
}

TEST_F(RunState, WaveStartDelayDependsOnSlotAndWave) {
    MakeSpawner();
    spawner->runPosition.SetWave(2);
    EXPECT_FLOAT_EQ(spawner->GetWaveStartDelay(), 3.0f);
    spawner->runPosition.SetWave(5);
    EXPECT_FLOAT_EQ(spawner->GetWaveStartDelay(), 0.5f);
    spawnerprobe::TuningOf(spawner).waveInterval = -1;
    // Back to a normal wave, since wave 5 has its own short delay. The negative interval gives a
    // delay of 0, not a negative wait.
    spawner->runPosition.SetWave(1);
    EXPECT_FLOAT_EQ(spawner->GetWaveStartDelay(), 0.0f);
}

}  // namespace
