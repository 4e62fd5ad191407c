/*
 * Drives the start-up sequence as one coroutine that Start launches after Awake has wired the bar,
 * label, canvas and fade group. Control passes from the store query to the choice of scene, a load
 * with activation held, the cloud-save gate, the minimum display time, activation and the fade.
 * The steps share the wired references and the static store flags, which other code can read after
 * this object is gone. The order matters: the gate has to end before activation is allowed, and
 * the objects are destroyed last because the coroutine runs on one of them.
 */
#include "app/boot/Bootstrapper.h"

#include <algorithm>
#include <cmath>

#include "app/boot/LoadingScreen.h"
#include "app/data/TextTrim.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/platform/StoreUpdates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Slider.h"

namespace {

// Registers the reset during static initialisation, so the store flags are cleared in the
// SubsystemRegistration phase, before any scene object fills them again.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "Bootstrapper.Reset",
                              [] { Bootstrapper::ResetStatics(); });

const char* BoolText(bool v) { return v ? "True" : "False"; }

using MyGame::text::IsBlank;
using MyGame::text::Trimmed;

}  // namespace

// --- store status ------------------------------------------------------------------------

void Bootstrapper::SetStoreUpdateStatus(bool completed, bool succeeded, bool available) {
    storeUpdateCheckCompleted = completed;
    storeUpdateCheckSucceeded = succeeded;
    storeUpdateAvailable = available;
}

// The out value is written even when the result is false, so callers have to test the return value
// first. After a failed query the flags are true, false, false: the method returns false and the
// out value is false.
bool Bootstrapper::TryGetStoreUpdateAvailability(bool& updateAvailable) {
    updateAvailable = storeUpdateAvailable;
    return storeUpdateCheckCompleted && storeUpdateCheckSucceeded;
}

// Both pointers are constant-initialised to null, so code that assigns them during static
// initialisation cannot be overwritten here later.
engine::Slider* (*Bootstrapper::findSceneSlider)() = nullptr;
engine::Canvas* (*Bootstrapper::findSceneCanvas)() = nullptr;

// Clears just the three store flags. The two scene-search pointers stay set, since they are wiring
// and not the state of a run.
void Bootstrapper::ResetStatics() { SetStoreUpdateStatus(false, false, false); }

// --- wiring ------------------------------------------------------------------------------

void Bootstrapper::Awake() {
    // The boot coroutine runs on this object, so it has to outlive the boot scene to finish the
    // fade after the switch.
    engine::DontDestroyOnLoad(gameObject());
    WireUiReferences();
    WireOverlayReferences();
    // Again: the label search needs the canvas the overlay pass found.
    WireUiReferences();
}

// Fills empty references only, so anything handed over wins and a second call keeps what the first
// one found. The slider comes first because the fill image is reached through it.
void Bootstrapper::WireUiReferences() {
    if (!loadingSlider && findSceneSlider) loadingSlider = findSceneSlider();
    if (!loadingFillImage && loadingSlider) {
        if (auto* fill = loadingSlider->fillRect()) loadingFillImage = fill->gameObject()->GetComponent<engine::Image>();
    }
    if (!progressLabel && loadingCanvas) {
        // Inactive labels are searched too, and the first match wins. Names are lowered before the
        // test, so "ProgressText" and "LoadingPercent" both match.
        for (auto* label : loadingCanvas->gameObject()->GetComponentsInChildren<engine::Label>(true)) {
            std::string name = MyGame::text::Lowered(label->gameObject()->name());
            if (name.find("progress") != std::string::npos || name.find("percent") != std::string::npos) {
                progressLabel = label;
                break;
            }
        }
    }
}

void Bootstrapper::WireOverlayReferences() {
    // The nearest evidence is tried first: a canvas above the slider, then above the fill image,
    // then above the label. The scene-wide search is the last resort, as it may return a canvas
    // unrelated to the bar.
    if (!loadingCanvas) {
        engine::Canvas* found = nullptr;
        if (loadingSlider) found = loadingSlider->gameObject()->GetComponentInParent<engine::Canvas>(true);
        if (!found && loadingFillImage) found = loadingFillImage->gameObject()->GetComponentInParent<engine::Canvas>(true);
        if (!found && progressLabel) found = progressLabel->gameObject()->GetComponentInParent<engine::Canvas>(true);
        if (!found && findSceneCanvas) found = findSceneCanvas();
        loadingCanvas = found;
    }
    if (!loadingCanvas) return;
    // The topmost canvas is taken so that the fade and the final destroy cover the whole overlay,
    // not just a nested canvas holding the bar.
    if (!persistentOverlayRoot) {
        engine::Canvas* root = loadingCanvas->rootCanvas();
        persistentOverlayRoot = root ? root->gameObject() : loadingCanvas->gameObject();
    }
    if (!loadingCanvasGroup) {
        auto* group = persistentOverlayRoot->GetComponent<engine::PanelGroup>();
        if (!group) group = persistentOverlayRoot->AddComponent<engine::PanelGroup>();
        loadingCanvasGroup = group;
    }
    // The group may come from the scene with other values. It starts opaque and blocks input, so
    // touches do not reach what lies beneath during the load.
    loadingCanvasGroup->alpha = 1;
    loadingCanvasGroup->interactable = true;
    loadingCanvasGroup->blocksRaycasts = true;
}

// --- progress ----------------------------------------------------------------------------

void Bootstrapper::SetProgress(float progress01) {
    // Each display part is optional and is skipped when missing. Clamping here means that callers
    // may pass values outside 0 to 1.
    float p = engine::Mathf::Clamp01(progress01);
    if (auto* slider = loadingSlider.get()) slider->SetValue(p);
    if (auto* image = loadingFillImage.get()) {
        if (image->type == engine::Image::Type::Filled) {
            image->fillAmount = p;
        } else {
            // An image that is not of the Filled type shows progress by its x scale, while y and z
            // keep their values.
            auto& t = image->gameObject()->transform();
            auto s = t.localScale();
            t.SetLocalScale({p, s.y, s.z});
        }
    }
    if (auto* label = progressLabel.get()) {
        // Halves go to the even neighbour: 0.125 gives 12.5 and shows "12%", while 0.375 gives
        // 37.5 and shows "38%".
        long percent = static_cast<long>(engine::Mathf::RoundHalfToEven(static_cast<double>(p) * 100.0));
        label->SetText(std::to_string(percent) + "%");
    }
}

float Bootstrapper::AdvanceShownProgress(const std::shared_ptr<engine::AsyncOperation>& loadOp, float shownProgress) {
    // A held load counts as full at 0.9, so the raw value is rescaled: 0.45 becomes 0.5 and 0.9
    // becomes 1. Without an operation the target is 0.
    float target = loadOp ? engine::Mathf::Clamp01(loadOp->progress() / 0.9f) : 0.0f;
    // The step is limited by real time. At the default speed of 3.5, a frame of 0.02 s moves the
    // bar by at most 0.07, so a full sweep takes about 0.29 s.
    float shown = engine::Mathf::MoveTowards(shownProgress, target, progressLerpSpeed * engine::Time::unscaledDeltaTime());
    SetProgress(shown);
    return shown;
}

// --- boot --------------------------------------------------------------------------------

void Bootstrapper::Start() { StartRoutine(BootRoutine()); }

std::string Bootstrapper::ResolveTargetSceneName() const {
    if (!IsBlank(nextSceneName) && engine::SceneManager::CanLoad(nextSceneName)) return Trimmed(nextSceneName);
    auto* active = engine::SceneManager::GetActiveScene();
    int count = engine::SceneManager::sceneCountInBuildSettings();
    for (int i = 0; i < count; ++i) {
        // Skipping the active scene keeps the boot from loading itself again. With the boot scene
        // at index 0 and one more scene in the list, the fallback returns the name at index 1.
        if (active && active->buildIndex() == i) continue;
        std::string name = engine::SceneManager::SceneNameAt(i);
        if (!IsBlank(name)) return name;
    }
    return {};
}

engine::Routine Bootstrapper::BootRoutine() {
    if (checkForStoreUpdateOnBoot)
        co_await RunStoreUpdateCheck();
    else
        SetStoreUpdateStatus(true, false, false);

    std::string target = ResolveTargetSceneName();
    if (target.empty()) {
        engine::Log::Error("[Bootstrapper] No valid target scene found. Check Build Settings.");
        co_return;
    }
    std::shared_ptr<engine::AsyncOperation> loadOp = engine::SceneManager::LoadSceneAsync(target);
    if (!loadOp) {
        engine::Log::Error("[Bootstrapper] Failed to create async load operation for scene '" + target + "'.");
        co_return;
    }
    engine::Log::Info("[Bootstrapper] Loading target scene '" + target + "'.");
    // The overlay root can be a different object from this one, so it needs its own protection
    // from the scene change.
    if (auto* root = persistentOverlayRoot.get()) engine::DontDestroyOnLoad(root);
    // Held before the first wait, so the new scene cannot wake while the gate is still settling
    // which save it will read.
    loadOp->allowSceneActivation = false;
    float shown = 0;
    double startTime = engine::Time::realtimeSinceStartupAsDouble();
    SetProgress(shown);

    co_await RunCloudSaveGate(loadOp);
    engine::Log::Info("[Bootstrapper] Pre-activation gates complete.");

    // With activation held, the load is treated as ready at 0.9. Waiting for isDone here would
    // never end, because that needs the activation allowed further down.
    while (loadOp->progress() < 0.9f) {
        shown = AdvanceShownProgress(loadOp, shown);
        co_await engine::NextFrame{};
    }
    // Time spent before this point, the gate included, counts towards the minimum.
    while (engine::Time::realtimeSinceStartupAsDouble() - startTime < minimumVisibleSeconds) {
        shown = engine::Mathf::MoveTowards(shown, 1.0f, progressLerpSpeed * engine::Time::unscaledDeltaTime());
        SetProgress(shown);
        co_await engine::NextFrame{};
    }
    SetProgress(1.0f);
    co_await engine::NextFrame{};

    // Set before activation is allowed, so code that wakes in the new scene already sees the flag.
    LoadingScreen::SkipSimulatedBootLoading = true;
    engine::Log::Info("[Bootstrapper] Activating target scene.");
    loadOp->allowSceneActivation = true;
    while (!loadOp->isDone()) co_await engine::NextFrame{};
    engine::Log::Info("[Bootstrapper] Target scene activated.");

    // Rebuilding the canvases for a few frames lets the new scene lay itself out while the overlay
    // still hides it.
    for (int i = 0; i < settleFramesBeforeFade; ++i) {
        engine::Canvas::ForceUpdateCanvases();
        co_await engine::NextFrame{};
    }
    if (holdAtFullProgressSeconds > 0) co_await engine::WaitForSecondsRealtime(holdAtFullProgressSeconds);

    if (auto* group = loadingCanvasGroup.get(); group && fadeOutDuration > 0) {
        float startAlpha = group->alpha;
        float elapsed = 0;
        while (elapsed < fadeOutDuration) {
            elapsed += engine::Time::unscaledDeltaTime();
            // The reference is fetched again on each turn, as the group may be destroyed while the
            // routine is suspended. With a duration of 0.22 s, 0.11 s elapsed gives half the
            // starting alpha; the cap at 1 keeps a long last frame from making it negative.
            if (auto* g = loadingCanvasGroup.get()) g->alpha = startAlpha * (1.0f - std::min(1.0f, elapsed / fadeOutDuration));
            // Leaves at once when the fade is complete, without spending another frame on an
            // invisible overlay.
            if (elapsed >= fadeOutDuration) break;
            co_await engine::NextFrame{};
        }
    }
    // Also runs when the fade was skipped for a zero duration, so the overlay stops showing and
    // taking input either way.
    if (auto* group = loadingCanvasGroup.get()) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    // The root may be this very object, in which case the next line alone removes it.
    if (auto* root = persistentOverlayRoot.get(); root && root != gameObject()) engine::Destroy(root);
    engine::Destroy(gameObject());
}

engine::Routine Bootstrapper::RunStoreUpdateCheck() {
    // Clears an earlier result first, so readers see "not completed" while the query is in flight.
    SetStoreUpdateStatus(false, false, false);
    engine::Task<engine::AppUpdateInfo> request = engine::StoreUpdates::RequestUpdateInfo();
    engine::AppUpdateInfo info = co_await request;
    if (info.succeeded) {
        // An update counts only if at least one way to install it is allowed. With updateAvailable
        // true and both flows refused, the status is completed and succeeded, but not available.
        bool available = info.updateAvailable && (info.flexibleAllowed || info.immediateAllowed);
        SetStoreUpdateStatus(true, true, available);
        engine::Log::Info(std::string("[Bootstrapper] Store update check completed. Available=") + BoolText(available) +
                          ", FlexibleAllowed=" + BoolText(info.flexibleAllowed) +
                          ", ImmediateAllowed=" + BoolText(info.immediateAllowed) +
                          ", Availability=" + std::string(engine::ToString(info.availability)) +
                          ", Status=" + std::string(engine::ToString(info.installStatus)) + ".");
    } else {
        engine::Log::Warning("[Bootstrapper] Store update check failed: " + std::string(engine::ToString(info.error)));
        // A failed query still counts as completed, which lets readers tell it from one that is
        // still running.
        SetStoreUpdateStatus(true, false, false);
    }
}
