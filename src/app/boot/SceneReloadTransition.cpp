/*
 * Covers a reload of the active scene with a black overlay owned by a driver object that outlives
 * scene loads. TryReloadCurrentScene gets or makes the driver, claims its isRunning flag and
 * starts Run, which shows the overlay, calls the caller's action, loads the scene again and hides
 * the overlay. The flag is what refuses overlapping reloads, so each way out of Run clears it.
 */
#include "app/boot/SceneReloadTransition.h"

#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SceneReloadTransition.Reset",
                              [] { SceneReloadTransition::ResetStatics(); });
}  // namespace

// After this IsActive is false and the next request builds a new driver.
void SceneReloadTransition::ResetStatics() { driver.reset(); }

bool SceneReloadTransition::IsActive() {
    TransitionDriver* d = driver.get();
    return d && d->isRunning;
}

// The driver is made on the first request and marked to outlive scene loads, because Run is still
// waiting on it while the scene is replaced.
TransitionDriver* SceneReloadTransition::EnsureDriver() {
    if (TransitionDriver* d = driver.get()) return d;
    auto* go = engine::GameObject::Create("[SceneReloadTransition]");
    engine::DontDestroyOnLoad(go);
    auto* d = go->AddComponent<TransitionDriver>();
    driver = d;
    return d;
}

bool SceneReloadTransition::TryReloadCurrentScene(std::function<void()> beforeReload) {
    TransitionDriver* d = EnsureDriver();
    if (d->isRunning) return false;
    // Set before the routine's first wait so a second call in the same frame is refused.
    d->isRunning = true;
    // The action moves into Run's by-value parameter, so the routine owns it across its waits.
    d->StartRoutine(d->Run(std::move(beforeReload)));
    return true;
}

engine::Routine TransitionDriver::Run(std::function<void()> beforeReload) {
    isRunning = true;
    EnsureOverlay();
    ShowOverlayImmediate();
    co_await engine::WaitForEndOfFrame{};
    // An empty function goes straight to the load. If the action throws, the failure is logged and
    // the current scene stays, without a reload.
    if (beforeReload) {
        bool failed = false;
        try {
            beforeReload();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("SceneReloadTransition: action before reload failed: ") + e.what());
            failed = true;
        } catch (...) {
            engine::Log::Error("SceneReloadTransition: action before reload failed");
            failed = true;
        }
        if (failed) {
            HideOverlay();
            isRunning = false;
            co_return;
        }
    }
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    std::shared_ptr<engine::AsyncOperation> load =
        active ? engine::SceneManager::LoadSceneAsync(active->name(), engine::LoadSceneMode::Single) : nullptr;
    // With no active scene there is no load; the overlay and the flag must still be undone, or the
    // screen would stay black and later requests would be refused.
    if (!load) {
        HideOverlay();
        isRunning = false;
        co_return;
    }
    while (!load->isDone()) co_await engine::NextFrame{};
    // One more frame under the overlay after the load is done, before the new scene is shown.
    co_await engine::NextFrame{};
    HideOverlay();
    isRunning = false;
}

void TransitionDriver::EnsureOverlay() {
    if (overlayGroup) return;
    // A child of the driver, so it survives the reload it covers.
    auto* canvasObject = engine::GameObject::Create("OverlayCanvas", &transform());
    // Kept inactive while it is put together; ShowOverlayImmediate activates it.
    canvasObject->SetActive(false);
    if (!engine::RectTransform::Of(canvasObject)) canvasObject->AddComponent<engine::RectTransform>();
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = SceneReloadTransition::OverlaySortingOrder;
    auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 0.5f;
    overlayGroup = canvasObject->AddComponent<engine::PanelGroup>();

    auto* imageObject = engine::GameObject::Create("OverlayImage", &canvasObject->transform());
    auto* rect = engine::RectTransform::Of(imageObject);
    if (!rect) rect = imageObject->AddComponent<engine::RectTransform>();
    // Anchors from 0 to 1 on both axes tie the image to the whole canvas, whatever its size.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->StretchToParent();
    auto* image = imageObject->AddComponent<engine::Image>();
    image->color = engine::Color(0, 0, 0, 1);
    image->raycastTarget = true;
}

void TransitionDriver::ShowOverlayImmediate() {
    engine::PanelGroup* group = overlayGroup.get();
    if (!group) return;
    group->gameObject()->SetActive(true);
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
}

// Undoes what ShowOverlayImmediate set; the canvas is deactivated but kept for the next reload.
void TransitionDriver::HideOverlay() {
    engine::PanelGroup* group = overlayGroup.get();
    if (!group) return;
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    group->gameObject()->SetActive(false);
}
