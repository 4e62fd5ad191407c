// The run at its busiest, and the save that follows every kill.
//
// BM_RunCrowdedField boots the real game scene from data/, holds the castle up
// and lets the wave loop fill the field to the cap of live non-boss enemies,
// then keeps it there (each kill is replaced at once, and an enemy that reaches
// the wall leaves for a fresh one, so the crowd walks in through the archer's
// reach) with the archer shooting into it; "sim_s_per_wall_s" is simulated
// seconds per wall second at that crowd, and the counters (sampled every frame)
// say how full the field really was and how many arrows were in flight.
// BM_RunStressField holds 300 live enemies (the non-boss cap raised to allow
// them) and 200 arrows in flight (or 1,000 and 666), both topped up each step by
// the game's own calls inside the timer (wall-standers leave for fresh walkers, as
// on the crowded field), with a castle that cannot fall; /wall:1 lets the crowd
// pile at the castle and then kills into it; both run their turnover a while, size
// their pools a quarter above what it drew and run on until every copy has been out
// once before timing. Each step is timed on its own and the
// counters give the mean and 99th-percentile step (wall time, and the thread's
// processor time), the heap allocations a step makes and the mean per enemy.
// BM_RunKillGold is one paid kill under the program's save policy: the gold is
// priced, added and saved; "commits_per_kill" counts database transactions.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "HeadlessRun.h"
#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "combat/archer/Archer.h"
#include "combat/archer/Arrow.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/physics/Physics2D.h"
#include "run/EnemySpawnerBody.h"
#include "state/StatLedger.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A ledger instance no game source uses.
constexpr uint64_t kBenchAttackSource = 0xBE7C4;

// This thread's processor time: on a shared machine the wall time of a step also
// counts the time other programs held the core.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}


// The program's headless set-up (simulated clocks, the in-process network), then the
// start-up hooks that run before any scene.
void FreshWorld(const std::string& dataDir) {
    vbench::PrepareHeadlessRun(dataDir, 1234);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
}
void BM_RunCrowdedField(benchmark::State& state) {
    vbench::ScratchFolder folder;
    FreshWorld(folder.path());
    // A save deep into farming, so the walkers outlast a few arrows and the field fills.
    MyGame::PPAdapter::SetInt("WorldNumber", 40);
    MyGame::PPAdapter::SetInt("WaveInWorld", 4);
    MyGame::PPAdapter::SetInt("BattleBoss", 0);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    auto* life = engine::FindObjectOfType<LifeManager>();
    if (!spawner || !life) {
        state.SkipWithError("the game scene has no run or no castle");
        return;
    }
    // A castle that cannot fall.
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies; ++i)
        engine::Engine::Step(kFrame);
    if (spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies) {
        state.SkipWithError("the field never filled up");
        return;
    }
    // Enemies that reach the wall stand there (the castle cannot fall) and arrows to
    // them land at once; those are taken off the field, so the crowd keeps walking in
    // through the archer's reach and arrows stay in flight. Counted every frame.
    std::vector<EnemyMovement*> live;
    long liveSum = 0, arrowSum = 0, walkerSum = 0;
    int liveMin = spawner->Tuning().maxConcurrentNonBossEnemies;
    for (auto _ : state) {
        engine::Engine::Step(kFrame);
        state.PauseTiming();
        life->currentHealth = life->maxHealth;
        spawner->GetActiveEnemies(&live);
        for (EnemyMovement* enemy : live)
            if (EnemyBody::Of(enemy)->canAttack && !enemy->isBoss) {
                spawner->RemoveEnemyWithoutKill(enemy->gameObject());
                enemy->Despawn();
            }
        while (spawner->CountAliveNonBossEnemies() < spawner->Tuning().maxConcurrentNonBossEnemies && spawner->SpawnEnemy()) {
        }
        const int count = spawner->CountAliveNonBossEnemies();
        liveSum += count;
        liveMin = std::min(liveMin, count);
        spawner->GetActiveEnemies(&live);
        for (EnemyMovement* enemy : live) walkerSum += !EnemyBody::Of(enemy)->canAttack;
        arrowSum += static_cast<long>(engine::FindObjectsOfType<Arrow>().size());
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrame,
                                                            benchmark::Counter::kIsRate);
    state.counters["live_enemies"] = static_cast<double>(liveSum) / static_cast<double>(state.iterations());
    state.counters["live_enemies_min"] = liveMin;
    state.counters["kills"] = spawner->KillsThisRun();
    const double frames = static_cast<double>(state.iterations());
    state.counters["walking_enemies"] = static_cast<double>(walkerSum) / frames;
    state.counters["arrows_in_flight"] = static_cast<double>(arrowSum) / frames;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_RunCrowdedField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_RunStressField(benchmark::State& state) {
    const bool pileAtTheWall = state.range(0) != 0;
    const int kEnemies = static_cast<int>(state.range(1)), kArrows = static_cast<int>(state.range(2));
    vbench::ScratchFolder folder;
    FreshWorld(folder.path());
    MyGame::PPAdapter::SetInt("WorldNumber", 40);
    MyGame::PPAdapter::SetInt("WaveInWorld", 4);
    MyGame::PPAdapter::SetInt("BattleBoss", 0);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    auto* life = engine::FindObjectOfType<LifeManager>();
    Archer* archer = Archer::Instance;
    if (!spawner || !life || !archer) {
        state.SkipWithError("the game scene has no run, castle or archer");
        return;
    }
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    // A thousand at the wall explode into more than any health in one step.
    life->isInvulnerable = true;
    SpawnerTuning tuning = spawner->Tuning();
    tuning.maxConcurrentNonBossEnemies = kEnemies;
    spawner->SetTuning(tuning);
    std::vector<EnemyMovement*> live;
    size_t pick = 0;
    // As on the crowded field, an enemy standing at the wall leaves for a fresh one:
    // otherwise the crowd piles up at the castle and the step measures a field that
    // only grows. The "wall" variant keeps the pile instead and settles until it is
    // whole (every enemy at the castle, each arrow landing as it leaves): the worst
    // contact count, with the arrows killing into it and fresh walkers replacing
    // the dead. The turnover (leavers, spawns, the archer's shots) is the game's own
    // work and runs inside the timer; counting what is on the field is not.
    // Arrows on the field (the top-up keeps this many out, landed ones still
    // sticking in their enemy included) and those of them still flying.
    int arrowsNow = 0, flyingNow = 0;
    auto census = [&] {
        life->currentHealth = life->maxHealth;
        const std::vector<Arrow*> out = engine::FindObjectsOfType<Arrow>();
        arrowsNow = static_cast<int>(out.size());
        flyingNow = static_cast<int>(std::count_if(out.begin(), out.end(), [](const Arrow* a) { return !a->hasHit; }));
        return spawner->GetActiveEnemies(&live);
    };
    auto turnover = [&] {
        if (!pileAtTheWall)
            for (EnemyMovement* enemy : live)
                if (EnemyBody::Of(enemy)->canAttack && !enemy->isBoss) {
                    spawner->RemoveEnemyWithoutKill(enemy->gameObject());
                    enemy->Despawn();
                }
        // As a wave does: the missing ones counted once, then spawned.
        for (int missing = kEnemies - spawner->CountAliveNonBossEnemies(); missing > 0; --missing)
            if (!spawner->SpawnEnemy()) break;
        if (live.empty()) return;
        for (int guard = 0; arrowsNow < kArrows && guard < kArrows; ++guard) {
            EnemyMovement* aim = live[pick++ % live.size()];
            if (aim->isDead || !aim->isActiveAndEnabled()) continue;
            if (archer->TrySpawnArrowAtTarget(aim->gameObject(), false, false)) ++arrowsNow;
        }
    };
    const int settle = pileAtTheWall ? 1200 : 120;  // steps to settle
    for (int i = 0; i < settle; ++i) {
        census();
        turnover();
        engine::Engine::Step(kFrame);
    }
    census();
    turnover();
    engine::Engine::Step(kFrame);
    if (spawner->CountAliveNonBossEnemies() < kEnemies * 9 / 10 || arrowsNow < kArrows * 9 / 10) {
        const std::string why = "the field did not hold its enemies and arrows (" +
                                std::to_string(spawner->CountAliveNonBossEnemies()) + ", " + std::to_string(arrowsNow) + ")";
        state.SkipWithError(why.c_str());
        return;
    }
    if (pileAtTheWall) {
        int atWall = 0;
        for (EnemyMovement* enemy : live) atWall += EnemyBody::Of(enemy)->canAttack;
        if (atWall < kEnemies / 2) {
            state.SkipWithError("the crowd never piled up at the wall");
            return;
        }
    }
    // Once piled, the pile dies too: arrows strong enough that the wall's crowd turns
    // over at about the walking field's kill rate (a world-40 walker takes ~81,500),
    // fresh walkers taking the places of the dead.
    if (pileAtTheWall)
        StatLedger::Game().SetBig(Stat::AttackFlat, {SourceKind::Upgrades, kBenchAttackSource}, engine::BigDouble(1200));
    // The turnover runs a while before timing, so the pools have grown to what it
    // needs (the first deaths at the wall burst into split enemies and death effects
    // the walkers never make): the timed steps are the field's steady state.
    for (int i = 0, warm = pileAtTheWall ? 900 : 600; i < warm; ++i) {
        census();
        turnover();
        engine::Engine::Step(kFrame);
    }
    // Then pools sized for that crowd, as a game expecting such a field would size
    // them: the kinds' shares drift, so a pool's high mark creeps up long after the
    // field settles, and each new high would instantiate a whole copy inside the timer.
    // A pool deals its free copies in turn, so a few more steps hand each one out once.
    if (PoolManager* pools = PoolManager::Instance) {
        const std::vector<PoolManager::Pool> configured = pools->pools;
        for (const PoolManager::Pool& p : configured) {
            if (!p.expandable || !p.prefab) continue;
            const int held = pools->CountOf(p.tag);
            archer->StartRoutine(pools->EnsurePoolRoutine(p.tag, p.prefab.get(), held + held / 4 + 1, true, 1 << 20));
        }
    }
    for (int i = 0; i < 300; ++i) {
        census();
        turnover();
        engine::Engine::Step(kFrame);
    }
    std::vector<double> steps, cpuSteps;
    steps.reserve(static_cast<size_t>(state.max_iterations));
    cpuSteps.reserve(static_cast<size_t>(state.max_iterations));
    double allocs = 0, enemies = 0, arrows = 0, arrowsOut = 0, walkers = 0, contacts = 0;
    const long killsBefore = spawner->KillsThisRun();
    for (auto _ : state) {
        census();
        const uint64_t before = vbench::AllocationCount();
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        vbench::TraceAllocations(true);
        turnover();
        engine::Engine::Step(kFrame);
        vbench::TraceAllocations(false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuSteps.push_back(ThreadCpuSeconds() - cpu0);
        allocs += static_cast<double>(vbench::AllocationCount() - before);
        contacts += static_cast<double>(engine::Physics2D::ContactCount());
        state.SetIterationTime(seconds);
        steps.push_back(seconds);
        arrows += flyingNow;
        arrowsOut += arrowsNow;
        enemies += spawner->CountAliveNonBossEnemies();
        for (EnemyMovement* enemy : live) walkers += !EnemyBody::Of(enemy)->canAttack;
    }
    const double n = static_cast<double>(steps.size());
    const auto meanAndP99 = [n](std::vector<double>& v, const char* mean, const char* p99, benchmark::State& st) {
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v) sum += x;
        st.counters[mean] = n > 0 ? sum / n * 1e6 : 0;
        st.counters[p99] = n > 0 ? v[static_cast<size_t>(0.99 * (n - 1))] * 1e6 : 0;
    };
    meanAndP99(steps, "mean_us", "p99_us", state);
    meanAndP99(cpuSteps, "cpu_mean_us", "cpu_p99_us", state);
    state.counters["allocs_per_step"] = n > 0 ? allocs / n : 0;
    state.counters["live_enemies"] = n > 0 ? enemies / n : 0;
    state.counters["arrows_in_flight"] = n > 0 ? arrows / n : 0;
    state.counters["arrows_on_field"] = n > 0 ? arrowsOut / n : 0;
    state.counters["walking_enemies"] = n > 0 ? walkers / n : 0;
    state.counters["kills"] = static_cast<double>(spawner->KillsThisRun() - killsBefore);
    state.counters["contacts"] = n > 0 ? contacts / n : 0;
    state.counters["us_per_enemy"] = n > 0 && kEnemies > 0 ? state.counters["mean_us"] / kEnemies : 0;
    if (pileAtTheWall && spawner->KillsThisRun() == killsBefore) state.SkipWithError("the pile never died");
    engine::Application::ResetForTests();
}
// {wall, enemies, arrows}
BENCHMARK(BM_RunStressField)
    ->ArgNames({"wall", "enemies", "arrows"})
    ->Args({0, 300, 200})
    ->Args({1, 300, 200})
    ->Args({0, 1000, 666})
    ->Args({1, 1000, 666})
    ->UseManualTime()
    ->Iterations(1500)
    ->Unit(benchmark::kMicrosecond);

void BM_RunKillGold(benchmark::State& state) {
    vbench::ScratchFolder folder;
    FreshWorld(folder.path());
    auto store = std::make_unique<engine::PrefStore>();
    if (!store->Open(folder.path() + "/prefs.db")) {
        state.SkipWithError("no preference store");
        return;
    }
    engine::PrefStore::SetDefault(std::move(store));
    engine::PrefStore::SetCommitInterval(1.0);  // as the program runs
    auto* runObject = engine::GameObject::Create("Run");
    runObject->SetActive(false);
    EnemySpawner* run = runObject->AddComponent<EnemySpawnerBody>();
    SpawnerTuning tuning = run->Tuning();
    tuning.autoStartGameOnSceneStart = false;
    run->SetTuning(tuning);
    runObject->SetActive(true);
    EnemySpawnerBody::Of(run)->runPosition.SetWorld(25);
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    gold->AddGold(false, false, false, false, 1.0f);
    engine::Engine::Step(kFrame);  // the first save commits at the frame's end
    const uint64_t commitsBefore = engine::PrefStore::Default().commitCount();
    for (auto _ : state) {
        engine::BigDouble paid = gold->AddGold(false, false, false, false, 1.0f);
        benchmark::DoNotOptimize(paid);
    }
    const uint64_t commits = engine::PrefStore::Default().commitCount() - commitsBefore;
    state.counters["commits_per_kill"] = static_cast<double>(commits) / static_cast<double>(state.iterations());
    if (!engine::PrefStore::Default().FlushWanted()) state.SkipWithError("a kill asked for no save");
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
}
BENCHMARK(BM_RunKillGold)->Unit(benchmark::kMicrosecond);

}  // namespace
