// The bonus goblin's odds: the chance grows by its base with every missed roll, a goblin
// starts it over, and the spawner rolls on a timer but not while the game is over.
#include <gtest/gtest.h>

#include "combat/enemy/EnemyMovement.h"
#include "run/BonusGoblinOdds.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

TEST(BonusGoblinOddsPart, GrowsOnlyAfterTheIncreaseIntervalAndStaysAChance) {
    BonusGoblinOdds odds;
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::InitialChance);
    odds.NoteMissedRoll(10, 30);
    odds.NoteMissedRoll(10, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.01f) << "twenty seconds of a thirty-second wait";
    odds.NoteMissedRoll(10, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.02f);
    odds.SetChance(0.6f);
    odds.NoteMissedRoll(30, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.62f);
    odds.NoteMissedRoll(30, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 1.0f) << "capped at certain";
    EXPECT_TRUE(odds.Due(0.999f));
    odds.Increase(5);
    EXPECT_FLOAT_EQ(odds.Chance(), 1.0f);
    odds.Increase(-5);
    EXPECT_FLOAT_EQ(odds.Chance(), 0.0f);
    odds.ResetToBase();
    odds.NoteMissedRoll(20, 30);
    odds.StartOver();
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::BaseChance);
    odds.NoteMissedRoll(20, 30);
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::BaseChance) << "a start over also restarts the wait";
    EXPECT_FALSE(odds.Due(BonusGoblinOdds::BaseChance));
}

class BonusGoblinOddsTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner(false);
        AddBossButton();
        Activate();
        spawner->StartGame();
        Run(0.2f, false);
    }
};

TEST_F(BonusGoblinOddsTest, TheGoblinChanceGrowsByItsBaseWithEveryMissedRoll) {
    spawnerprobe::TuningOf(spawner).goblinPrefab = nullptr;
    EXPECT_FLOAT_EQ(spawner->goblin.Current(), 0.01f);
    Script({0.99f, 0.99f, 0.99f});
    for (int k = 2; k <= 4; ++k) {
        spawner->RollGoblin();
        EXPECT_NEAR(spawner->goblin.Current(), k * 0.01f, 1e-6) << k;
    }
    // Once the skill tree recalculates, the base is 0.0069.
    spawner->ResetGoblinSpawnChance();
    spawner->goblin.StartOver();
    Script({0.99f});
    spawner->RollGoblin();
    EXPECT_NEAR(spawner->goblin.Current(), 2 * 0.0069f, 1e-6);
}

TEST_F(BonusGoblinOddsTest, OneRollEveryTenSecondsAndNoneWhileTheGameIsOver) {
    spawnerprobe::TuningOf(spawner).goblinPrefab = nullptr;
    spawner->StartBonusGoblinRoutine();
    Script({0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f});
    Run(25.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.03f, 1e-6);  // two rolls
    spawner->gameOver = true;
    Run(20.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.03f, 1e-6);  // skipped, not ended
    spawner->gameOver = false;
    Run(10.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.04f, 1e-6);
}

TEST_F(BonusGoblinOddsTest, ASuccessfulRollDuringAnEventPlacesNothingAndKeepsGrowing) {
    spawnerprobe::TuningOf(spawner).goblinPrefab = MakeTemplate("Goblin");
    spawner->bossTimerActive = true;
    Script({0.0f});
    spawner->RollGoblin();
    EXPECT_NEAR(spawner->goblin.Current(), 0.02f, 1e-6);
}

}  // namespace
