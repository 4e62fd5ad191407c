#pragma once
// The game scene's own loading screen. On a load without the boot scene in
// front of it (slot switches, reloads) it fills a simulated bar for a few
// seconds; after the boot it skips straight to starting the run.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class Slider;
}

class LoadingScreen : public engine::Behaviour<LoadingScreen> {
public:
    // Set by the boot just before it activates the game scene; the first
    // loading screen that starts afterwards consumes it.
    static inline bool SkipSimulatedBootLoading = false;
    // Raised when the screen is done and the run should start; the "RunHooks" scene part (src/run/RunHooksScenePart.cpp)
    // connects it to the spawner. Never cleared by a start-up reset.
    static engine::Event<>& OnStartGame();

    engine::Ref<engine::Slider> loadingSlider;
    bool autoRunOnStart = true;
    std::string autoRunSceneName = "TD";
    float loadingDuration = 4.0f;
    float delayAfterLoading = 0.5f;

    void Start() override;
    engine::Routine RunLoadingScreen();
    // Kept for a start button a layout may carry; the run starts on its own.
    void OnStartGameButtonClicked() {}

private:
    void Show(float progress);
};
