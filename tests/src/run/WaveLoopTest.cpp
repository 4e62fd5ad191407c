// The wave loop on a small field: wave sizes and farming, the big enemies of wave 4, its
// ramp, the quiet pass, a boss wave without its flag, a held boss clock and no templates.
#include <gtest/gtest.h>

#include "run/WaveLoop.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

class WaveLoopField : public runtest::RunField {
protected:
    // The first boss of the save is behind the button; these tests are about waves.
    void SetUp() override {
        RunField::SetUp();
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
    }
};

TEST_F(WaveLoopField, WorldOneWavesGrowAndFarmingRepeatsWaveFour) {
    MakeSpawner();
    // Without the boss flag a cleared wave 4 is followed by wave 4 again instead of the boss.
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return killsByWave[4] >= 8; }, 60));
    Run(1.0f);  // the pass ends once its last enemy is gone
    EXPECT_EQ(killsByWave[1], 5);
    EXPECT_EQ(killsByWave[2], 5);
    EXPECT_EQ(killsByWave[3], 5);
    EXPECT_EQ(killsByWave[4], 8) << "two farming passes of 4";
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_EQ(spawner->WorldNumber(), 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld", 0), 4);
    // Repeated passes count too: waves 1, 2 and 3 and the two passes of wave 4 make 5.
    EXPECT_EQ(spawner->flow.WavesSinceLastEvent(), 5);
}

TEST_F(WaveLoopField, WorldTenFarmingWaveHasOneBigEnemyAmongTenSteps) {
    MakeSpawner();
    spawner->runPosition.SetWorld(10);
    spawner->runPosition.SetWave(4);
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return killsByWave[4] >= 10; }, 30));
    Run(1.0f);
    // The big enemy takes one of the ten steps and does not come on top of them: nine normal kills
    // and one big one.
    EXPECT_EQ(killsByWave[4], 10);
    EXPECT_EQ(bigKills, 1);
}

TEST_F(WaveLoopField, WaveFourRampShortensTheGapsTowardsItsEnd) {
    MakeSpawner();
    SpawnerTuning& tuning = spawnerprobe::TuningOf(spawner);
    auto ramp = [&](int spawned, int planned) {
        return WaveLoop::RampDelay(tuning, spawner->GetScaledBetweenEnemiesDelay(), spawned, planned);
    };
    // The gaps follow 0.5 - 0.325 * (spawned / planned)^2. After 2 of 4 that is 0.5 - 0.325 * 0.25
    // = 0.4188, and after the last step 0.175, which is 35 % of the plain gap. Because of the
    // square the early gaps hardly shrink. One step of one would give 0.175 as well, which is why
    // a single step is checked apart.
    const float expected[] = {0.4797f, 0.4188f, 0.3172f, 0.175f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ramp(i + 1, 4), expected[i], 1e-3f) << i;
    EXPECT_FLOAT_EQ(ramp(1, 1), 0.5f) << "a single step has no ramp";
    tuning.enableWaveFourSpawnRamp = false;
    EXPECT_FLOAT_EQ(ramp(3, 4), 0.5f);
    // A gap of 0 is raised to 0.01 s, so there is still a wait between two spawns.
    tuning.betweenEnemies = 0;
    EXPECT_FLOAT_EQ(spawner->GetScaledBetweenEnemiesDelay(), 0.01f);
}

TEST_F(WaveLoopField, DeepFarmingSometimesLeavesAPassEmpty) {
    MakeSpawner();
    spawner->runPosition.SetWorld(61);
    spawner->runPosition.SetWave(4);
    spawner->flow.SetBattleBoss(false);
    // Starts well above 0, so that the 0 read later shows the quiet pass resetting the counter.
    spawner->flow.SetWavesSinceLastEvent(20);
    Script({0.01f});
    spawner->StartGame();
    Run(3.2f, false);
    EXPECT_EQ(spawner->flow.WavesSinceLastEvent(), 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    // The default of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(PPAdapter::GetInt("WavesSinceLastEvent", -1), 0);
    Run(4.0f, false);
    EXPECT_GT(spawner->CurrentEnemyCount(), 0) << "the next pass spawns again";
}

TEST_F(WaveLoopField, WaveFiveWithoutBossFlagRestartsTheWorldAndStillFightsTheBoss) {
    MakeSpawner();
    spawner->runPosition.SetWave(5);
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    Run(0.6f, false);
    // The wave number is already back at 1 while the boss fight runs, so the number alone does not
    // tell whether a boss is on the field.
    EXPECT_EQ(spawner->WaveInWorld(), 1);
    EXPECT_TRUE(spawner->bossFight.Running());
    ASSERT_NE(spawner->GetCurrentBoss(), nullptr);
}

TEST_F(WaveLoopField, HeldBossTimerPlacesNoNormalEnemiesButTheWaveStillEnds) {
    MakeSpawner();
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return killsByWave[1] >= 1; }, 5));
    // Held only after the first kill, so the wave is under way. Enemies not yet placed stay out,
    // and the loop must still reach wave 2 with fewer than the usual 5 kills instead of waiting
    // for them.
    spawner->bossClock.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return spawner->WaveInWorld() == 2; }, 5));
    EXPECT_LT(killsByWave[1], 5);
}

TEST_F(WaveLoopField, EmptyTemplateListEndsWavesAtOnce) {
    MakeSpawner();
    spawnerprobe::TuningOf(spawner).enemyPrefabs.clear();
    spawner->flow.SetBattleBoss(false);
    spawner->StartGame();
    // Getting past waves 1 to 3 without an enemy shows that an empty wave counts as cleared and
    // does not wait for a kill.
    ASSERT_TRUE(RunUntil([&] { return spawner->WaveInWorld() == 4; }, 10, false));
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
}

TEST(WaveLoopCheckpoints, EliteCheckpointsFallAtTheQuartersOfAWaveOfMoreThanThree) {
    // The points are the quarters of the planned count, with a half going up: 10 gives 2.5, 5 and
    // 7.5, so 3, 5 and 8, while 4 gives exactly 1, 2 and 3. A wave of 3 is too short and gets
    // none.
    struct Case {
        bool elitesOn;
        int planned;
        std::vector<int> at;
    } cases[] = {{true, 3, {}}, {true, 4, {1, 2, 3}}, {true, 10, {3, 5, 8}}, {false, 10, {}}};
    for (const Case& c : cases) {
        WaveLoop::EliteCheckpoints points = WaveLoop::MakeEliteCheckpoints(c.elitesOn, c.planned);
        std::vector<int> at;
        // The points come off the front in rising order, as a growing spawn count would reach
        // them; draining them into a vector makes them comparable.
        for (; !points.empty(); points.pop_front()) at.push_back(points.front());
        EXPECT_EQ(at, c.at) << c.planned << (c.elitesOn ? " with elites" : " without");
    }
}

}  // namespace
