#pragma once
// Runs an action next frame or after a delay on a runner that survives scene
// loads, so the action outlives whoever asked (pooled effects, shots, trails).
// A delayed action still runs when its requester is gone: the action itself
// checks that its target still exists.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class SafeRoutineRunner : public engine::Behaviour<SafeRoutineRunner> {
public:
    using Action = std::function<void()>;

    // The runner, created on first use; none while the application quits.
    static SafeRoutineRunner* Inst();
    static void CallNextFrame(Action action);
    // Game seconds (stopped by a time scale of 0), or real seconds when unscaledTime.
    static void Delay(float seconds, Action action, bool unscaledTime);
    // The same for an action on one object, with no closure to allocate (effects
    // sent back to their pools on every kill). Skipped when the object is gone or
    // was switched off or on meanwhile: its life ended, or a pooled copy is in a later one.
    using ObjectAction = void (*)(const engine::Ref<engine::GameObject>&);
    static void Delay(float seconds, ObjectAction action, engine::Ref<engine::GameObject> target, bool unscaledTime);
    static void ResetStatics();

    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    engine::Routine NextFrameThen(Action action);
    engine::Routine DelayThen(float seconds, Action action, bool unscaledTime);
    engine::Routine DelayThenOn(float seconds, ObjectAction action, engine::Ref<engine::GameObject> target,
                                uint32_t generation, bool unscaledTime);

    static inline engine::Ref<SafeRoutineRunner> _inst;
    static inline bool _quitting = false;
};
