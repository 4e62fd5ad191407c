/*
 * Brings the castle down in mid-wave, in a boss fight and in a manual event, and checks what the
 * spawner drops, keeps and restarts. The spawner is built inactive and switched on once its
 * preference and boss button exist. CastleFalls takes effect within the call, so the first checks
 * follow at once; recovery needs frames, which RunUntil steps until gameOver clears.
 */
#include <gtest/gtest.h>

#include "app/audio/DualVolumeControl.h"
#include "engine/audio/AudioSource.h"
#include "src/run/RunTestField.h"

using MyGame::PPAdapter;

namespace {

class GameOverAndRecovery : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
        MakeSpawner(false);
        AddBossButton();
        Activate();
    }
    void CastleFalls() {
        // Health reaches zero first, so PlayerDied reports a castle that is already dead.
        life->currentHealth = 0;
        life->PlayerDied();
    }
};

TEST_F(GameOverAndRecovery, CastleDeathMidWaveKeepsWorldAndWaveAndResetsTheStreak) {
    spawner->worldNumber = 7;
    spawner->waveInWorld = 2;
    spawner->winStreak.Set(3);
    spawner->StartGame();
    // Two enemies must be on the field first, or the count of 0 below would prove nothing.
    ASSERT_TRUE(RunUntil([&] { return spawner->CurrentEnemyCount() >= 2; }, 6, false));
    CastleFalls();
    EXPECT_TRUE(spawner->gameOver);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    // The streak falls from 3 to 1, not to 0.
    EXPECT_EQ(spawner->winStreak.Value(), 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld", 0), 2);

    ASSERT_TRUE(RunUntil([&] { return !spawner->gameOver; }, 5, false)) << "the castle's feedback ends in recovery";
    EXPECT_EQ(spawner->worldNumber, 7);
    EXPECT_EQ(spawner->waveInWorld, 2);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    ASSERT_TRUE(RunUntil([&] { return spawner->waveInWorld == 3; }, 20));
    EXPECT_EQ(killsByWave[2], 5) << "the wave starts again from its first enemy";
}

TEST_F(GameOverAndRecovery, CastleDeathInABossFightEndsItOnceAndFarmsWithTheButton) {
    int ended = 0;
    auto sub = EnemySpawnerBody::OnBossFightEnded().Subscribe([&] { ++ended; });
    DualVolumeControl* music = DualVolumeControl::Create();
    spawner->OnAutoContinueToggle(false);
    spawner->waveInWorld = 4;
    spawner->flow.SetBattleBoss(false);
    spawner->StartBossFightFromCurrentState();
    Run(0.3f, false);
    ASSERT_TRUE(music->bossMusicSource->isPlaying());
    CastleFalls();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(spawner->waveInWorld, 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_FALSE(spawner->bossClock.Active());
    EXPECT_TRUE(spawner->flow.AutoContinue()) << "game over forces auto-continue on";
    EXPECT_EQ(PPAdapter::GetInt("AutoContinueAfterBoss", 0), 1);
    ASSERT_TRUE(RunUntil([&] { return !spawner->gameOver; }, 5, false));
    EXPECT_TRUE(spawner->SceneRefs().spawnBossButton->gameObject()->activeSelf());
    EXPECT_EQ(buttonLabel->text(), "FIGHT BOSS");
    // Still 1 after recovery: the end of the fight is not announced a second time.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    // The music gets 3.5 more seconds to end, since it need not stop at the moment of death.
    Run(3.5f, false);
    EXPECT_FALSE(music->bossMusicSource->isPlaying()) << "the lost fight's music does not play on into farming";
}

TEST_F(GameOverAndRecovery, CastleDeathEndsARunningManualEvent) {
    spawner->events.Enter(ManualEvents::Id::ChaosEvent);
    // These four are only noted, with no objects behind them, so the event's own counter has to be
    // reset.
    for (int i = 0; i < 4; ++i) spawner->events.NoteEnemyPlaced();
    CastleFalls();
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_EQ(spawner->events.EnemiesAlive(), 0);
}

}  // namespace
