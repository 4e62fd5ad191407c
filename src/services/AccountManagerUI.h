#pragma once
// The options' cloud-save account section: one primary button (turn Cloud Save on through
// the account sign-in, turn it off, or leave the game once a restart is needed), a status
// line with a small busy spinner, and a secondary button kept hidden. It follows the cloud
// bridge's state changes and, whenever the bridge holds a save conflict, puts the choice
// to the player in a dialog built in code over the UI root, with a second step that
// confirms an overwrite, and hands the answer back. The bridge is reached through
// CloudSaveGateHooks.
//
// With cloud save paused for this release the whole section is hidden, no handler is
// attached and no bridge call is made.
//
// The component sits on an object that stays active while the options panel closes, so
// a sign-in or a choice runs to its end; the dialog lives under the UI root beside the
// panel. An action's closing text stays on the status line for 2 s of real time before
// the state text returns.
#include <optional>
#include <string>

#include "app/save/CloudSaveAccountRecords.h"
#include "app/ui/CloudSaveDialogParts.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class Canvas;
class Label;
class RectTransform;
}  // namespace engine

class AccountManagerUI : public engine::Behaviour<AccountManagerUI> {
public:
    engine::Ref<engine::Button> signInOutButton;
    engine::Ref<engine::Label> signInOutLabel;
    engine::Ref<engine::Label> statusText;
    // After the player chose the cloud save, the active scene reloads.
    bool reloadSceneOnAuthChange = true;
    engine::Ref<engine::Button> linkButton;
    engine::Ref<engine::Label> linkLabel;
    // Preferred root for the dialogs.
    engine::Ref<engine::Canvas> dialogCanvas;

    static constexpr float BusySpinnerSize = 28;
    static constexpr float BusySpinnerTextGap = 8;
    static constexpr double EndTextSeconds = 2.0;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPrimaryClicked();
    void OnSecondaryClicked();
    void OnCloudStateChanged();
    void UpdateUI();
    void ApplyReleasePausedUi();
    void StartSoftRefresh();
    void StartMaybeResolvePendingCloudConflict();
    void ShowRestartRequiredDialog(const std::string& message);

    // Where the spinner sits beside a centred text of that width on a line of that width.
    static float BusySpinnerX(float textWidth, float lineWidth);
    // 0.88 of the root's width in 760..980, 0.44 of its height in 480..660; 950.4 x 660 without a size.
    static engine::Vector2 GetConflictDialogSize(engine::Vector2 rootSize);
    static CloudSaveConflictChoice GetDefaultConflictChoice(const CloudSaveAccountPreview* preview);
    static const char* GetConflictSelectLabel(CloudSaveConflictChoice choice);
    static void ExitGame();
    static void ReloadActiveScene();
    // The status line's "Player <id>": the id only in the services' own form (24 lower-case
    // hex digits), else nothing.
    static std::string StatusPlayerId(std::string_view id);

    // --- read back (tests, diagnostics) ---------------------------------------------------
    bool busy() const { return busy_; }
    // The waiting browser sign-in's address and code as the line shows them (empty: none waits).
    const std::string& signInPrompt() const { return signInPrompt_; }
    bool restartRequiredAfterCloudSignIn() const { return restartRequired_; }
    engine::GameObject* Section() const;
    engine::GameObject* DialogRoot() const { return conflictRoot.get(); }
    engine::RectTransform* DialogPanel() const;
    engine::Label* DialogTitle() const { return conflictTitleText.get(); }
    engine::Label* DialogText() const { return conflictText.get(); }
    engine::Button* DialogLeftButton() const { return conflictDeviceButton.get(); }
    engine::Button* DialogRightButton() const { return conflictCloudButton.get(); }
    engine::Label* DialogLeftLabel() const { return conflictDeviceLabel.get(); }
    engine::Label* DialogRightLabel() const { return conflictCloudLabel.get(); }
    CloudSaveVisualCard& DeviceCard() { return conflictDeviceCard; }
    CloudSaveVisualCard& CloudCard() { return conflictCloudCard; }
    engine::GameObject* OverwriteArrow() const { return conflictOverwriteArrow.get(); }
    engine::RectTransform* BusySpinnerRect() const { return busySpinnerRect.get(); }
    std::optional<CloudSaveConflictChoice> SelectedConflictChoice() const { return selectedConflictChoice; }

private:
    engine::Routine SoftRefresh();
    engine::Routine EnableCloudSave();
    engine::Routine DisableCloudSave();
    engine::Routine SyncNow();
    engine::Routine MaybeResolvePendingCloudConflict();
    // Asks until the player picks a side (confirming an overwrite) or cancels; the answer
    // lands in flowAnswer_.
    engine::Routine ShowConflictChoiceFlow(CloudSaveAccountPreview preview);

    void SubscribeToBridge(engine::Event<>* stateChanged);
    void SetBusy(bool value, const std::string& status);
    // While a sign-in waits for its page the line shows where to go and the code, and the
    // primary button cancels it.
    void ShowSignInPrompt(const std::string& prompt);
    void SetStatus(const std::string& text);
    void SetBusyIndicatorVisible(bool visible);
    void EnsureBusyIndicator();
    void PositionBusyIndicator();
    void AttachHandlers(bool attach);

    void EnsureConflictDialog();
    engine::Transform* ResolveDialogCanvas();
    void ConfigureConflictDialog(const CloudSaveAccountPreview* preview);
    void ConfigureOverwriteConfirmDialog(const CloudSaveAccountPreview* preview, CloudSaveConflictChoice choice);
    void ConfigureRestartRequiredDialog(const std::string& message);
    CloudSaveDialogParts::Cards DialogCards();
    void ConfigureSaveCards(const CloudSaveAccountPreview* preview);
    void ShowConflictOverwriteVisuals(CloudSaveConflictChoice choice);
    void ClearOverwriteVisuals();
    void ConfigureConflictCardButton(CloudSaveVisualCard& card, CloudSaveConflictChoice choice, bool clickable);
    void SelectConflictChoice(CloudSaveConflictChoice choice);
    void SetConflictTitleVisible(bool visible);
    void SetDialogBody(float fontSize, bool restartLayout, const std::string& text);
    // Answers the open dialog: none (cancel / back) or a side; hides it when asked.
    void ResolveConflictDialog(std::optional<CloudSaveConflictChoice> choice, bool hide);
    engine::Task<int> OpenDialog();

    bool busy_ = false;
    std::string signInPrompt_;
    bool restartRequired_ = false;
    bool resolvingPendingCloudConflict = false;
    double endTextUntil_ = 0;
    // The section was on screen last frame: opening the options offers a waiting choice again.
    bool sectionWasShown_ = false;
    engine::Event<>* subscribedBridge = nullptr;
    engine::Subscription stateChangedSub_;
    engine::Subscription primaryClick_, secondaryClick_;
    engine::Ref<engine::GameObject> busySpinnerRoot;
    engine::Ref<engine::RectTransform> busySpinnerRect;

    engine::Ref<engine::GameObject> conflictRoot;
    engine::Ref<engine::Label> conflictTitleText;
    engine::Ref<engine::Label> conflictText;
    engine::Ref<engine::GameObject> conflictCardsRoot;
    CloudSaveVisualCard conflictDeviceCard;
    CloudSaveVisualCard conflictCloudCard;
    engine::Ref<engine::GameObject> conflictOverwriteArrow;
    engine::Ref<engine::Button> conflictDeviceButton;
    engine::Ref<engine::Label> conflictDeviceLabel;
    engine::Ref<engine::Button> conflictCloudButton;
    engine::Ref<engine::Label> conflictCloudLabel;
    engine::Subscription leftClick_, rightClick_, deviceCardClick_, cloudCardClick_;
    // The open dialog's one answer: -1 none, else the choice's value.
    std::optional<engine::TaskCompletionSource<int>> conflictChoiceTcs;
    std::optional<CloudSaveConflictChoice> selectedConflictChoice;
    bool conflictCloudChoiceAvailable = false;
    std::optional<CloudSaveConflictChoice> flowAnswer_;
};
