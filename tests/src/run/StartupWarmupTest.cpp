// Start-up: a start asked for during the warm-up is carried out once at its end, the
// scene's own start happens once, the pools fill a few copies a frame, a pending cloud
// snapshot is waited for at most its timeout, and the safe start refuses a held field.
#include <gtest/gtest.h>

#include "run/SpawnerTuning.h"
#include "run/StartupWarmup.h"
#include "services/CloudPrefsBridgeBody.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

// A host that cannot run routines: the warm-up never begins, so only the books move.
class IdleHost : public StartupWarmup::Host {
public:
    SpawnerTuning tuning;
    // Counts the starts that reach the host; it has to stay 0 while a start is merely queued.
    int starts = 0;
    const SpawnerTuning& DesignerRecord() const override { return tuning; }
    bool IsRunOver() const override { return false; }
    void ReloadSavedRun() override {}
    void RestoreBossButtonState() override {}
    void TrackBossButtonVisibility(bool) override {}
    bool IsEnemyPrefabUnlockedForPrewarm(FieldSpawns::Group, int) const override { return true; }
    void StartGame() override { ++starts; }
    bool CanRunHostRoutines() const override { return false; }
    // Reached only if the warm-up ignores CanRunHostRoutines; the empty handle lets the test go on
    // after the failure is noted.
    engine::RoutineHandle StartHostRoutine(engine::Routine) override {
        ADD_FAILURE() << "no routine may start on a host that cannot run them";
        return {};
    }
};

TEST(StartupWarmupPart, AStartBeforeTheWarmUpIsQueuedAndTheAutomaticStartTakenOnce) {
    IdleHost host;
    StartupWarmup w;
    EXPECT_FALSE(w.Complete());
    EXPECT_FALSE(w.StartQueued()) << "nothing asked for";
    // True tells the caller that its start is held back. A second request is accepted in the same
    // way, and neither reaches StartGame on the host.
    EXPECT_TRUE(w.QueueStartUntilComplete(host));
    EXPECT_TRUE(w.QueueStartUntilComplete(host));
    EXPECT_TRUE(w.StartQueued());
    EXPECT_FALSE(w.Running()) << "a disabled spawner begins no warm-up";
    EXPECT_EQ(host.starts, 0);
    w.Begin(host);
    EXPECT_FALSE(w.Complete()) << "begun on a disabled spawner: not done";
    // Asking uses it up: the first call gets the automatic start, the second finds it gone.
    EXPECT_TRUE(w.TakeAutoStart());
    EXPECT_FALSE(w.TakeAutoStart());
}

class StartUp : public runtest::RunField {};

TEST_F(StartUp, RunStartsOnceAfterThePoolsAreFilledAFewPerFrame) {
    MakeSpawner(false, true);
    // Set while the spawner is still inactive, so the warm-up that begins on waking already uses
    // it. With 6 copies a frame WalkerA has at most 6 now and 12 a frame later, so its 20 need at
    // least four batches (6, 6, 6, 2).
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
    // The queued start is checked one frame after the warm-up reports itself complete, which gives
    // the loop a frame to begin.
    Frame(kDt);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    // The handle belongs to this one loop: if the later StartGame stopped it and began another,
    // the handle would no longer be running even though a loop was.
    engine::RoutineHandle loop = spawner->waves.Routine();
    spawner->StartGame();
    Frame(kDt);
    EXPECT_TRUE(loop.Running()) << "a later start finds the loop and leaves it";
}

TEST_F(StartUp, PendingCloudSnapshotIsWaitedForAtMostTwoRealSeconds) {
    // A bridge that never wakes keeps its snapshot signal pending for good.
    auto* bridgeObject = engine::GameObject::Create("Bridge");
    bridgeObject->SetActive(false);
    // Put in the slot by hand, since a component on an inactive object gets no waking call in
    // which to do it.
    CloudPrefsBridge::Instance = bridgeObject->AddComponent<CloudPrefsBridgeBody>();
    ASSERT_FALSE(CloudPrefsBridge::WhenSnapshotApplied().IsCompleted());
    MakeSpawner(false);
    spawnerObject->SetActive(true);
    Frame(kDt);
    MyGame::PPAdapter::SetInt("WaveInWorld", 5);  // as a late snapshot would leave it
    // Together with the frame above this stays just under the two-second limit. The next 1.5 s
    // carry the wait past it while the signal is still pending, so the warm-up completes there
    // because of the timeout.
    Run(1.85f, false);
    EXPECT_FALSE(spawner->warmup.Complete());
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerA"), 0) << "the pools wait for the saved state";
    ASSERT_TRUE(RunUntil([&] { return spawner->warmup.Complete(); }, 1.5f, false));
    // The 5 was written after the warm-up had begun, so a 4 here also shows that the save was read
    // again once the wait ended.
    EXPECT_EQ(spawner->WaveInWorld(), 4) << "a saved boss wave comes back as the farming wave";
    EXPECT_FALSE(spawner->flow.BattleBoss());
    // The slot is static and outlives the test, so this test's bridge is taken out of it.
    CloudPrefsBridge::Instance = nullptr;
}

TEST_F(StartUp, NewWorldWarmsOnlyTheNewlyUnlockedTemplate) {
    MakeSpawner(false);
    spawnerObject->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return spawner->warmup.Complete(); }, 2, false));
    // Read once the first warm-up is done, so that a second filling of BossA would show as a
    // higher count.
    int bossCopies = PoolManager::Instance->CountOf("BossA");
    // World 11 is past the unlocks of both WalkerB and Brute, so their pools are filled now.
    // WalkerA already has its 20 copies and must stay there: warming again tops a pool up and does
    // not add another 20.
    spawner->runPosition.SetWorld(11);
    spawner->BeginEnemyPoolWarmupForCurrentWorld();
    ASSERT_TRUE(RunUntil([&] { return !spawner->warmup.PoolsWarming(); }, 2, false));
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerB"), 20);
    EXPECT_EQ(PoolManager::Instance->CountOf("WalkerA"), 20);
    EXPECT_EQ(PoolManager::Instance->CountOf("BossA"), bossCopies);
    EXPECT_EQ(PoolManager::Instance->CountOf("Brute"), 5) << "big enemies unlock at world 10";
}

TEST_F(StartUp, SafeStartRefusesWhileSomethingHoldsTheField) {
    MakeSpawner();
    // Each hold is set alone and lifted before the next, so every refusal has a single cause. The
    // last start succeeds on the same spawner, which shows that the refused ones left nothing
    // behind to block it.
    spawner->bossClock.SetActive(true);
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->bossClock.SetActive(false);
    spawner->events.Enter(ManualEvents::Id::Eldrynox);
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->events.Drop();
    spawner->flow.SetGameOver(true);
    spawner->StartSpawnWavesSafe();
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    spawner->flow.SetGameOver(false);
    spawner->StartSpawnWavesSafe();
    EXPECT_TRUE(spawner->IsRunLoopRunning());
}

}  // namespace
