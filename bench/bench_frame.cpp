// The whole game headless, as `vellisk --headless` runs it.
//
// BM_HeadlessMinute: a fresh save boots through the Boot scene into "TD" and
// runs the game scene's first frame (not timed: that frame's Starts belong to
// the boot figure below), then one simulated minute of frames is timed; /world:250
// moves the save to world 250 first and loads the game scene again, as a late
// player's start does. "sim_s_per_wall_s" is
// simulated seconds per wall second; "allocs_per_frame" counts heap allocations
// over the second half of the minute, when the field is in its steady state,
// and "alloc_free_frames" is the share of those frames that made none.
// BM_HeadlessBootToFirstFrame: from Application::Boot to the end of the first
// frame simulated in "TD" (what main does before and after is not counted).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "state/RunView.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMinute = 60 * 60;

void BM_HeadlessMinute(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    double steadyFrames = 0, steadyAllocs = 0, cleanFrames = 0, worldAtEnd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vbench::ScratchFolder folder;
        vbench::BootHeadlessRun(folder.path(), 42);
        while (!vbench::InGameScene() && engine::Time::frameCount() < 600) engine::Engine::Step(kFrame);
        engine::Engine::Step(kFrame);  // the first frame of the game scene
        if (world > 1) {
            MyGame::PPAdapter::SetInt("WorldNumber", world);
            MyGame::PPAdapter::SetInt("WaveInWorld", 1);
            MyGame::PPAdapter::SetInt("BattleBoss", 0);
            MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
            engine::SceneManager::LoadSceneImmediate("TD");
            engine::Engine::Step(kFrame);
            if (!RunView::Current() || RunView::Current()->WorldNumber() != world) {
                state.SkipWithError("the game scene did not start at the chosen world");
                return;
            }
        }
        state.ResumeTiming();
        for (int i = 0; i < kMinute; ++i) {
            const uint64_t before = vbench::AllocationCount();
            engine::Engine::Step(kFrame);
            if (i >= kMinute / 2) {
                const uint64_t made = vbench::AllocationCount() - before;
                steadyAllocs += static_cast<double>(made);
                cleanFrames += made == 0;
                ++steadyFrames;
            }
        }
        state.PauseTiming();
        if (!vbench::InGameScene()) state.SkipWithError("the game scene never started");
        worldAtEnd += RunView::Current() ? RunView::Current()->WorldNumber() : 0;
        vbench::EndHeadlessRun();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMinute * kFrame, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = steadyFrames > 0 ? steadyAllocs / steadyFrames : 0;
    state.counters["alloc_free_frames"] = steadyFrames > 0 ? cleanFrames / steadyFrames : 0;
    state.counters["world_at_end"] = worldAtEnd / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessMinute)->ArgName("world")->Arg(1)->Arg(250)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_HeadlessBootToFirstFrame(benchmark::State& state) {
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vbench::ScratchFolder folder;
        vbench::PrepareHeadlessRun(folder.path(), 42);
        state.ResumeTiming();
        engine::Application::Boot();
        engine::Engine::SetHeadlessStep(true);
        int n = 0;
        while (!vbench::InGameScene() && n < 600) {
            engine::Engine::Step(kFrame);
            ++n;
        }
        engine::Engine::Step(kFrame);  // the first frame of the game scene
        frames += n + 1;
        state.PauseTiming();
        if (!vbench::InGameScene()) state.SkipWithError("the game scene never started");
        vbench::EndHeadlessRun();
        state.ResumeTiming();
    }
    state.counters["frames_to_game"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessBootToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
