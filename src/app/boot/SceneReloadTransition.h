#pragma once
// Reloads the active scene behind an opaque full-screen overlay, one reload
// at a time. The caller's action runs at the end of the current frame, with
// the overlay already up; the new scene wakes while the overlay still covers it.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class PanelGroup;
}  // namespace engine

// The persistent driver behind SceneReloadTransition.
class TransitionDriver : public engine::Behaviour<TransitionDriver> {
public:
    engine::Ref<engine::PanelGroup> overlayGroup;  // on the overlay canvas; none until built
    bool isRunning = false;

    engine::Routine Run(std::function<void()> beforeReload);
    void EnsureOverlay();
    void ShowOverlayImmediate();
    void HideOverlay();
};

class SceneReloadTransition {
public:
    static constexpr int OverlaySortingOrder = 32767;

    static bool IsActive();
    // False while a reload runs; otherwise starts one and returns true.
    static bool TryReloadCurrentScene(std::function<void()> beforeReload);
    static void ResetStatics();

    static TransitionDriver* Driver() { return driver.get(); }

private:
    static TransitionDriver* EnsureDriver();
    static inline engine::Ref<TransitionDriver> driver;
};
