/*
 * Plays boss fights through a running spawner and checks what each ending leaves behind: world,
 * wave, win streak, saved values, button, clock and events. A fight starts from the button's state
 * through FightNow or when the run loop reaches wave 5, and ends by a kill, by the clock or by a
 * stop from outside. Record puts the events into one log, so a test can check their order and
 * number. Run and RunUntil move time on; given false they leave the enemies alive, otherwise they
 * kill them once they can be hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/ui/Image.h"
#include "run/BossWave.h"
#include "src/run/RunTestField.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

using MyGame::PPAdapter;

namespace {

class BossWaveTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        // The tutorial is marked as done before the spawner exists, so the first fight is an
        // ordinary one.
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
        // The spawner is made without being activated, so the button is already in place when
        // Activate starts it.
        MakeSpawner(false);
        AddBossButton();
        Activate();
    }

    // Starts the current world's fight from the button's state, as the player would.
    void FightNow() {
        // Wave 4 with the boss flag off is also the state a lost fight falls back to.
        spawner->flow.SetBattleBoss(false);
        spawner->runPosition.SetWave(4);
        spawner->StartBossFightFromCurrentState();
    }

    std::vector<std::string> log;
    engine::SubscriptionSet subs;
    void Record() {
        subs += EnemySpawnerBody::OnBossSpawned().Subscribe([this](int w) { log.push_back("spawned " + std::to_string(w)); });
        // The event's world and the counter are both written down, so the log shows whether the
        // counter had already moved when the event came.
        subs += EnemySpawnerBody::OnBossDefeated().Subscribe(
            [this](int w) { log.push_back("defeated " + std::to_string(w) + " at " + std::to_string(spawner->WorldNumber())); });
        subs += EnemySpawnerBody::OnBossFightEnded().Subscribe([this] { log.push_back("ended"); });
        subs += EnemySpawnerBody::OnWorldNumberChanged().Subscribe(
            [this](int w) { log.push_back("world " + std::to_string(w) + " at " + std::to_string(spawner->WorldNumber())); });
        subs += EnemySpawnerBody::OnPrestigeSystemUnlocked().Subscribe([this] { log.push_back("unlocked"); });
    }
};

TEST_F(BossWaveTest, TimerBaseFollowsTheStage) {
    struct Case {
        int world;
        float base;
    } cases[] = {{1, 30}, {4, 30}, {5, 35}, {10, 40}, {15, 35}, {20, 40}, {21, 30}};
    // The base is 30 s, worlds ending in 5 get 35 and tenth stages 40.
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(BossWave::TimerBase(c.world), c.base) << c.world;
    }
    spawner->runPosition.SetWorld(10);
    spawner->IncreaseBossTimer(7);
    FightNow();
    Frame(kDt);
    // World 10's 40 s and the 7 bought ones make 47. Length keeps the full time, so the frame just
    // run does not shorten it.
    EXPECT_NEAR(spawner->bossClock.Length(), 47.0f, 1e-4f);
}

TEST_F(BossWaveTest, WonFightRaisesItsEventsInOrderThenAdvancesAfterThePause) {
    Record();
    spawner->runPosition.SetWorld(3);
    spawner->runPosition.SetWave(5);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return spawner->GetCurrentBoss() != nullptr; }, 2, false));
    // The boss dies as soon as it can be hit (it comes in untouchable for a moment).
    ASSERT_TRUE(RunUntil([&] { return log.size() >= 4; }, 2));
    // The world event comes last and still carries 3, as the counter moves only after the victory
    // pause. A listener that reads it as the new world would be one behind.
    EXPECT_EQ(log, (std::vector<std::string>{"spawned 3", "defeated 3 at 3", "ended", "world 3 at 3"}));
    EXPECT_EQ(spawner->WorldNumber(), 3) << "the counter waits out the victory pause";
    Run(2.1f, false);
    EXPECT_EQ(spawner->WorldNumber(), 4);
    EXPECT_EQ(spawner->WaveInWorld(), 2) << "first win after a loss starts at wave 2";
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber", 0), 4);
    // The streak starts at 1, so the first win saves 2, the same number as the starting wave.
    EXPECT_EQ(PPAdapter::GetInt("NormalBossWinStreak", 0), 2);
    EXPECT_FALSE(spawner->bossClock.Active());
    EXPECT_TRUE(spawner->IsRunLoopRunning());
}

TEST_F(BossWaveTest, TimeUpFallsBackToFarmingWithoutLosingTheWorld) {
    Record();
    spawner->runPosition.SetWorld(6);
    spawner->winStreak.Set(3);
    FightNow();
    // Health is put to 1 so that the refill after the lost fight can be seen.
    life->currentHealth = 1;
    // World 6 has 30 s, so half a second more takes the fight past its end and through the closing
    // steps.
    Run(30.5f, false);
    EXPECT_EQ(spawner->WorldNumber(), 6);
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_EQ(spawner->winStreak.Value(), 1);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0) << "the field is cleared";
    EXPECT_TRUE(spawner->SceneRefs().spawnBossButton->gameObject()->activeSelf());
    EXPECT_EQ(buttonLabel->text(), "FIGHT BOSS");
    EXPECT_EQ(life->currentHealth, life->maxHealth);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ended"), 1);
    EXPECT_TRUE(spawner->IsRunLoopRunning()) << "the closing steps restart farming";
}

TEST_F(BossWaveTest, LastMomentKillWinsButALivingAddMeansTimeUp) {
    spawner->runPosition.SetWorld(2);
    FightNow();
    ASSERT_TRUE(RunUntil([&] { return spawner->bossClock.Seconds() <= 0.15f; }, 31, false));
    // With at most 0.15 s left everything that can be hit dies, and the 2.2 s that follow cover
    // the victory pause.
    KillTargetable();
    Run(2.2f, false);
    EXPECT_EQ(spawner->WorldNumber(), 3);

    FightNow();
    // The added enemy outlives the boss and keeps the fight from being won. The clock then runs
    // out, so world 3 stays and the wave falls back to 4.
    spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, true, true);
    Run(0.2f, false);
    ASSERT_NE(spawner->GetCurrentBoss(), nullptr);
    enemyprobe::Die(spawner->GetCurrentBoss());
    Run(30.5f, false);
    EXPECT_EQ(spawner->WorldNumber(), 3);
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
}

TEST_F(BossWaveTest, WinStreakPicksTheStartingWaveAndALossResetsIt) {
    std::vector<int> starts;
    for (int i = 0; i < 4; ++i) {
        FightNow();
        Run(3.0f);
        starts.push_back(spawner->WaveInWorld());
    }
    // Each win raises the streak by one and the starting wave with it, from 2 up to the limit of
    // 4. The four wins lead from world 1 to world 5.
    EXPECT_EQ(starts, (std::vector<int>{2, 3, 4, 4}));
    FightNow();
    Run(36.0f, false);  // time up (world 5 has 35 s)
    FightNow();
    Run(3.0f);
    // The loss put the streak back to 1, so this win makes it 2, and the world goes from 5 to 6.
    EXPECT_EQ(spawner->WaveInWorld(), 2);
    EXPECT_EQ(spawner->WorldNumber(), 6);
}

TEST_F(BossWaveTest, EternalUnlockIsAnnouncedOnce) {
    Record();
    spawner->runPosition.SetWorld(99);
    FightNow();
    Run(3.0f);
    EXPECT_EQ(spawner->WorldNumber(), 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), "unlocked"), 1);
    EXPECT_EQ(PPAdapter::GetInt("PrestigeSystemUnlocked", 0), 1);
    // The win in world 100 goes past the threshold again, but the unlock is already saved and is
    // not announced a second time.
    FightNow();
    Run(3.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "unlocked"), 1);
}

TEST_F(BossWaveTest, EternalSlotTimerRunsOutIntoEnrageAndTheFightGoesOn) {
    auto* timerLabel = engine::GameObject::Create("BossTimerText")->AddComponent<engine::Label>();
    auto* bar = engine::GameObject::Create("BossTimerFill")->AddComponent<engine::Image>();
    bar->color = engine::Color{0.2f, 0.6f, 1.0f, 1.0f};
    spawnerprobe::SceneRefsOf(spawner).bossTimerText = timerLabel;
    spawnerprobe::SceneRefsOf(spawner).bossTimerFillImage = bar;
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    FightNow();
    Run(28.5f, false);
    // After 28.5 of 30 s there are about 1.5 left, which the label shows as 2.
    EXPECT_EQ(timerLabel->text(), "2") << "seconds left, rounded up";
    EXPECT_FALSE(spawner->GetCurrentBoss()->IsBossTimerEnraged());
    EXPECT_FLOAT_EQ(spawner->GetCurrentBossEnrageAttackSpeedBonusPercent(), 0.0f);

    // Half a second past zero: a normal fight would be lost by now, while here the boss becomes
    // enraged and stays.
    Run(2.0f, false);
    EnemyMovement* boss = spawner->GetCurrentBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(spawner->bossFight.Running()) << "no time up in the eternal slot";
    EXPECT_TRUE(boss->IsBossTimerEnraged());
    EXPECT_FLOAT_EQ(bar->color.r, 1.0f);
    EXPECT_FLOAT_EQ(bar->color.g, 0.2f);
    EXPECT_NEAR(spawner->GetCurrentBossEnrageAttackSpeedBonusPercent(), 5.0f, 1e-3f);
    EXPECT_EQ(timerLabel->text(), "Enraged +5% ATS");

    enemyprobe::Die(boss);
    Run(2.5f, false);
    EXPECT_FALSE(spawner->bossClock.Active());
    EXPECT_EQ(spawner->WorldNumber(), 2) << "the fight is won once the boss is down";
    // The enrage tint is gone again: 1.0 is the blue the bar was given at the start.
    EXPECT_FLOAT_EQ(bar->color.b, 1.0f) << "the bar gets its own colour back";
}

TEST_F(BossWaveTest, StoppingTheFightFromOutsideEndsItOnce) {
    Record();
    // A fight the loop started after an earlier "Continue": the button still reads that.
    buttonLabel->SetText("Continue");
    spawner->runPosition.SetWave(5);
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return spawner->bossClock.Active(); }, 2, false));
    spawner->StopCurrentBossFight();
    // The second stop finds the fight already ended and must not raise the event again.
    spawner->StopCurrentBossFight();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ended"), 1);
    EXPECT_FALSE(spawner->IsBossFightActive());
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_TRUE(spawner->SceneRefs().spawnBossButton->gameObject()->activeSelf());
    EXPECT_EQ(buttonLabel->text(), "FIGHT BOSS") << "a farming button offers the boss";
    // Unlike a fight lost on time, a stop from outside does not start farming again; the loop
    // stays stopped.
    EXPECT_FALSE(spawner->IsRunLoopRunning());
}

}  // namespace
