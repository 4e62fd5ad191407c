// The field full with the overflow portal open and releasing.
//
// BM_RunOverflowPortalField boots the real game scene from data/ on a world-40 save,
// holds the castle up, lets the wave loop fill the field to the cap of live non-boss
// enemies and opens the overflow portal. From then on wave spawns keep the field full
// but for one pulse of trolls (three); enemies that reach the wall leave for fresh ones,
// as on the crowded field, so the crowd walks through the archer's reach and the archer
// keeps shooting. Each pulse (every 3 s) releases its trolls into the room the archer's
// kills and the wall-leavers open; while the field is full, the wave spawn of the frame
// goes into the portal. A portal that falls is opened again at once. A warm-up of 20
// simulated seconds checks that this holds (trolls released, arrows in flight, kills)
// before anything is timed; the bookkeeping between steps is not timed.
// "sim_s_per_wall_s" is simulated seconds per wall second; the counters say how full the
// field was, how many trolls came out and stood on the field, how many arrows flew and
// how often the portal stood.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "combat/archer/Arrow.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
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
    spawner->overflowPortal.SetNextAllowedTime(0);
    spawner->AddOverflowStacks(spawner->Tuning().overflowPortalPressureStacksToOpen);
    return spawner->TryOpenOverflowPortalForPressure();
}

int CountTrolls(EnemySpawnerBody* spawner) {
    int n = 0;
    engine::GameObject* troll = spawner->Tuning().overflowPortalSpawnEnemyPrefab.get();
    for (auto& r : spawner->enemyRegister.Enemies())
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
    if (!spawner || !life || !spawner->Tuning().overflowPortalPrefab) {
        state.SkipWithError("the game scene has no run, castle or overflow portal");
        return;
    }
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    // Releases come every 3 s in threes, so the portal is busy all the time.
    SpawnerTuning tuning = spawner->Tuning();
    tuning.overflowPortalPulseIntervalSeconds = 3;
    tuning.overflowPortalBaseEnemiesPerPulse = 3;
    tuning.overflowPortalOpenChance = 1;
    spawner->SetTuning(tuning);
    const int cap = spawner->Tuning().maxConcurrentNonBossEnemies;
    const int room = OverflowPortal::EnemiesPerPulse(spawner->Tuning());
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < cap; ++i) engine::Engine::Step(kFrame);
    if (spawner->CountAliveNonBossEnemies() < cap || !OpenPortalNow(spawner)) {
        state.SkipWithError("the field never filled up or the portal would not open");
        return;
    }

    long liveSum = 0, arrowSum = 0, trollSum = 0, openFrames = 0, released = 0;
    int reopened = 0, trollsBefore = CountTrolls(spawner);
    std::vector<EnemyMovement*> live;
    // Between steps: the castle up, wall-standers off the field, the portal standing, and
    // wave spawns up to the pulse's room (into the portal once the field is full).
    const auto keepUp = [&] {
        life->currentHealth = life->maxHealth;
        spawner->GetActiveEnemies(&live);
        for (EnemyMovement* enemy : live)
            if (EnemyBody::Of(enemy)->canAttack && !enemy->isBoss) {
                spawner->RemoveEnemyWithoutKill(enemy->gameObject());
                enemy->Despawn();
            }
        if (!spawner->HasActiveOverflowPortal()) {
            ++reopened;
            OpenPortalNow(spawner);
        } else {
            ++openFrames;
        }
        while (spawner->CountAliveNonBossEnemies() < cap - room && spawner->SpawnEnemy()) {
        }
        if (spawner->CountAliveNonBossEnemies() >= cap) spawner->SpawnEnemy();
        const int trolls = CountTrolls(spawner);
        released += std::max(0, trolls - trollsBefore);
        trollsBefore = trolls;
        trollSum += trolls;
        liveSum += spawner->CountAliveNonBossEnemies();
        arrowSum += static_cast<long>(engine::FindObjectsOfType<Arrow>().size());
    };
    const int killsBefore = spawner->KillsThisRun();
    constexpr int kWarmUp = 60 * 20;
    for (int i = 0; i < kWarmUp; ++i) {
        engine::Engine::Step(kFrame);
        keepUp();
    }
    if (released == 0 || arrowSum == 0 || spawner->KillsThisRun() == killsBefore || openFrames == 0) {
        state.SkipWithError("in the warm-up the portal released no troll, no arrow flew or nothing died");
        return;
    }
    liveSum = arrowSum = trollSum = openFrames = released = 0;
    reopened = 0;
    const int killsTimed = spawner->KillsThisRun();
    for (auto _ : state) {
        engine::Engine::Step(kFrame);
        state.PauseTiming();
        keepUp();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(n * kFrame, benchmark::Counter::kIsRate);
    state.counters["live_enemies"] = liveSum / n;
    state.counters["trolls_on_field"] = trollSum / n;
    state.counters["trolls_released"] = released;
    state.counters["portal_open_share"] = openFrames / n;
    state.counters["portal_reopened"] = reopened;
    state.counters["arrows_in_flight"] = arrowSum / n;
    state.counters["kills"] = spawner->KillsThisRun() - killsTimed;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_RunOverflowPortalField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
