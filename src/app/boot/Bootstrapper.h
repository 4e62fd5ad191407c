#pragma once
// The boot scene's start-up object. It keeps the loading overlay up while it
// asks the store about an app update, loads the game scene with activation
// held, passes the cloud-save gate, and releases the scene once the load has
// reached 90 % and the overlay has been up long enough; then it lets the new
// scene settle, fades the overlay out and removes both itself and the overlay.
// All its timing is real time: the game's time scale never slows the boot.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "app/save/CloudSaveAccountRecords.h"
#include "app/ui/CloudSaveConflictVisuals.h"

namespace engine {
class Slider;
class Image;
class Label;
class Canvas;
class PanelGroup;
class Button;
class RectTransform;
}  // namespace engine

// The last choice the player made on a cloud-save gate screen.
enum class BootstrapGateChoice { None = 0, LocalPlay, SignInExisting, LinkAccount, UseLocal, UseCloud, RetryCloud, Back, PlayUnsynced };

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
    // the first of the kind in the active scene, inactive ones included. Filled by the
    // "Bootstrapper" scene part (src/app/boot/BootScenePart.cpp), since scene searches
    // belong to scene parts; empty, the start-up object wires only what it was handed.
    static engine::Slider* (*findSceneSlider)();
    static engine::Canvas* (*findSceneCanvas)();

    void Awake() override;
    void Start() override;

    engine::Routine BootRoutine();
    engine::Routine RunStoreUpdateCheck();
    engine::Routine RunCloudSaveGate(std::shared_ptr<engine::AsyncOperation> loadOp);

    // --- the cloud-save gate (BootstrapperCloudGate.cpp) ----------------------------------
    // Each flow writes whether it connected or resolved into its out flag.
    engine::Routine StartCloudSaveAndWait(std::shared_ptr<engine::AsyncOperation> loadOp, std::shared_ptr<bool> connected);
    engine::Routine RunExistingAccountFlow(std::shared_ptr<engine::AsyncOperation> loadOp, std::shared_ptr<bool> resolved);
    engine::Routine RunLinkAccountFlow(std::shared_ptr<engine::AsyncOperation> loadOp, std::shared_ptr<bool> resolved);
    engine::Routine ResolveCloudSavePreview(std::shared_ptr<engine::AsyncOperation> loadOp, CloudSaveAccountPreview preview,
                                            std::shared_ptr<bool> resolved);
    engine::Routine RunReleaseOnlineGate(std::shared_ptr<engine::AsyncOperation> loadOp);
    engine::Routine WaitForRetryChoice(std::shared_ptr<engine::AsyncOperation> loadOp);
    engine::Routine WaitForAccountChoice(std::shared_ptr<engine::AsyncOperation> loadOp, bool allowBack);
    static void DisableCloudSaveForLocalBoot();
    static bool HasInternetConnection();
    // Commits the save store and quits.
    static void ExitGame();

    // --- its screens (BootstrapperCloudGateUi.cpp) -----------------------------------------
    void EnsureCloudGateUi();
    void SetCloudGateVisible(bool visible);
    void SetCloudGateCloudSavePrompt(const std::string& status);
    void SetCloudGateLocalChoice(const std::string& status) { SetCloudGateCloudSavePrompt(status); }
    void SetCloudGateAccountRequired(const std::string& status);
    void SetCloudGateAccountFailure(bool wasAlreadyOptedIn, const std::string& status);
    void SetCloudGateRetry(const std::string& status);
    // The services did not answer a linked player: "Retry" or "Play Now" (cloud save stays on).
    void SetCloudGateServicesDown(const std::string& status);
    void SetCloudGateBusy(const std::string& status);
    // While a browser sign-in waits: its address and code with "Cancel" (busyText otherwise).
    void ShowSignInPrompt(std::string& shown, const std::string& busyText);
    void SetCloudGateRestartRequired(const std::string& status);
    void SetCloudGateConflictChoice(const CloudSaveAccountPreview* preview);
    void SetCloudGateOverwriteConfirm(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice choice);
    void SelectCloudGateSaveChoice(BootstrapGateChoice choice);
    static BootstrapGateChoice GetDefaultCloudGateSaveChoice(const CloudSaveAccountPreview* preview);

    BootstrapGateChoice gateChoice = BootstrapGateChoice::None;
    engine::Ref<engine::GameObject> cloudGateRoot;
    engine::Ref<engine::Label> cloudGateStatusLabel;
    engine::Ref<engine::Button> cloudGatePlayButton;
    engine::Ref<engine::Button> cloudGateCloudButton;
    engine::Ref<engine::Button> cloudGateThirdButton;
    engine::Ref<engine::GameObject> cloudGateCardsRoot;
    CloudSaveVisualCard cloudGateDeviceCard;
    CloudSaveVisualCard cloudGateCloudCard;
    engine::Ref<engine::GameObject> cloudGateOverwriteArrow;
    engine::Ref<engine::GameObject> cloudGateBusySpinner;
    engine::Ref<engine::RectTransform> cloudGateBusySpinnerRect;
    BootstrapGateChoice cloudGateSelectedSaveChoice = BootstrapGateChoice::UseLocal;
    bool cloudGateCloudChoiceAvailable = false;
    // The bar behind the gate while it waits.
    float gateShownProgress = 0;

    void Update() override;

    // The scene the boot loads: nextSceneName when loadable, else the first
    // other scene of the build list; empty when there is none.
    std::string ResolveTargetSceneName() const;

private:
    void WireUiReferences();
    void ShowGateScreen(const std::string& status, bool cards, bool spinner);
    void BindGateButton(engine::Button* button, const std::string& label, engine::Vector2 position,
                        std::function<void()> onClick);
    void HideGateButton(engine::Button* button, engine::Vector2 position);
    void ConfigureGateCards(const CloudSaveAccountPreview* preview);
    void ClearGateOverwriteVisuals();
    void ConfigureGateCardButton(CloudSaveVisualCard& card, BootstrapGateChoice choice, bool clickable);
    void ApplyGateLayout();
    engine::Subscription gatePlayClick_, gateCloudClick_, gateThirdClick_, gateDeviceCardClick_, gateCloudCardClick_;
    void WireOverlayReferences();

    static inline bool storeUpdateCheckCompleted = false;
    static inline bool storeUpdateCheckSucceeded = false;
    static inline bool storeUpdateAvailable = false;
};
