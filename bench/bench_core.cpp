// Frame-loop overhead: 1,000 objects, each with Update, FixedUpdate and a
// running routine. Reported per component per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace {

// A component that does next to nothing, so the time measured is mostly the engine's own dispatch.
// The counters also serve as proof that the callbacks ran.
struct Busy : engine::Behaviour<Busy> {
    int updates = 0;
    int fixed = 0;
    int ticks = 0;
    void Start() override { StartRoutine(Loop()); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    engine::Routine Loop() {
        // Never returns, so each component keeps one routine active; the await suspends it until
        // the next frame, giving one tick a frame.
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

void BM_FrameLoop1000Components(benchmark::State& state) {
    engine::Application::ResetForTests();
    const int n = 1000;
    for (int i = 0; i < n; ++i) engine::GameObject::Create("busy")->AddComponent<Busy>();
    // Two untimed frames get starting up out of the way and give the check below exact numbers:
    // two updates and at least two ticks for each component.
    engine::Engine::Step(1.0f / 60.0f);
    engine::Engine::Step(1.0f / 60.0f);
    // Every object started, updates, steps and resumes its routine each frame.
    const std::vector<Busy*> all = engine::FindObjectsOfType<Busy>();
    const bool running = all.size() == static_cast<size_t>(n) && engine::Routines::ActiveCount() == n &&
                         std::all_of(all.begin(), all.end(), [](const Busy* b) { return b->updates == 2 && b->ticks >= 2; });
    if (!running) {
        state.SkipWithError("not every one of the 1,000 components updates and runs its routine");
        return;
    }
    for (auto _ : state) engine::Engine::Step(1.0f / 60.0f);
    // Rate and invert together give time divided by count. 10,000 frames of 1,000 components in
    // 0.5 s are 0.5 / 10,000,000 = 50 ns, held in seconds and shown on the console as 50n.
    state.counters["ns_per_component_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::Application::ResetForTests();
}
BENCHMARK(BM_FrameLoop1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
