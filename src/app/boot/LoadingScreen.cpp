/*
 * Fills a simulated progress bar in real time, then raises the start event and switches its own
 * object off. Start decides whether to run at all and whether to skip the waiting, then hands over
 * to one routine that does the rest.
 */
#include "app/boot/LoadingScreen.h"

#include <algorithm>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/ui/Slider.h"

namespace {

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "LoadingScreen.Reset",
                              [] { LoadingScreen::SkipSimulatedBootLoading = false; });

}  // namespace

void LoadingScreen::Start() {
    if (!autoRunOnStart) return;
    // A name of only spaces is blank too: run in any scene.
    if (!MyGame::text::IsBlank(autoRunSceneName)) {
        auto* active = engine::SceneManager::GetActiveScene();
        if (!active || active->name() != autoRunSceneName) return;
    }
    if (SkipSimulatedBootLoading) {
        SkipSimulatedBootLoading = false;
        // With both times at zero the routine goes straight to a full bar and the start event.
        loadingDuration = 0;
        delayAfterLoading = 0;
    }
    StartRoutine(RunLoadingScreen());
}

engine::Event<>& LoadingScreen::OnStartGame() {
    static engine::Event<> e;
    return e;
}

engine::Routine LoadingScreen::RunLoadingScreen() {
    float elapsed = 0;
    float progress = 0;
    while (elapsed < loadingDuration) {
        float wait = engine::Random::Range(0.1f, 0.3f);
        co_await engine::WaitForSecondsRealtime(wait);
        elapsed += wait;
        // A full bar takes 7 to 20 steps of 0.1 to 0.3 seconds, so it often ends the wait before
        // loadingDuration does.
        progress = std::clamp(progress + engine::Random::Range(0.05f, 0.15f), 0.0f, 1.0f);
        Show(progress);
        if (progress >= 1.0f) break;
    }
    Show(1.0f);
    if (delayAfterLoading > 0) co_await engine::WaitForSecondsRealtime(delayAfterLoading);
    OnStartGame().Raise();
    gameObject()->SetActive(false);
}

void LoadingScreen::Show(float progress) {
    if (auto* slider = loadingSlider.get()) slider->SetValue(progress);
}
