#pragma once
// The frame loop.
//
// One frame: input -> main-thread queue -> pending Starts -> fixed steps
// (0.02 s accumulator fed by scaled time, at most 8 a frame: FixedUpdate,
// physics step, trigger events) -> Update -> routines -> tweens -> animators
// and their events -> LateUpdate -> UI layout and render -> end-of-frame
// routines -> deferred destroys -> scene swaps.
//
// Engine modules plug into the phases with hooks; the windowed program and
// the headless driver both just call Step with the real time that passed.
#include <functional>
#include <string>

namespace engine {

enum class FramePhase {
    Input,          // before anything else this frame
    FixedPhysics,   // inside each fixed step, after FixedUpdate
    Tweens,
    Animators,
    UILayout,
    Render,
    FrameEnd,       // after scene swaps
    Count
};

class Engine {
public:
    // Advances one frame by the given real seconds.
    static void Step(float realDeltaSeconds);
    // Runs frames of the given delta until that much real time has passed.
    static void Run(float seconds, float frameDelta = 1.0f / 60.0f);
    // Starts the next frame's clocks (frame count, real, unscaled and game time) as Step
    // does and runs no phase; returns the scaled delta. A benchmark that times one phase
    // alone (Routines::RunPhase, say) calls it in place of Step.
    static float StepClocks(float realDeltaSeconds);

    static int AddHook(FramePhase phase, std::string name, std::function<void()> fn, int order = 0);
    static void RemoveHook(int id);

    // Engine modules register how to forget their state; ResetAll calls them.
    static void AddResetHook(std::string name, std::function<void()> fn);
    static void ResetAll();

    // The headless step skips what only the eye uses: the UI layout and render
    // phases (layout, particles and trails, draw order). Rules, routines, tweens
    // and animators with their events run as ever. Off by default: tests and
    // screenshots read laid-out widgets.
    static void SetHeadlessStep(bool on);
    // Asked by many components every frame: read in place.
    static bool headlessStep() { return headlessStep_; }

    static int MaxFixedStepsPerFrame() { return 8; }
    static int FixedStepsLastFrame();

private:
    static inline bool headlessStep_ = false;
};

// Registers a frame hook from a static object (engine modules).
struct FrameHook {
    FrameHook(FramePhase phase, std::string name, std::function<void()> fn, int order = 0) {
        Engine::AddHook(phase, std::move(name), std::move(fn), order);
    }
};

struct ResetHook {
    ResetHook(std::string name, std::function<void()> fn) { Engine::AddResetHook(std::move(name), std::move(fn)); }
};

}  // namespace engine
