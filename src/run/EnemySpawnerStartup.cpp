// The spawner's warm-up (cloud snapshot, saved state, enemy pools) and the
// single gate through which the run and its wave loop start.
#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/save/PPAdapter.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "run/EnemySpawnerBody.h"
#include "services/CloudPrefsBridge.h"
#include "state/RunSaves.h"

// Does nothing while a warm-up is running, so callers may ask again freely. The routine is started
// only on an active and enabled component.
void EnemySpawnerBody::BeginStartupWarmup() {
    if (warmup.Running()) return;
    warmup.Restart();
    if (!isActiveAndEnabled()) return;
    warmup.SetRoutine(StartRoutine(StartupWarmupRoutine()));
}

// Runs in a fixed order: cloud snapshot, saved run, enemy pools, then the start that was asked for
// meanwhile. The saved run has to settle before the pools, since the unlock filter in
// RunPrewarmRow may depend on how far the run has come.
engine::Routine EnemySpawnerBody::StartupWarmupRoutine() {
    if (waitForCloudPrefsSnapshotOnStartup) {
        co_await WaitForCloudPrefsSnapshotOrTimeout();
        // The snapshot may have replaced the saved run.
        LoadData();
        // A run saved at the boss wave does not resume inside the fight. A loaded 5 becomes 4 with
        // the battle flag off, which SpawnWaves treats as the farming wave, and the boss button
        // lets the player call the boss again.
        if (waveInWorld > 4) {
            waveInWorld = 4;
            flow.SetBattleBoss(false);
            SetBossButtonVisible(true);
        }
        RestoreBossButtonState();
        TrackBossButtonVisibility(true);
    }
    if (prewarmEnemyPoolsOnStartup) co_await PrewarmEnemyPoolsRoutine();
    // Finishing comes before StartGame, whose gate asks warmup.Complete() and would only queue the
    // start again.
    warmup.Finish();
    // A start asked for during the warm-up is played here, unless the component was switched off
    // or the run ended while the pools filled.
    if (warmup.StartQueued() && isActiveAndEnabled() && !gameOver) {
        warmup.TakeQueuedStart();
        StartGame();
    }
}

// Returns without saying whether the snapshot came or the time ran out, so the caller goes on with
// whatever data is there. The deadline uses real time, which a paused or slowed game clock does
// not stretch. A timeout of zero ends the wait at once.
engine::Routine EnemySpawnerBody::WaitForCloudPrefsSnapshotOrTimeout() {
    engine::Task<bool> snapshot = CloudPrefsBridge::WhenSnapshotApplied();
    if (snapshot.IsCompleted()) co_return;
    double deadline = engine::Time::realtimeSinceStartupAsDouble() + startupCloudPrefsWaitTimeout;
    while (!snapshot.IsCompleted() && engine::Time::realtimeSinceStartupAsDouble() < deadline)
        co_await engine::NextFrame{};
}

engine::Routine EnemySpawnerBody::RunPrewarmSingle(engine::Ref<engine::GameObject> prefab, int defaultSize) {
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* t = prefab.get();
    if (!pools || !t) co_return;
    // Eternal bosses get no pool from the warm-up, whichever list they stand in.
    if (auto* enemy = t->GetComponent<EnemyMovement>(); enemy && enemy->isEternalBoss) co_return;
    auto* id = t->GetComponent<PooledId>();
    if (!id || PoolManager::IsBlankTag(id->tag)) co_return;
    // The template's own number wins when it is at least 1. With a default of 20, a prewarm of 8
    // gives 8 and a prewarm of 0 gives 20.
    int size = id->prewarm >= 1 ? id->prewarm : defaultSize;
    // An existing pool is left as it is, which lets the whole prewarm pass run again for a later
    // world and ask only for the missing ones.
    if (pools->HasPool(id->tag)) co_return;
    co_await pools->EnsurePoolRoutine(id->tag, t, size, id->expandable, startupPrewarmInstantiatesPerFrame);
}

// The index in the list is what the unlock check goes by, so empty entries are skipped but still
// hold their place. Removing or reordering entries changes which enemies count as unlocked.
engine::Routine EnemySpawnerBody::RunPrewarmRow(TemplateList templates, int defaultSize, bool filter, EnemyPrefabGroup group) {
    for (size_t i = 0; i < templates.size(); ++i) {
        if (!templates[i]) continue;
        if (filter && !IsEnemyPrefabUnlockedForPrewarm(group, static_cast<int>(i))) continue;
        co_await RunPrewarmSingle(templates[i], defaultSize);
    }
}

// Each row is awaited before the next begins. Normal, big and elite rows are filtered by unlock;
// the boss rows pass filter as false, so the group they hand over is not looked at.
engine::Routine EnemySpawnerBody::PrewarmEnemyPoolsRoutine() {
    if (!PoolManager::Instance) co_return;
    int packSize = std::max(1, overflowPortalBaseEnemiesPerPulse);
    co_await RunPrewarmRow(enemyPrefabs, 20, true, EnemyPrefabGroup::Normal);
    co_await RunPrewarmRow(bigEnemyPrefabs, 5, true, EnemyPrefabGroup::Big);
    co_await RunPrewarmRow(elitePrefabs, 1, true, EnemyPrefabGroup::Elite);
    co_await RunPrewarmRow(bossPrefabs, 1, false, EnemyPrefabGroup::Normal);
    co_await RunPrewarmRow(specialBossPrefabs, 1, false, EnemyPrefabGroup::Normal);
    if (!midBossPrefabs.empty()) co_await RunPrewarmRow(midBossPrefabs, 1, false, EnemyPrefabGroup::Normal);
    if (!prestigeBossPrefabs.empty()) co_await RunPrewarmRow(prestigeBossPrefabs, 1, false, EnemyPrefabGroup::Normal);
    if (eventBigGoblinEnemyPrefab) co_await RunPrewarmSingle(eventBigGoblinEnemyPrefab, 1);
    if (eventChaosTrollPrefab) co_await RunPrewarmSingle(eventChaosTrollPrefab, packSize);
    // When the portal and the troll event share one template, the line above has already dealt
    // with it.
    if (overflowPortalSpawnEnemyPrefab && overflowPortalSpawnEnemyPrefab.get() != eventChaosTrollPrefab.get())
        co_await RunPrewarmSingle(overflowPortalSpawnEnemyPrefab, packSize);
    if (eventEliteSkullbreakerPrefab) co_await RunPrewarmSingle(eventEliteSkullbreakerPrefab, 3);
    if (eventEldrynoxPrefab) co_await RunPrewarmSingle(eventEldrynoxPrefab, 1);
    if (eventSmallEvilLootboxPrefab) co_await RunPrewarmSingle(eventSmallEvilLootboxPrefab, 30);
    if (goblinPrefab) co_await RunPrewarmSingle(goblinPrefab, 1);
}

// Fills pools outside the startup warm-up. Only one such pass runs at a time: PoolsWarming() turns
// away a second until the routine reports PoolsDone().
void EnemySpawnerBody::BeginEnemyPoolWarmupForCurrentWorld() {
    if (!prewarmEnemyPoolsOnStartup || !isActiveAndEnabled() || !PoolManager::Instance) return;
    if (warmup.PoolsWarming()) return;
    warmup.SetPoolRoutine(StartRoutine(EnemyPoolWarmupForCurrentWorldRoutine()));
}

engine::Routine EnemySpawnerBody::EnemyPoolWarmupForCurrentWorldRoutine() {
    co_await PrewarmEnemyPoolsRoutine();
    warmup.PoolsDone();
}

// Waits at least one frame, then until the warm-up is complete. The state is checked again
// afterwards because the component may have been disabled or the run ended during the wait.
engine::Routine EnemySpawnerBody::AutoStartGameRoutine() {
    co_await engine::NextFrame{};
    while (!warmup.Complete()) co_await engine::NextFrame{};
    if (isActiveAndEnabled() && !gameOver) StartGame();
}

// True tells the caller to stop: its start is remembered, and StartupWarmupRoutine plays it at the
// end. If no warm-up is running yet, this begins one, so a queued start is not left waiting for
// somebody else.
bool EnemySpawnerBody::QueueStartUntilStartupWarmupComplete() {
    if (warmup.Complete()) return false;
    warmup.QueueStart();
    if (!warmup.Running() && isActiveAndEnabled()) BeginStartupWarmup();
    return true;
}

void EnemySpawnerBody::StartGame() {
    using MyGame::PPAdapter;
    // The gate comes before anything else, so no flag is saved and no wave started from data that
    // the snapshot may still replace.
    if (QueueStartUntilStartupWarmupComplete()) return;
    if (IsEternalPathChoicePending()) {
        ShowEternalPathChoice();
        return;
    }
    if (IsEternalRun()) {
        flow.SetPausedByRevivePanel(false);
        flow.SetWaitingForPlayer(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        RunSaves::AutoContinueAfterBoss.Set(true);
        PPAdapter::Save();
        if (autoProgressToggle) autoProgressToggle->gameObject()->SetActive(false);
        PlayPrestigeBoostEffect();
        // The practice intro takes the place of the wave loop for now. When it does not begin, its
        // pending mark is cleared and the waves start below.
        if (TryBeginEternalPracticeIntro()) return;
        ClearEternalPracticeIntroPending();
        SetBossButtonVisible(false);
    }
    StartSpawnWavesSafe();
}

// Asks about the path choice again because it can be entered without StartGame. The checks below
// turn a start away while something else holds the field or a loop already runs, so two wave loops
// never share the same counters.
void EnemySpawnerBody::StartSpawnWavesSafe() {
    if (IsEternalPathChoicePending()) {
        ShowEternalPathChoice();
        return;
    }
    if (IsEternalPracticeIntroRunning() || flow.PausedByRevivePanel() || gameOver || IsManualEventRunning() ||
        bossClock.Active() || bossFight.Running() || spawnWavesCoroutine.Running())
        return;
    if (!isActiveAndEnabled()) return;
    spawnWavesCoroutine = StartRoutine(SpawnWaves());
}
