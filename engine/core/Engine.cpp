/*
 * Runs the frame phases in a fixed order and keeps the hook lists, reset callbacks and fixed-step
 * backlog in one shared state. Step first moves the clocks through StepClocks, and the scaled
 * delta it returns feeds the accumulator that decides how many fixed steps run. ResetAll clears
 * the running state but leaves the registered hooks and reset callbacks in place.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Hook {
    int id;
    std::string name;
    std::function<void()> fn;
    int order;
};

struct EngineState {
    std::vector<Hook> hooks[static_cast<int>(FramePhase::Count)];
    std::vector<std::pair<std::string, std::function<void()>>> resets;
    int nextId = 1;
    double accumulator = 0;
    int fixedStepsLastFrame = 0;
};

// Created on first use, because FrameHook and ResetHook objects register during static
// initialisation, whose order across source files is not fixed.
EngineState& E() {
    static EngineState e;
    return e;
}

void RunHooks(FramePhase phase) {
    auto& list = E().hooks[static_cast<int>(phase)];
    for (size_t i = 0; i < list.size(); ++i) {
        // A hook that throws a std::exception is logged and the rest of the phase still runs;
        // anything else thrown leaves Step.
        try {
            list[i].fn();
        } catch (const std::exception& ex) {
            Log::Error("Frame hook " + list[i].name + " failed: " + ex.what());
        }
    }
}

}  // namespace

int Engine::AddHook(FramePhase phase, std::string name, std::function<void()> fn, int order) {
    auto& list = E().hooks[static_cast<int>(phase)];
    int id = E().nextId++;
    list.push_back({id, std::move(name), std::move(fn), order});
    // Stability keeps hooks of equal order in registration order: adding order 0 to a list of 0
    // and 5 places it between them.
    std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
    return id;
}

void Engine::RemoveHook(int id) {
    // Ids are unique across phases, so every list is searched; an unknown id removes nothing.
    for (auto& list : E().hooks) std::erase_if(list, [id](const Hook& h) { return h.id == id; });
}

void Engine::AddResetHook(std::string name, std::function<void()> fn) {
    E().resets.emplace_back(std::move(name), std::move(fn));
}

int Engine::FixedStepsLastFrame() { return E().fixedStepsLastFrame; }

void Engine::SetHeadlessStep(bool on) { headlessStep_ = on; }

float Engine::StepClocks(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    Time::frameCount_++;
    Time::unscaledDeltaTime_ = realDelta;
    Time::unscaledTime_ += realDelta;
    Time::realtime_ += realDelta;
    // The cap applies before the scale: with a maximum of 0.1 and a scale of 2, a 0.5 s delta
    // gives 0.2 s of game time. The unscaled and real clocks still take the full 0.5.
    const float scaled = std::min(realDelta, Time::maximumDeltaTime_) * Time::timeScale_;
    Time::deltaTime_ = scaled;
    Time::time_ += scaled;
    return scaled;
}

void Engine::Step(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    const float scaled = StepClocks(realDelta);

    RunHooks(FramePhase::Input);
    MainThread::Drain();
    World& w = World::Get();
    w.RunPendingStarts();

    // Fixed steps on scaled time; none at time scale 0.
    E().accumulator += scaled;
    int steps = 0;
    const double fixed = Time::fixedDeltaTime_;
    // The small tolerance lets a sum that rounding left just short of a step still count as one.
    // At 0.02 a step, a backlog of 0.05 runs two steps and carries 0.01 to the next frame.
    while (E().accumulator + 1e-9 >= fixed && steps < MaxFixedStepsPerFrame()) {
        E().accumulator -= fixed;
        Time::fixedTime_ += fixed;
        Time::inFixedStep_ = true;
        w.RunFixedUpdate();
        RunHooks(FramePhase::FixedPhysics);
        Time::inFixedStep_ = false;
        ++steps;
    }
    // Past the cap the backlog is dropped rather than spiralling.
    if (steps == MaxFixedStepsPerFrame() && E().accumulator >= fixed) E().accumulator = 0;
    E().fixedStepsLastFrame = steps;

    w.RunUpdate();
    Routines::RunPhase();
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animators);
    w.RunLateUpdate();
    if (!headlessStep_) {
        RunHooks(FramePhase::UILayout);
        RunHooks(FramePhase::Render);
    }
    Routines::RunEndOfFrame();
    w.ProcessDestroys();
    SceneManager::ProcessPending();
    // Destroys queued during scene processing are carried out here, before the FrameEnd hooks run.
    w.ProcessDestroys();
    RunHooks(FramePhase::FrameEnd);
}

void Engine::Run(float seconds, float frameDelta) {
    double end = Time::realtimeSinceStartupAsDouble() + seconds;
    while (Time::realtimeSinceStartupAsDouble() + 1e-9 < end) Step(frameDelta);
}

void Engine::ResetAll() {
    Routines::Reset();
    World::Get().Clear();
    // Repeated so that routines started while the world was being cleared are dropped too.
    Routines::Reset();
    SceneManager::Reset();
    MainThread::Clear();
    for (auto& [name, fn] : E().resets) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("Reset hook " + name + " failed: " + e.what());
        }
    }
    // Comes after the reset callbacks, so they still see the old clocks.
    Time::Reset();
    // The fixed seed gives the same random sequence after every reset.
    Random::InitState(0x5eedu);
    E().accumulator = 0;
    E().fixedStepsLastFrame = 0;
    headlessStep_ = false;
}

}  // namespace engine
