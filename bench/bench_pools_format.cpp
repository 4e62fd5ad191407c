// Hot paths of the fight: a pooled object's spawn and return (straight on the
// pool manager and through the template front-end), and the currency text
// that every counter shows. "allocs_per_iter" counts heap allocations inside
// the timed loop; the pool paths must stay at 0 once warm.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "app/format/NumberFormatter.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {

class Shot : public engine::Behaviour<Shot>, public PoolManager::IPoolable {
public:
    int spawns = 0;
    void OnSpawnedFromPool() override { ++spawns; }
    void OnDespawnedToPool() override {}
};

struct World {
    PoolManager* manager = nullptr;
    engine::GameObject* prefab = nullptr;
    engine::GameObject* field = nullptr;

    explicit World(int copies) {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        manager = engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
        field = engine::GameObject::Create("Field");
        prefab = engine::GameObject::CreateTemplate("Shot");
        prefab->AddComponent<Shot>();
        auto* id = prefab->AddComponent<PooledId>();
        id->tag = "shot";
        id->prewarm = copies;
        manager->EnsurePool("shot", prefab, copies, true);
        engine::Engine::Step(1.0f / 60.0f);
    }
    ~World() { engine::Application::ResetForTests(); }
};

void Report(benchmark::State& state, long allocations) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// A pool of 64 with half its copies out: each search walks past copies in use.
void BM_PoolSpawnDespawn(benchmark::State& state) {
    World w(64);
    for (int i = 0; i < 32; ++i) w.manager->SpawnFromPool("shot", {}, 0);
    // A spawn hands out a pooled copy (its spawn hook runs) under the field.
    engine::GameObject* probe = w.manager->SpawnUnderParent("shot", &w.field->transform(), {1, 2, 0});
    Shot* shot = probe ? probe->GetComponent<Shot>() : nullptr;
    if (!shot || shot->spawns < 1 || probe->transform().parent() != &w.field->transform()) {
        state.SkipWithError("the pool does not hand out its copies");
        return;
    }
    w.manager->Despawn(probe);
    long before = static_cast<long>(vbench::AllocationCount());
    for (auto _ : state) {
        engine::GameObject* g = w.manager->SpawnUnderParent("shot", &w.field->transform(), {1, 2, 0});
        benchmark::DoNotOptimize(g);
        w.manager->Despawn(g);
    }
    Report(state, static_cast<long>(vbench::AllocationCount()) - before);
}
BENCHMARK(BM_PoolSpawnDespawn);

void BM_PoolUtilsSpawnDespawnOrDestroy(benchmark::State& state) {
    World w(16);
    PoolUtils::DespawnOrDestroy(PoolUtils::Spawn(w.prefab, {}, 0));  // the front-end's first use
    // A plain pool spawn sends no spawn notice: a pooled copy shows as one copy of the pool
    // fewer free, with the pool no larger and the copy under the field.
    const int copies = w.manager->CountOf("shot"), free = w.manager->FreeCountOf("shot");
    engine::GameObject* probe = PoolUtils::Spawn(w.prefab, {3, 4, 0}, 0, &w.field->transform());
    if (!probe || !probe->GetComponent<Shot>() || w.manager->CountOf("shot") != copies ||
        w.manager->FreeCountOf("shot") != free - 1 || probe->transform().parent() != &w.field->transform()) {
        state.SkipWithError("the front-end does not take its copies from the pool");
        return;
    }
    PoolUtils::DespawnOrDestroy(probe);
    long before = static_cast<long>(vbench::AllocationCount());
    for (auto _ : state) {
        engine::GameObject* g = PoolUtils::Spawn(w.prefab, {3, 4, 0}, 0, &w.field->transform());
        benchmark::DoNotOptimize(g);
        PoolUtils::DespawnOrDestroy(g);
    }
    Report(state, static_cast<long>(vbench::AllocationCount()) - before);
}
BENCHMARK(BM_PoolUtilsSpawnDespawnOrDestroy);

void BM_FormatCurrency(benchmark::State& state) {
    const engine::BigDouble values[] = {512, 1234.5, 9.87e6, engine::BigDouble(4.56, 45), engine::BigDouble(1.0, 130)};
    size_t i = 0;
    if (NumberFormatter::FormatCurrency(values[0]).empty()) {
        state.SkipWithError("no currency text");
        return;
    }
    long before = static_cast<long>(vbench::AllocationCount());
    for (auto _ : state) {
        std::string s = NumberFormatter::FormatCurrency(values[i]);
        benchmark::DoNotOptimize(s);
        i = (i + 1) % std::size(values);
    }
    Report(state, static_cast<long>(vbench::AllocationCount()) - before);
}
BENCHMARK(BM_FormatCurrency);

void BM_FormatStatSmall(benchmark::State& state) {
    double v = 12.345;
    for (auto _ : state) {
        std::string s = NumberFormatter::FormatStat(v, 2);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FormatStatSmall);

}  // namespace
