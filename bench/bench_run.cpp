// The run at its busiest, and the save that follows every kill.
//
// BM_RunCrowdedField boots the real game scene from data/, holds the castle up
// and lets the wave loop fill the field to the cap of live non-boss enemies,
// with the archer shooting into it; "sim_s_per_wall_s" is simulated seconds per
// wall second at that crowd. BM_RunKillGoldFlush is one paid kill: the gold is
// priced, added, written and the preference store flushed to its SQLite file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/save/PPAdapter.h"
#include "combat/archer/Arrow.h"
#include "combat/castle/LifeManager.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "run/EnemySpawner.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string ContentFolder() { return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data").string(); }

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-run-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void FreshWorld(const std::string& dataDir) {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::DataFolder::Set(dataDir);
    engine::Application::SetHeadless(true);
    engine::Application::SetContentPath(ContentFolder());
    engine::Random::InitState(1234);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
}

void BM_RunCrowdedField(benchmark::State& state) {
    ScratchFolder folder;
    FreshWorld(folder.path());
    // A save deep into farming, so the walkers outlast a few arrows and the field fills.
    MyGame::PPAdapter::SetInt("WorldNumber", 40);
    MyGame::PPAdapter::SetInt("WaveInWorld", 4);
    MyGame::PPAdapter::SetInt("BattleBoss", 0);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    engine::SceneManager::LoadSceneImmediate("TD");
    EnemySpawner* spawner = EnemySpawner::Instance;
    auto* life = engine::FindObjectOfType<LifeManager>();
    if (!spawner || !life) {
        state.SkipWithError("the game scene has no run or no castle");
        return;
    }
    // A castle that cannot fall.
    life->baseMaxHealth = engine::BigDouble(1e30);
    life->RecalculateMaxHealth();
    life->currentHealth = life->maxHealth;
    for (int i = 0; i < 60 * 120 && spawner->CountAliveNonBossEnemies() < spawner->maxConcurrentNonBossEnemies; ++i)
        engine::Engine::Step(kFrame);
    if (spawner->CountAliveNonBossEnemies() < spawner->maxConcurrentNonBossEnemies) {
        state.SkipWithError("the field never filled up");
        return;
    }
    long liveSum = 0, arrowSum = 0, samples = 0, frame = 0;
    for (auto _ : state) {
        engine::Engine::Step(kFrame);
        life->currentHealth = life->maxHealth;
        liveSum += spawner->CountAliveNonBossEnemies();
        if (++frame % 30 == 0) {
            state.PauseTiming();
            arrowSum += static_cast<long>(engine::FindObjectsOfType<Arrow>().size());
            ++samples;
            state.ResumeTiming();
        }
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrame,
                                                            benchmark::Counter::kIsRate);
    state.counters["live_enemies"] = static_cast<double>(liveSum) / static_cast<double>(state.iterations());
    state.counters["kills"] = spawner->killsThisRun;
    state.counters["arrows_in_flight"] = samples ? static_cast<double>(arrowSum) / static_cast<double>(samples) : 0.0;
    engine::Application::ResetForTests();
}
BENCHMARK(BM_RunCrowdedField)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_RunKillGoldFlush(benchmark::State& state) {
    ScratchFolder folder;
    FreshWorld(folder.path());
    auto store = std::make_unique<engine::PrefStore>();
    if (!store->Open(folder.path() + "/prefs.db")) {
        state.SkipWithError("no preference store");
        return;
    }
    engine::PrefStore::SetDefault(std::move(store));
    auto* runObject = engine::GameObject::Create("Run");
    runObject->SetActive(false);
    auto* run = runObject->AddComponent<EnemySpawner>();
    run->autoStartGameOnSceneStart = false;
    runObject->SetActive(true);
    run->worldNumber = 25;
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    for (auto _ : state) {
        engine::BigDouble paid = gold->AddGold(false, false, false, false, 1.0f);
        benchmark::DoNotOptimize(paid);
    }
    if (engine::PrefStore::Default().HasPendingChanges()) state.SkipWithError("a kill left its gold unflushed");
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
}
BENCHMARK(BM_RunKillGoldFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
