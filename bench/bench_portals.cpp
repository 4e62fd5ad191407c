// The field full with the overflow portal open and releasing.
//
// BM_RunOverflowPortalField boots the real game scene from data/ on a world-40 save,
// holds the castle up, lets the wave loop fill the field to the cap of live non-boss
// enemies and opens the overflow portal; from then on the field is kept full (each
// kill is replaced by a wave spawn, which the portal takes in) while the portal
// releases its trolls into every gap the archer shoots open. A portal that falls is
// opened again at once. "sim_s_per_wall_s" is simulated seconds per wall second; the
// counters say how full the field was, how many trolls came out and how often the
// portal stood.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "combat/archer/Arrow.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "run/EnemySpawnerBody.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool OpenPortalNow(EnemySpawnerBody* spawner) {
    spawner->nextOverflowPortalAllowedTime = 0;
    spawner->AddOverflowStacks(spawner->overflowPortalPressureStacksToOpen);
    return spawner->TryOpenOverflowPortalForPressure();
}

int CountTrolls(EnemySpawnerBody* spawner) {
    int n = 0;
    engine::GameObject* troll = spawner->overflowPortalSpawnEnemyPrefab.get();
    for (auto& r : spawner->currentEnemies)
        if (r && troll && r->name().rfind(troll->name(), 0) == 0) ++n;
    return n;
}

void BM_RunOverflowPortalField(benchmark::State& state) {
    vbench::ScratchFolder folder;
    vbench::PrepareHeadlessRun(folder.path(), 1234);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    MyGame::PPAdapter::SetInt("WorldNumber", 40);
    MyGame::PPAdapter::SetInt("WaveInWorld", 4);
    MyGame::PPAdapter::SetInt("BattleBoss", 0);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    auto* life = engine::FindObjectOfType<LifeManager>();
    if (!spawner || !life || !spawner->overflowPortalPrefab) {
        state.SkipWithError("the game scene has no run, castle or overflow portal");
        return;
    }
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    // Releases come every 3 s in threes, so the portal is busy all the time.
    spawner->overflowPortalPulseIntervalSeconds = 3;
    spawner->overflowPortalBaseEnemiesPerPulse = 3;
    spawner->overflowPortalOpenChance = 1;
    const int cap = spawner->maxConcurrentNonBossEnemies;
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < cap; ++i) engine::Engine::Step(kFrame);
    if (spawner->CountAliveNonBossEnemies() < cap || !OpenPortalNow(spawner)) {
        state.SkipWithError("the field never filled up or the portal would not open");
        return;
    }
    long liveSum = 0, arrowSum = 0, samples = 0, openFrames = 0, trollSum = 0, frame = 0;
    int reopened = 0;
    for (auto _ : state) {
        engine::Engine::Step(kFrame);
        life->currentHealth = life->maxHealth;
        if (!spawner->HasActiveOverflowPortal()) {
            ++reopened;
            OpenPortalNow(spawner);
        } else {
            ++openFrames;
        }
        // Wave spawns into a full field: the portal takes them in.
        for (int guard = 0; spawner->CountAliveNonBossEnemies() < cap && guard < cap; ++guard)
            if (!spawner->SpawnEnemy()) break;
        spawner->SpawnEnemy();
        liveSum += spawner->CountAliveNonBossEnemies();
        if (++frame % 30 == 0) {
            state.PauseTiming();
            arrowSum += static_cast<long>(engine::FindObjectsOfType<Arrow>().size());
            trollSum += CountTrolls(spawner);
            ++samples;
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(n * kFrame, benchmark::Counter::kIsRate);
    state.counters["live_enemies"] = liveSum / n;
    state.counters["trolls_on_field"] = samples ? static_cast<double>(trollSum) / static_cast<double>(samples) : 0.0;
    state.counters["portal_open_share"] = openFrames / n;
    state.counters["portal_reopened"] = reopened;
    state.counters["arrows_in_flight"] = samples ? static_cast<double>(arrowSum) / static_cast<double>(samples) : 0.0;
    state.counters["kills"] = spawner->killsThisRun;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_RunOverflowPortalField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
