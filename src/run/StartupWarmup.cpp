// The spawner's warm-up (cloud snapshot, saved state, enemy pools) and the start
// asked for before it ends.
#include "run/StartupWarmup.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "run/SpawnerTuning.h"
#include "services/CloudPrefsBridge.h"

namespace {
using Group = FieldSpawns::Group;

// Warms the pool of one template and finishes at once when there is nothing to do: no pool
// manager, no template, a boss marked eternal, or no usable tag to file the copies under.
engine::Routine RunPrewarmSingle(const SpawnerTuning& tuning, engine::Ref<engine::GameObject> prefab, int defaultSize) {
    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* t = prefab.get();
    if (!pools || !t) co_return;
    if (auto* enemy = t->GetComponent<EnemyMovement>(); enemy && enemy->isEternalBoss) co_return;
    auto* id = t->GetComponent<PooledId>();
    if (!id || PoolManager::IsBlankTag(id->tag)) co_return;
    // The template's own count wins when it is at least 1. With a default of 20, a count of 0
    // gives 20 and a count of 3 gives 3.
    int size = id->prewarm >= 1 ? id->prewarm : defaultSize;
    // An existing pool is left as it is, whatever its size, so a repeated pass for a new world
    // only works on tags that have no pool yet.
    if (pools->HasPool(id->tag)) co_return;
    co_await pools->EnsurePoolRoutine(id->tag, t, size, id->expandable, tuning.startupPrewarmInstantiatesPerFrame);
}

engine::Routine RunPrewarmRow(StartupWarmup::Host& host, SpawnerTuning::TemplateList templates, int defaultSize,
                              bool filter, Group group) {
    // Templates are warmed one after another. An empty slot is skipped but still uses up its
    // index, because the host judges the unlock by the position in the list.
    for (size_t i = 0; i < templates.size(); ++i) {
        if (!templates[i]) continue;
        if (filter && !host.IsEnemyPrefabUnlockedForPrewarm(group, static_cast<int>(i))) continue;
        co_await RunPrewarmSingle(host.DesignerRecord(), templates[i], defaultSize);
    }
}
}  // namespace

void StartupWarmup::Begin(Host& host) {
    // complete_ falls before the host is asked. If the host cannot run routines now, the warm-up
    // is neither running nor complete, and a later queued start can begin it.
    if (Running()) return;
    complete_ = false;
    if (!host.CanRunHostRoutines()) return;
    routine_ = host.StartHostRoutine(Run(host));
}

engine::Routine StartupWarmup::Run(Host& host) {
    const SpawnerTuning& tuning = host.DesignerRecord();
    if (tuning.waitForCloudPrefsSnapshotOnStartup) {
        co_await WaitForCloudPrefsSnapshotOrTimeout(host);
        // The snapshot may have replaced the saved run.
        host.ReloadSavedRun();
        // The button is restored after the reload because its state has to follow the run just
        // read, not the one before it.
        host.RestoreBossButtonState();
        host.TrackBossButtonVisibility(true);
    }
    if (tuning.prewarmEnemyPoolsOnStartup) co_await PrewarmEnemyPools(host);
    // The flag must be up and the handle empty before StartGame, whose first step asks whether the
    // warm-up is complete. With complete_ still false the start would only be queued again.
    complete_ = true;
    routine_ = {};
    // The queued start is used up only when it is carried out. If the host cannot run routines or
    // the run is over, it stays queued.
    if (startQueued_ && host.CanRunHostRoutines() && !host.IsRunOver()) {
        startQueued_ = false;
        host.StartGame();
    }
}

engine::Routine StartupWarmup::WaitForCloudPrefsSnapshotOrTimeout(Host& host) {
    engine::Task<bool> snapshot = CloudPrefsBridge::WhenSnapshotApplied();
    if (snapshot.IsCompleted()) co_return;
    // The wait is measured in real time, so it doesn't depend on frame count. After the deadline
    // the routine ends just as it does with a snapshot, and Run reloads either way.
    double deadline = engine::Time::realtimeSinceStartupAsDouble() + host.DesignerRecord().startupCloudPrefsWaitTimeout;
    while (!snapshot.IsCompleted() && engine::Time::realtimeSinceStartupAsDouble() < deadline)
        co_await engine::NextFrame{};
}

engine::Routine StartupWarmup::PrewarmEnemyPools(Host& host) {
    if (!PoolManager::Instance) co_return;
    const SpawnerTuning& t = host.DesignerRecord();
    int packSize = std::max(1, t.overflowPortalBaseEnemiesPerPulse);
    // Rows run strictly in this order. The first three leave out locked templates; the boss rows
    // pass false for the filter, so their group is not looked at.
    co_await RunPrewarmRow(host, t.enemyPrefabs, 20, true, Group::Normal);
    co_await RunPrewarmRow(host, t.bigEnemyPrefabs, 5, true, Group::Big);
    co_await RunPrewarmRow(host, t.elitePrefabs, 1, true, Group::Elite);
    co_await RunPrewarmRow(host, t.bossPrefabs, 1, false, Group::Normal);
    co_await RunPrewarmRow(host, t.specialBossPrefabs, 1, false, Group::Normal);
    if (!t.midBossPrefabs.empty()) co_await RunPrewarmRow(host, t.midBossPrefabs, 1, false, Group::Normal);
    if (!t.prestigeBossPrefabs.empty()) co_await RunPrewarmRow(host, t.prestigeBossPrefabs, 1, false, Group::Normal);
    if (t.eventBigGoblinEnemyPrefab) co_await RunPrewarmSingle(t, t.eventBigGoblinEnemyPrefab, 1);
    if (t.eventChaosTrollPrefab) co_await RunPrewarmSingle(t, t.eventChaosTrollPrefab, packSize);
    // When both events use the same prefab, the line above has already dealt with it.
    if (t.overflowPortalSpawnEnemyPrefab && t.overflowPortalSpawnEnemyPrefab.get() != t.eventChaosTrollPrefab.get())
        co_await RunPrewarmSingle(t, t.overflowPortalSpawnEnemyPrefab, packSize);
    if (t.eventEliteSkullbreakerPrefab) co_await RunPrewarmSingle(t, t.eventEliteSkullbreakerPrefab, 3);
    if (t.eventEldrynoxPrefab) co_await RunPrewarmSingle(t, t.eventEldrynoxPrefab, 1);
    if (t.eventSmallEvilLootboxPrefab) co_await RunPrewarmSingle(t, t.eventSmallEvilLootboxPrefab, 30);
    if (t.goblinPrefab) co_await RunPrewarmSingle(t, t.goblinPrefab, 1);
}

void StartupWarmup::BeginPoolsForCurrentWorld(Host& host) {
    if (!host.DesignerRecord().prewarmEnemyPoolsOnStartup || !host.CanRunHostRoutines() || !PoolManager::Instance) return;
    if (PoolsWarming()) return;
    poolRoutine_ = host.StartHostRoutine(WarmPoolsForCurrentWorld(host));
}

engine::Routine StartupWarmup::WarmPoolsForCurrentWorld(Host& host) {
    co_await PrewarmEnemyPools(host);
    poolRoutine_ = {};
}

engine::Routine StartupWarmup::AutoStart(Host& host) {
    // One frame passes even when the warm-up is already complete. The flag is then read each
    // frame, so a warm-up begun again in the meantime is waited for too.
    co_await engine::NextFrame{};
    while (!complete_) co_await engine::NextFrame{};
    if (host.CanRunHostRoutines() && !host.IsRunOver()) host.StartGame();
}

bool StartupWarmup::QueueStartUntilComplete(Host& host) {
    if (complete_) return false;
    startQueued_ = true;
    // The start is queued even when the host cannot run routines. The answer is still true, and
    // the caller must not start by itself.
    if (!Running() && host.CanRunHostRoutines()) Begin(host);
    return true;
}
