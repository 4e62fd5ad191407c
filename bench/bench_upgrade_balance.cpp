// Balance check of the stat upgrades against the bosses: a scripted new
// player runs the real game scene headless for one simulated hour, buying the
// cheapest affordable upgrade level whenever it can and pressing the run's
// boss / continue button whenever it shows. The counters say how far it got:
// "world" is the linear world number reached, "display_world" and "stage"
// the world-stage the game shows, and the bought levels per stat. It runs the
// headless step, as the program does; "sim_s_per_wall_s" is its pace.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "combat/castle/LifeManager.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "progression/UpgradeManager.h"
#include "run/EnemySpawner.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Next to this source when the build names it absolutely, else "data" under the working folder.
std::string ContentFolder() {
    auto beside = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    return std::filesystem::exists(beside / "upgrades.json") ? beside.string() : std::string("data");
}

// The cheapest next level the gold covers, if any.
bool BuyCheapest(UpgradeManager& manager, GoldManager& gold) {
    const Upgrade* best = nullptr;
    engine::BigDouble bestCost = engine::BigDouble::Zero;
    for (const Upgrade& u : manager.upgrades) {
        if (!u.CanUpgrade()) continue;
        if (u.type == UpgradeType::CriticalChance && manager.archer && manager.archer->IsCritChanceCapped()) continue;
        engine::BigDouble cost = u.GetCost();
        if (!best || cost < bestCost) best = &u, bestCost = cost;
    }
    if (!best || gold.currentGold < bestCost) return false;
    return manager.UpgradeAttribute(best->type, true, 1);
}

void BM_ScriptedBuyerOneHour(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-balance-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        engine::DataFolder::Set(pattern);
        engine::Application::SetHeadless(true);
        engine::Application::SetContentPath(ContentFolder());
        engine::Random::InitState(1234);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        engine::Engine::SetHeadlessStep(true);  // as `vellisk --headless` runs it
        const auto wallStart = std::chrono::steady_clock::now();
        long purchases = 0;
        double nextAct = 0;
        int lastWorld = 0, lastDeaths = 0, bossDeaths = 0, fights = 0, won = 0;
        // Waits this long after a lost boss fight before trying again (0: at once, as the button shows).
        const double retryAfter = static_cast<double>(state.range(1));
        double retryAt = 0;
        int lostSeen = 0;
        auto ended = EnemySpawner::OnBossFightEnded().Subscribe([&] { ++fights; });
        auto defeated = EnemySpawner::OnBossDefeated().Subscribe([&](int) { ++won; });
        while (engine::Time::realtimeSinceStartupAsDouble() < seconds) {
            engine::Engine::Step(kFrame);
            if (engine::Time::realtimeSinceStartupAsDouble() < nextAct) continue;
            nextAct = engine::Time::realtimeSinceStartupAsDouble() + 0.25;  // a player taps a few times a second
            UpgradeManager* manager = UpgradeManager::Instance;
            GoldManager* gold = GoldManager::Instance;
            if (manager && gold)
                while (BuyCheapest(*manager, *gold)) ++purchases;
            if (EnemySpawner* run = EnemySpawner::Instance) {
                if (run->WorldNumber() != lastWorld) {
                    lastWorld = run->WorldNumber();
                    auto* life = engine::FindObjectOfType<LifeManager>();
                    std::fprintf(stderr, "[balance] world %d at %.1f min, %ld purchases, castle deaths %d\n", lastWorld,
                                 engine::Time::realtimeSinceStartupAsDouble() / 60, purchases,
                                 life ? life->deathsHandled : -1);
                }
                auto* life = engine::FindObjectOfType<LifeManager>();
                if (life && life->deathsHandled != lastDeaths) {
                    if (run->IsBossFightActive() || fights > won) bossDeaths += life->deathsHandled - lastDeaths;
                    lastDeaths = life->deathsHandled;
                }
                double now = engine::Time::realtimeSinceStartupAsDouble();
                if (fights - won > lostSeen) {  // a fight was lost: farm a while first
                    lostSeen = fights - won;
                    retryAt = now + retryAfter;
                }
                engine::Button* b = run->SceneRefs().spawnBossButton.get();
                if (now >= retryAt && b && b->gameObject()->activeInHierarchy() && b->IsInteractable()) b->Press();
            }
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.counters["sim_s_per_wall_s"] = wall > 0 ? seconds / wall : 0;
        EnemySpawner* run = EnemySpawner::Instance;
        UpgradeManager* manager = UpgradeManager::Instance;
        if (!run || !manager) {
            state.SkipWithError("the game scene lost its run");
            break;
        }
        int world = 0, stage = 0;
        EnemySpawner::GetWorldAndStage(run->WorldNumber(), world, stage);
        state.counters["world"] = run->WorldNumber();
        state.counters["display_world"] = world;
        state.counters["stage"] = stage;
        state.counters["purchases"] = static_cast<double>(purchases);
        state.counters["kills"] = run->KillsThisRun();
        state.counters["boss_fights"] = fights;
        state.counters["bosses_won"] = won;
        state.counters["deaths_in_boss_fights"] = bossDeaths;
        for (const Upgrade& u : manager->upgrades) {
            std::string key("lv_");
            key.append(UpgradeTypeName(u.type));
            state.counters[key] = u.level;
        }
        if (auto* life = engine::FindObjectOfType<LifeManager>()) state.counters["deaths"] = life->deathsHandled;
    }
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
// {seconds, retry wait after a lost boss fight}
BENCHMARK(BM_ScriptedBuyerOneHour)->Args({3600, 0})->Args({3600, 120})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
