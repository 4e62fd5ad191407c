#pragma once
// The boot scene's start-up object. It keeps the loading overlay up while it
// asks the store about an app update, loads the game scene with activation
// held, passes the cloud-save gate, and releases the scene once the load has
// reached 90 % and the overlay has been up long enough; then it lets the new
// scene settle, fades the overlay out and removes both itself and the overlay.
// All its timing is real time: the game's time scale never slows the boot.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {
class Slider;
class Image;
class Label;
class Canvas;
class PanelGroup;
}  // namespace engine

class Bootstrapper : public engine::Behaviour<Bootstrapper> {
public:
    std::string nextSceneName = "TD";
    engine::Ref<engine::Slider> loadingSlider;
    engine::Ref<engine::Image> loadingFillImage;
    engine::Ref<engine::Label> progressLabel;
    engine::Ref<engine::Canvas> loadingCanvas;
    engine::Ref<engine::PanelGroup> loadingCanvasGroup;
    engine::Ref<engine::GameObject> persistentOverlayRoot;
    bool enableCloudSaveGate = true;
    float cloudConnectTimeoutSeconds = 20.0f;
    float minimumVisibleSeconds = 0.9f;
    float progressLerpSpeed = 3.5f;
    int settleFramesBeforeFade = 2;
    float holdAtFullProgressSeconds = 0.05f;
    float fadeOutDuration = 0.22f;
    bool checkForStoreUpdateOnBoot = true;

    // What the boot's store query found; all false until it has ended.
    static bool StoreUpdateCheckCompleted() { return storeUpdateCheckCompleted; }
    static bool StoreUpdateCheckSucceeded() { return storeUpdateCheckSucceeded; }
    static bool StoreUpdateAvailable() { return storeUpdateAvailable; }
    static void SetStoreUpdateStatus(bool completed, bool succeeded, bool available);
    // True only when the boot's query completed and succeeded.
    static bool TryGetStoreUpdateAvailability(bool& updateAvailable);
    static void ResetStatics();

    // The bar display, shared by every waiting step of the boot.
    void SetProgress(float progress01);
    float AdvanceShownProgress(const std::shared_ptr<engine::AsyncOperation>& loadOp, float shownProgress);

    // Wake-time fallbacks for a boot scene that did not hand over its bar or canvas:
    // the first of the kind in the active scene, inactive ones included. The boot's
    // scene part fills them, since scene searches belong to scene parts.
    static engine::Slider* (*findSceneSlider)();
    static engine::Canvas* (*findSceneCanvas)();

    void Awake() override;
    void Start() override;

    engine::Routine BootRoutine();
    engine::Routine RunStoreUpdateCheck();
    engine::Routine RunCloudSaveGate(std::shared_ptr<engine::AsyncOperation> loadOp);

    // The scene the boot loads: nextSceneName when loadable, else the first
    // other scene of the build list; empty when there is none.
    std::string ResolveTargetSceneName() const;

private:
    void WireUiReferences();
    void WireOverlayReferences();

    static inline bool storeUpdateCheckCompleted = false;
    static inline bool storeUpdateCheckSucceeded = false;
    static inline bool storeUpdateAvailable = false;
};
