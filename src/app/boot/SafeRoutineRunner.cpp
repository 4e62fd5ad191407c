/*
 * Keeps one hidden runner object across scene loads and starts a routine on it for each action
 * asked for. The static calls drop empty actions, fetch the runner through Inst and do nothing
 * when there is none.
 */
#include "app/boot/SafeRoutineRunner.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SafeRoutineRunner.Reset",
                              [] { SafeRoutineRunner::ResetStatics(); });
}  // namespace

void SafeRoutineRunner::ResetStatics() {
    _inst.reset();
    _quitting = false;
}

SafeRoutineRunner* SafeRoutineRunner::Inst() {
    if (SafeRoutineRunner* live = _inst.get()) return live;
    // Only creation is refused during a quit; a runner still alive has already been returned
    // above.
    if (_quitting || engine::Application::QuitRequested()) return nullptr;
    auto* go = engine::GameObject::Create("[SafeRoutineRunner]");
    engine::DontDestroyOnLoad(go);
    auto* runner = go->AddComponent<SafeRoutineRunner>();
    _inst = runner;
    return runner;
}

void SafeRoutineRunner::CallNextFrame(Action action) {
    if (!action) return;
    SafeRoutineRunner* runner = Inst();
    if (!runner) return;
    runner->StartRoutine(runner->NextFrameThen(std::move(action)));
}

void SafeRoutineRunner::Delay(float seconds, Action action, bool unscaledTime) {
    if (!action) return;
    SafeRoutineRunner* runner = Inst();
    if (!runner) return;
    runner->StartRoutine(runner->DelayThen(seconds, std::move(action), unscaledTime));
}

void SafeRoutineRunner::Delay(float seconds, ObjectAction action, engine::Ref<engine::GameObject> target,
                              bool unscaledTime) {
    if (!action) return;
    SafeRoutineRunner* runner = Inst();
    if (!runner) return;
    // Read before the call below, which moves target away. A null target gets 0 and is skipped
    // later in DelayThenOn.
    const uint32_t generation = target ? target->lifeGeneration() : 0;
    runner->StartRoutine(runner->DelayThenOn(seconds, action, std::move(target), generation, unscaledTime));
}

// The action is taken by value so that it lives in the routine's own frame while it waits; a
// reference could outlive the caller's object.
engine::Routine SafeRoutineRunner::NextFrameThen(Action action) {
    co_await engine::NextFrame{};
    action();
}

engine::Routine SafeRoutineRunner::DelayThen(float seconds, Action action, bool unscaledTime) {
    if (unscaledTime)
        co_await engine::WaitForSecondsRealtime(seconds);
    else
        co_await engine::WaitForSeconds(seconds);
    action();
}

void SafeRoutineRunner::OnApplicationQuit() { _quitting = true; }

void SafeRoutineRunner::OnDestroy() {
    // The check keeps a second copy's end from clearing the runner in use.
    if (_inst.get() == this) _inst.reset();
}

engine::Routine SafeRoutineRunner::DelayThenOn(float seconds, ObjectAction action, engine::Ref<engine::GameObject> target,
                                               uint32_t generation, bool unscaledTime) {
    if (unscaledTime)
        co_await engine::WaitForSecondsRealtime(seconds);
    else
        co_await engine::WaitForSeconds(seconds);
    engine::GameObject* g = target.get();
    // If the generation was 4 at the request and has changed since, the object is in another life
    // and the action is skipped.
    if (!g || g->lifeGeneration() != generation) co_return;
    action(target);
}
