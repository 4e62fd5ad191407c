/*
 * Runs the wave loop on the test field and counts kills per wave to see how many enemies came and
 * when a wave ended. Clearing the battle flag before StartGame keeps the run farming wave 4
 * instead of going on to the boss. The limits given to RunUntil are part of the checks, since a
 * wave that never ends fails there.
 */
#include <gtest/gtest.h>

#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

class WaveLoop : public runtest::RunField {
protected:
    // The first boss of the save is behind the button; these tests are about waves.
    void SetUp() override {
        RunField::SetUp();
        // Stored before a test makes its spawner, which reads its saved values as it wakes.
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
    }
};

TEST_F(WaveLoop, WorldOneWavesGrowAndFarmingRepeatsWaveFour) {
    MakeSpawner();
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return killsByWave[4] >= 8; }, 60));
    Run(1.0f);  // the pass ends once its last enemy is gone
    EXPECT_EQ(killsByWave[1], 5);
    EXPECT_EQ(killsByWave[2], 5);
    EXPECT_EQ(killsByWave[3], 5);
    EXPECT_EQ(killsByWave[4], 8) << "two farming passes of 4";
    EXPECT_EQ(spawner->waveInWorld, 4);
    EXPECT_EQ(spawner->worldNumber, 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld", 0), 4);
    // Three normal waves and two farming passes: a repeated pass counts like a new wave.
    EXPECT_EQ(spawner->flow.WavesSinceLastEvent(), 5);
}

TEST_F(WaveLoop, WorldTenFarmingWaveHasOneBigEnemyAmongTenSteps) {
    MakeSpawner();
    spawner->worldNumber = 10;
    spawner->waveInWorld = 4;
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return killsByWave[4] >= 10; }, 30));
    // Runs on past the tenth kill, so an extra enemy in the same pass would show in the count.
    Run(1.0f);
    EXPECT_EQ(killsByWave[4], 10);
    EXPECT_EQ(bigKills, 1);
}

TEST_F(WaveLoop, WaveFourRampShortensTheGapsTowardsItsEnd) {
    MakeSpawner();
    // The gaps follow 0.5 - 0.325 * (step / 4)^2. Step 2 gives 0.5 - 0.325 * 0.25 = 0.41875, and
    // the last step ends at 0.175.
    const float expected[] = {0.4797f, 0.4188f, 0.3172f, 0.175f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(spawner->GetWaveFourRampSpawnDelay(i + 1, 4), expected[i], 1e-3f) << i;
    EXPECT_FLOAT_EQ(spawner->GetWaveFourRampSpawnDelay(1, 1), 0.5f) << "a single step has no ramp";
    spawnerprobe::TuningOf(spawner).enableWaveFourSpawnRamp = false;
    EXPECT_FLOAT_EQ(spawner->GetWaveFourRampSpawnDelay(3, 4), 0.5f);
    spawnerprobe::TuningOf(spawner).betweenEnemies = 0;
    // A tuned gap of 0 still leaves a hundredth of a second between enemies.
    EXPECT_FLOAT_EQ(spawner->GetScaledBetweenEnemiesDelay(), 0.01f);
}

TEST_F(WaveLoop, DeepFarmingSometimesLeavesAPassEmpty) {
    MakeSpawner();
    spawner->worldNumber = 61;
    spawner->waveInWorld = 4;
    spawner->flow.SetBattleBoss(false);
    spawner->flow.SetWavesSinceLastEvent(20);
    Script({0.01f});
    spawner->StartGame();
    // Just past the 3 second start delay of a normal wave. The counter falling from 20 to 0 shows
    // that the pass began, so the lack of enemies is not simply the wait.
    Run(3.2f, false);
    EXPECT_EQ(spawner->flow.WavesSinceLastEvent(), 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_EQ(PPAdapter::GetInt("WavesSinceLastEvent", -1), 0);
    Run(4.0f, false);
    EXPECT_GT(spawner->CurrentEnemyCount(), 0) << "the next pass spawns again";
}

TEST_F(WaveLoop, WaveFiveWithoutBossFlagRestartsTheWorldAndStillFightsTheBoss) {
    MakeSpawner();
    spawner->waveInWorld = 5;
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    // Long enough for the half second delay of wave 5. The wave number goes back to 1 while the
    // boss fight runs, so the number alone does not tell whether a boss is up.
    Run(0.6f, false);
    EXPECT_EQ(spawner->waveInWorld, 1);
    EXPECT_TRUE(spawner->bossFight.Running());
    ASSERT_NE(spawner->GetCurrentBoss(), nullptr);
}

TEST_F(WaveLoop, HeldBossTimerPlacesNoNormalEnemiesButTheWaveStillEnds) {
    MakeSpawner();
    spawner->StartGame();
    // Waits for one kill so that the clock is set in the middle of a wave. The rest of its five
    // enemies are then left out, yet the run must still reach wave 2.
    ASSERT_TRUE(RunUntil([&] { return killsByWave[1] >= 1; }, 5));
    spawner->bossClock.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return spawner->waveInWorld == 2; }, 5));
    EXPECT_LT(killsByWave[1], 5);
}

TEST_F(WaveLoop, EmptyTemplateListEndsWavesAtOnce) {
    MakeSpawner();
    spawnerprobe::TuningOf(spawner).enemyPrefabs.clear();
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    // Three start delays of 3 seconds nearly fill the limit of 10, so a wave that waited for
    // enemies to come would fail here.
    ASSERT_TRUE(RunUntil([&] { return spawner->waveInWorld == 4; }, 10, false));
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
}

}  // namespace
