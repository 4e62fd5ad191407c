/*
 * Follows the spawner from activation to a running wave loop. It waits a limited time for the
 * saved state, fills the pools a few copies per frame, and only then lets a queued start through.
 * Pool copy counts and the warmup state show how far it has got. The last tests cover warming for
 * a later world and the holds that make a safe start refuse.
 */
#include <gtest/gtest.h>

#include "services/CloudPrefsBridgeBody.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class StartUp : public runtest::RunField {};

TEST_F(StartUp, RunStartsOnceAfterThePoolsAreFilledAFewPerFrame) {
    MakeSpawner(false, true);
    // Set before activation, which starts the warm-up, so the budget of 6 already applies to the
    // first batch: at most 6, then 12, up to 20.
    spawnerprobe::TuningOf(spawner).startupPrewarmInstantiatesPerFrame = 6;
    spawnerObject->SetActive(true);
    spawner->StartGame();
    spawner->StartGame();
    EXPECT_FALSE(spawner->IsRunLoopRunning()) << "asked during the warm-up: queued";
    EXPECT_LE(PoolManager::Instance->CountOf("WalkerA"), 6);
    Frame(kDt);
    EXPECT_LE(PoolManager::Instance->CountOf("WalkerA"), 12);
    ASSERT_TRUE(RunUntil([&] { return spawner->warmup.Complete(); }, 2, false));
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerA"), 20);
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerB"), 0) << "locked at world 1";
    EXPECT_EQ(PoolManager::Instance->CountOf("Brute"), 0);
    EXPECT_EQ(PoolManager::Instance->CountOf("BossA"), 1);
    Frame(kDt);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    // This handle belongs to the first loop; had the later start replaced that loop, it would no
    // longer be running.
    engine::RoutineHandle loop = spawner->spawnWavesCoroutine;
    spawner->StartGame();
    Frame(kDt);
    EXPECT_TRUE(loop.Running()) << "a later start finds the loop and leaves it";
}

TEST_F(StartUp, PendingCloudSnapshotIsWaitedForAtMostTwoRealSeconds) {
    // A bridge that never wakes keeps its snapshot signal pending for good.
    auto* bridgeObject = engine::GameObject::Create("Bridge");
    bridgeObject->SetActive(false);
    CloudPrefsBridge::Instance = bridgeObject->AddComponent<CloudPrefsBridgeBody>();
    ASSERT_FALSE(CloudPrefsBridge::WhenSnapshotApplied().IsCompleted());
    MakeSpawner(false);
    spawnerObject->SetActive(true);
    Frame(kDt);
    // Written after activation, so ending on wave 4 shows that the state is read after the wait,
    // not before.
    MyGame::PPAdapter::SetInt("WaveInWorld", 5);  // as a late snapshot would leave it
    Run(1.85f, false);
    EXPECT_FALSE(spawner->warmup.Complete());
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerA"), 0) << "the pools wait for the saved state";
    ASSERT_TRUE(RunUntil([&] { return spawner->warmup.Complete(); }, 1.5f, false));
    EXPECT_EQ(spawner->waveInWorld, 4) << "a saved boss wave comes back as the farming wave";
    EXPECT_FALSE(spawner->flow.BattleBoss());
    // The instance is static, so a bridge left here would make later spawners wait as well.
    CloudPrefsBridge::Instance = nullptr;
}

TEST_F(StartUp, NewWorldWarmsOnlyTheNewlyUnlockedTemplate) {
    MakeSpawner(false);
    spawnerObject->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return spawner->warmup.Complete(); }, 2, false));
    // Taken before the second warm-up, which must add no boss copies.
    int bossCopies = PoolManager::Instance->CountOf("BossA");
    spawner->worldNumber = 11;
    spawner->BeginEnemyPoolWarmupForCurrentWorld();
    ASSERT_TRUE(RunUntil([&] { return !spawner->warmup.PoolsWarming(); }, 2, false));
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerB"), 20);
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerA"), 20);
    EXPECT_EQ(PoolManager::Instance->CountOf("BossA"), bossCopies);
    EXPECT_EQ(PoolManager::Instance->CountOf("Brute"), 5) << "big enemies unlock at world 10";
}

TEST_F(StartUp, SafeStartRefusesWhileSomethingHoldsTheField) {
    MakeSpawner();
    // Each hold is set alone and lifted before the next, so every refusal has one cause, and the
    // final start shows that nothing else was in the way.
    spawner->bossClock.SetActive(true);
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->bossClock.SetActive(false);
    spawner->events.Enter(ManualEvents::Id::Eldrynox);
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->events.Drop();
    spawner->gameOver = true;
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->gameOver = false;
    spawner->StartSpawnWavesSafe();
    EXPECT_TRUE(spawner->IsRunLoopRunning());
}

}  // namespace
