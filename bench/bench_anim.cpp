// Cosmetics per frame: tween updates, particle simulation, and building the
// world's draw list. Figures are per item per frame.
#include <benchmark/benchmark.h>

#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

void PerItem(benchmark::State& state, int n) {
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000 looping float tweens, half of them in sequences.
void BM_TweenUpdate1000(benchmark::State& state) {
    engine::Application::ResetForTests();
    const int n = 1000;
    std::vector<float> values(n);
    for (int i = 0; i < n; i += 2) {
        float* a = &values[i];
        float* b = &values[i + 1];
        engine::Tween::To([a] { return *a; }, [a](float v) { *a = v; }, 1.0f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
        auto seq = engine::Sequence::Create();
        seq.Append(engine::Tween::To([b] { return *b; }, [b](float v) { *b = v; }, 1.0f, 0.3f))
            .AppendCallback([] {})
            .SetLoops(-1);
    }
    // 500 loose tweens and 500 sequences of one tween each.
    if (engine::Tween::ActiveCount() < n) {
        state.SkipWithError("fewer than 1,000 tweens are running");
        return;
    }
    for (auto _ : state) engine::Tween::Update(1.0f / 60, 1.0f / 60);
    PerItem(state, n);
    state.counters["tweens"] = engine::Tween::ActiveCount();
    engine::Application::ResetForTests();
}
BENCHMARK(BM_TweenUpdate1000)->Unit(benchmark::kMicrosecond);

// 20 systems of 100 live particles each, with trails on half of them.
void BM_ParticleFrame2000(benchmark::State& state) {
    engine::Application::ResetForTests();
    for (int i = 0; i < 20; ++i) {
        auto* ps = engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
        ps->main.startLifetime = 1.0f;
        ps->emission.rateOverTime = 100;
        ps->trails.enabled = i % 2 == 0;
    }
    for (int i = 0; i < 90; ++i) engine::Engine::Step(1.0f / 60);
    // A second of emission at 100 a second with a one-second life: about 100 alive each.
    const auto live = [] {
        int n = 0;
        for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>()) n += ps->particleCount();
        return n;
    };
    if (live() < 1800) {
        state.SkipWithError("the twenty systems hold far fewer than 2,000 particles");
        return;
    }
    for (auto _ : state) engine::Engine::Step(1.0f / 60);
    PerItem(state, 2000);
    state.counters["particles"] = live();
    engine::Application::ResetForTests();
}
BENCHMARK(BM_ParticleFrame2000)->Unit(benchmark::kMicrosecond);

// Sorting and emitting 2,000 sprites over four sorting orders.
void BM_DrawList2000Sprites(benchmark::State& state) {
    engine::Application::ResetForTests();
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        auto* r = engine::GameObject::Create("s")->AddComponent<engine::SpriteRenderer>();
        r->SetSprite("circle");
        r->sortingOrder = i % 4;
        r->transform().SetPosition({static_cast<float>(i % 50), static_cast<float>(i / 50), 0});
    }
    engine::DrawList list;
    engine::Renderer2D::BuildDrawList(list);
    if (list.VertexCount() < static_cast<size_t>(n) * 3) {
        state.SkipWithError("the draw list does not hold the 2,000 sprites");
        return;
    }
    for (auto _ : state) {
        engine::Renderer2D::BuildDrawList(list);
        benchmark::DoNotOptimize(list.batches.data());
    }
    PerItem(state, n);
    engine::Application::ResetForTests();
}
BENCHMARK(BM_DrawList2000Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
