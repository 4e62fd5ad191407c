// The milestone track's per-frame step with the guide pointer shown.
//
// BM_MilestoneFrameStep boots the real game scene from data/ on a fresh save, where the
// first intro milestone is current and its hand points at the upgrade toggle, and times
// one MilestoneManagerBody::Update(): the first-equip checks, the intro dialogue offer and the
// pointer's update (placement resolved, the existing hand kept). "allocs_per_step" counts
// heap allocations per step.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "HeadlessRun.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"

namespace {

void BM_MilestoneFrameStep(benchmark::State& state) {
    vbench::ScratchFolder folder;
    vbench::PrepareHeadlessRun(folder.path(), 1234);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0f / 60.0f);
    MilestoneManagerBody* m = MilestoneManagerBody::Running();
    if (!m || !m->pointer.Shown()) {
        state.SkipWithError("no milestone manager or no hand shown");
        engine::Application::ResetForTests();
        return;
    }
    const long long before = vbench::AllocationCount();
    long long steps = 0;
    for (auto _ : state) {
        m->Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        steps ? static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(steps) : 0.0;
    state.counters["hand_shown"] = m->pointer.Shown() ? 1 : 0;
    // The next run boots its own scene; nothing of this one may outlive it.
    engine::Application::ResetForTests();
}
// One fixed run: every call boots the whole game scene.
BENCHMARK(BM_MilestoneFrameStep)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
