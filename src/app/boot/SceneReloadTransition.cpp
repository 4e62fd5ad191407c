#include "app/boot/SceneReloadTransition.h"

#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SceneReloadTransition.Reset",
                              [] { SceneReloadTransition::ResetStatics(); });
}  // namespace

void SceneReloadTransition::ResetStatics() { driver.reset(); }

bool SceneReloadTransition::IsActive() {
    TransitionDriver* d = driver.get();
    return d && d->isRunning;
}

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
    d->StartRoutine(d->Run(std::move(beforeReload)));
    return true;
}

engine::Routine TransitionDriver::Run(std::function<void()> beforeReload) {
    isRunning = true;
    EnsureOverlay();
    ShowOverlayImmediate();
    co_await engine::WaitForEndOfFrame{};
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
    if (!load) {
        HideOverlay();
        isRunning = false;
        co_return;
    }
    while (!load->isDone()) co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    HideOverlay();
    isRunning = false;
}

void TransitionDriver::EnsureOverlay() {
    if (overlayGroup) return;
    auto* canvas = engine::GameObject::Create("OverlayCanvas", &transform());
    engine::GameObject::Create("OverlayImage", &canvas->transform());
    overlayGroup = canvas;
    canvas->SetActive(false);
}

void TransitionDriver::ShowOverlayImmediate() {
    if (auto* g = overlayGroup.get()) g->SetActive(true);
}

void TransitionDriver::HideOverlay() {
    if (auto* g = overlayGroup.get()) g->SetActive(false);
}
