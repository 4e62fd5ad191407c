/*
 * Runs the account section of the options screen: one main button, a status line with a spinner,
 * and a dialog for choosing between two differing saves. State is read from optional bridge hooks
 * whenever the section is redrawn, and the bridge's change event triggers a redraw. Sign-in,
 * sign-out and sync run as routines between SetBusy(true) and SetBusy(false), and going idle also
 * looks for an open conflict. A dialog click completes a task, the choice flow leaves the answer
 * in flowAnswer_, and the resolving routine passes it to the bridge. While paused, the section is
 * hidden and its flags are cleared.
 */
#include "services/AccountManagerUI.h"

#include <algorithm>

#include "app/boot/CloudSaveGateHooks.h"
#include "app/boot/SceneReloadTransition.h"
#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/ui/CloudSaveDialogParts.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/OutsideText.h"
#include "engine/ui/RectTransform.h"

namespace {

using H = CloudSaveGateHooks;
using Choice = CloudSaveConflictChoice;
using V = CloudSaveConflictVisuals;
using P = CloudSaveDialogParts;
using engine::Color;
using engine::Vector2;

constexpr Color kDialogText{0.96f, 0.91f, 0.78f, 1};
// Travels through the same int task as the real choices, so it must differ from every
// CloudSaveConflictChoice value.
constexpr int kNoChoice = -1;

// A hook that is not set counts as not paused.
bool Paused() { return H::isPaused && H::isPaused(); }
// A hook that is not set counts as false, so without a bridge the section reads as signed out and
// off.
bool Call(const std::function<bool()>& f) { return f && f(); }
// Real time, so a closing text still runs out while game time is stopped.
double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

engine::GameObject* Child(engine::Transform* parent, const std::string& name) { return P::CreateNode(parent, name); }

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? engine::RectTransform::Of(go) : nullptr; }

// Shared look for the dialog's texts. They do not take touches, which would otherwise stop at the
// text instead of reaching what lies behind it.
engine::Label* CreateDialogText(engine::Transform* parent, const std::string& name, float size, bool bold) {
    auto* label = Child(parent, name)->AddComponent<engine::Label>();
    label->fontSize = size;
    label->bold = bold;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = true;
    label->overflow = engine::TextOverflow::Ellipsis;
    label->color = kDialogText;
    label->raycastTarget = false;
    return label;
}

// Inactive children are searched too, because the dialog is built and configured while parts of it
// may be hidden.
engine::Label* LabelOf(engine::Button* button) {
    return button ? button->gameObject()->GetComponentInChildren<engine::Label>(true) : nullptr;
}

// Sets the position along with the visibility, because the same buttons serve a layout with two
// buttons and one with a single centred button.
void Show(engine::Button* button, bool shown, Vector2 position) {
    if (!button) return;
    button->gameObject()->SetActive(shown);
    if (auto* rect = RectOf(button->gameObject())) rect->anchoredPosition = position;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------

void AccountManagerUI::OnEnable() {
    // While paused no handler or event may stay connected, and the section is hidden instead of
    // refreshed.
    if (Paused()) {
        AttachHandlers(false);
        ApplyReleasePausedUi();
        return;
    }
    AttachHandlers(true);
    SubscribeToBridge(H::stateChanged ? H::stateChanged() : nullptr);
    StartSoftRefresh();
}

// Drops the clicks and the bridge event, whose handlers capture this object.
void AccountManagerUI::OnDisable() {
    AttachHandlers(false);
    SubscribeToBridge(nullptr);
    SetBusyIndicatorVisible(false);
}

void AccountManagerUI::Update() {
    // Unscaled time keeps the spinner turning when the game is paused or sped up.
    V::RotateBusySpinner(busySpinnerRect.get(), engine::Time::unscaledDeltaTime());
    // The closing text has been up its time: the state text comes back.
    if (endTextUntil_ > 0 && Now() >= endTextUntil_) {
        // Must be cleared before UpdateUI, which leaves the status line alone while this is not 0.
        endTextUntil_ = 0;
        UpdateUI();
    }
    // This component outlives the options screen's openings: each opening is a trigger
    // for a choice the player cancelled or that the bridge still waits on.
    const engine::GameObject* section = Section();
    const bool shown = section && section->activeInHierarchy();
    // Fires on the frame the section goes from hidden to shown, not on each frame it is visible;
    // otherwise a cancelled choice would come straight back.
    if (shown && !sectionWasShown_ && !Paused()) StartMaybeResolvePendingCloudConflict();
    sectionWasShown_ = shown;
}

void AccountManagerUI::AttachHandlers(bool attach) {
    // Dropping the old subscriptions first means a repeated attach cannot make one click run its
    // action twice.
    primaryClick_.Reset();
    secondaryClick_.Reset();
    if (!attach) return;
    if (auto* b = signInOutButton.get()) primaryClick_ = b->onClick.Subscribe([this] { OnPrimaryClicked(); });
    if (auto* b = linkButton.get()) secondaryClick_ = b->onClick.Subscribe([this] { OnSecondaryClicked(); });
}

void AccountManagerUI::SubscribeToBridge(engine::Event<>* stateChanged) {
    // Nothing to do when the event is the same and the subscription matches it: none for null, an
    // active one otherwise. If the same event comes in but the subscription has lapsed, it is made
    // again. This lets callers pass the current event as often as they like.
    if (stateChanged == subscribedBridge && (stateChanged == nullptr) == !stateChangedSub_.Active()) return;
    stateChangedSub_.Reset();
    subscribedBridge = stateChanged;
    if (stateChanged) stateChangedSub_ = stateChanged->Subscribe([this] { OnCloudStateChanged(); });
}

void AccountManagerUI::OnCloudStateChanged() {
    if (Paused()) {
        ApplyReleasePausedUi();
        return;
    }
    // The event carries no data, so the section is redrawn from the hooks. A conflict is left
    // alone once a restart is due.
    UpdateUI();
    if (!restartRequired_) StartMaybeResolvePendingCloudConflict();
}

// --- what the section shows ------------------------------------------------------------------

engine::GameObject* AccountManagerUI::Section() const {
    auto parentOf = [](engine::Component* c) -> engine::GameObject* {
        if (!c) return nullptr;
        engine::Transform* p = c->gameObject()->transform().parent();
        return p ? p->gameObject() : nullptr;
    };
    if (auto* s = parentOf(signInOutButton.get())) return s;
    if (auto* s = parentOf(linkButton.get())) return s;
    return parentOf(statusText.get());
}

// Redraws the section from the hooks' present answers and may be called at any time. It leaves the
// status line alone while an action or its closing text owns it.
void AccountManagerUI::UpdateUI() {
    if (Paused()) {
        ApplyReleasePausedUi();
        return;
    }
    // Undoes the hiding done by ApplyReleasePausedUi, so the section returns once the pause is
    // lifted.
    if (auto* section = Section(); section && !section->activeSelf()) section->SetActive(true);
    if (auto* b = signInOutButton.get()) b->gameObject()->SetActive(true);
    if (auto* s = statusText.get()) s->gameObject()->SetActive(true);

    const bool ready = Call(H::isCloudSaveReady);
    const bool signedIn = Call(H::isSignedIn);
    const bool linked = Call(H::isPlayerAccountLinked);
    const bool linking = Call(H::isLinking);
    const bool pending = H::pendingConflict && H::pendingConflict().has_value();
    const bool optedIn = Call(H::isOptedIn);

    // The order must match the checks in OnPrimaryClicked, or the button would do something other
    // than it says: a sign-in prompt first, then a due restart, then whether cloud save is ready.
    if (auto* label = signInOutLabel.get())
        label->SetText(!signInPrompt_.empty() ? "Cancel" : restartRequired_ ? "Exit Game" : ready ? "Sign Out" : "Sign In");

    // A running action, or its closing text, keeps the line.
    if (!busy_ && endTextUntil_ == 0) {
        std::string text;
        // The first match wins, so the urgent states come before the ordinary ones. With cloud
        // save ready and a conflict open, the line asks for the choice instead of saying that
        // cloud save is on. A player who is opted in and linked, but not ready, falls through to
        // "Cloud Save off".
        if (restartRequired_)
            text = "Cloud Save enabled\nRestart required";
        else if (pending)
            text = "Cloud changed\nChoose save";
        else if (const std::string id = StatusPlayerId(H::playerId ? H::playerId() : std::string()); ready && !id.empty())
            text = "Cloud Save on\nPlayer " + id;
        else if (ready)
            text = "Cloud Save on";
        else if (optedIn && !linked && signedIn)
            text = "Cloud Save needs account link";
        else if (optedIn && !linked)
            text = "Cloud Save needs sign in";
        else
            text = "Cloud Save off";
        SetStatus(text);
    }

    // During a sign-in the section is busy, yet the button must stay usable while a prompt shows,
    // since it is then the way to cancel.
    if (auto* b = signInOutButton.get()) b->interactable = !signInPrompt_.empty() || (!busy_ && !linking);
    // Sync-now stays out of sight.
    if (auto* b = linkButton.get()) {
        b->gameObject()->SetActive(false);
        b->interactable = false;
    }
    if (auto* l = linkLabel.get()) l->SetText("");
}

// Puts the section into its paused state: flags cleared, event dropped, controls and dialog
// hidden. It sets the fields and the spinner directly, because SetBusy calls UpdateUI, which while
// paused calls this method, and the two would recurse without end.
void AccountManagerUI::ApplyReleasePausedUi() {
    busy_ = false;
    resolvingPendingCloudConflict = false;
    restartRequired_ = false;
    endTextUntil_ = 0;
    SubscribeToBridge(nullptr);
    SetBusyIndicatorVisible(false);
    if (auto* section = Section()) section->SetActive(false);
    for (engine::Button* b : {signInOutButton.get(), linkButton.get()}) {
        if (!b) continue;
        b->interactable = false;
        b->gameObject()->SetActive(false);
    }
    if (auto* s = statusText.get()) {
        s->SetText("");
        s->gameObject()->SetActive(false);
    }
    if (auto* l = signInOutLabel.get()) l->SetText("");
    if (auto* l = linkLabel.get()) l->SetText("");
    if (auto* root = conflictRoot.get()) root->SetActive(false);
}

// --- busy state, status line and spinner ------------------------------------------------------

void AccountManagerUI::SetBusy(bool value, const std::string& status) {
    // Brackets each action. Going busy with a text keeps that text until the end. Going idle with
    // a text holds it for EndTextSeconds: called at 100 s, it stays until 100 + EndTextSeconds,
    // when Update brings the state text back. Going idle without a text shows the state text at
    // once.
    busy_ = value;
    if (!status.empty()) SetStatus(status);
    // A closing text is read before the state text replaces it.
    endTextUntil_ = !value && !status.empty() ? Now() + EndTextSeconds : 0;
    SetBusyIndicatorVisible(value);
    // Comes after both busy_ and the timer are set, because UpdateUI reads them to decide whether
    // it may write the status line.
    UpdateUI();
    // Conflict checks are refused while busy, so one that arrived during the action is picked up
    // here. Callers must therefore set any flag that should block it before they go idle.
    if (!value) StartMaybeResolvePendingCloudConflict();
}

void AccountManagerUI::ShowSignInPrompt(const std::string& prompt) {
    // Called on every frame of a sign-in, so an unchanged prompt must cost nothing.
    if (prompt == signInPrompt_) return;
    signInPrompt_ = prompt;
    // An emptied prompt brings back the opening text; UpdateUI then swaps the button between
    // "Cancel" and its usual label.
    SetStatus(prompt.empty() ? "Opening account sign in..." : prompt);
    UpdateUI();
}

std::string AccountManagerUI::StatusPlayerId(std::string_view id) {
    // Accepts exactly 24 digits or lowercase letters a to f. Any other id, such as one with 23
    // characters or a capital letter, gives an empty string, and UpdateUI then shows "Cloud Save
    // on" without a player line.
    if (id.size() != 24) return {};
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    return std::string(id);
}

void AccountManagerUI::SetStatus(const std::string& text) {
    auto* s = statusText.get();
    if (!s) return;
    // The bridge's messages and the player id come from outside: shown as typed.
    s->SetOutsideText(engine::OutsideText(text));
    // The spinner sits beside the text, so a new text width moves it.
    PositionBusyIndicator();
}

void AccountManagerUI::SetBusyIndicatorVisible(bool visible) {
    // The spinner is built when first needed; hiding one that was never built does nothing.
    if (visible) {
        EnsureBusyIndicator();
        PositionBusyIndicator();
    }
    if (auto* spinner = busySpinnerRoot.get()) spinner->SetActive(visible);
}

void AccountManagerUI::EnsureBusyIndicator() {
    if (busySpinnerRoot || !statusText) return;
    auto* spinner =
        V::CreateBusySpinner(&statusText->transform(), "CloudSaveBusySpinner", BusySpinnerSize + BusySpinnerTextGap);
    busySpinnerRoot = spinner;
    busySpinnerRect = RectOf(spinner);
    PositionBusyIndicator();
}

float AccountManagerUI::BusySpinnerX(float textWidth, float lineWidth) {
    // Measured from the middle of the centred text: half the text, half the spinner and the gap.
    // The cap keeps a long text from pushing the spinner far outside: a text of 400 in a line of
    // 300 would start from 200, so the result is 150 plus the gap. A line width of 0, as before
    // layout, sets no cap.
    float x = std::max(textWidth, 0.0f) / 2 + BusySpinnerSize / 2 + BusySpinnerTextGap;
    if (lineWidth > 0) x = std::min(x, lineWidth / 2 + BusySpinnerTextGap);
    return x;
}

void AccountManagerUI::PositionBusyIndicator() {
    auto* s = statusText.get();
    auto* spinner = busySpinnerRoot.get();
    if (!s || !spinner) return;
    const float width = s->rectTransform()->rect().width;
    V::PositionBusySpinner(spinner, BusySpinnerX(s->preferredWidth(), width), 0, BusySpinnerSize);
}

// --- actions ---------------------------------------------------------------------------------

void AccountManagerUI::OnPrimaryClicked() {
    // Must come before the busy check, because a sign-in showing its prompt is busy and its cancel
    // would otherwise be ignored. The click just asks for the cancel; EnableCloudSave sees the
    // task end and tidies up.
    if (!signInPrompt_.empty()) {
        if (H::cancelSignIn) H::cancelSignIn();
        return;
    }
    if (Paused() || busy_) return;
    if (H::ensureBridge) H::ensureBridge();
    // Ensuring the bridge may bring an event that was not there when the section was enabled, so
    // the subscription is renewed before any action starts.
    SubscribeToBridge(H::stateChanged ? H::stateChanged() : nullptr);
    if (restartRequired_) {
        ExitGame();
        return;
    }
    if (Call(H::isCloudSaveReady))
        StartRoutine(DisableCloudSave());
    else
        StartRoutine(EnableCloudSave());
}

void AccountManagerUI::OnSecondaryClicked() {
    if (Paused() || busy_) return;
    if (!Call(H::hasBridge) || !Call(H::isCloudSaveReady)) return;
    StartRoutine(SyncNow());
}

engine::Routine AccountManagerUI::EnableCloudSave() {
    if (Paused()) co_return;
    // Has to be read before the sign-in, which changes it.
    const bool wasOptedIn = Call(H::isOptedIn);
    if (!engine::Reachability::IsReachable()) {
        SetStatus("Cloud Save needs internet.");
        // This path never goes busy, so it starts the closing-text timer itself; without it the
        // next UpdateUI would replace the message.
        endTextUntil_ = Now() + EndTextSeconds;
        co_return;
    }
    SetBusy(true, "Opening account sign in...");
    // Without the hook, a finished task with a default result takes the same path below, so there
    // is no separate case to handle.
    engine::Task<CloudSaveSignInResult> task =
        H::signInAuthoritative ? H::signInAuthoritative(true) : engine::Task<CloudSaveSignInResult>::FromResult({});
    // Polls once a frame instead of awaiting the task directly, because the prompt can appear,
    // change or vanish while the sign-in runs.
    while (!task.IsCompleted()) {
        ShowSignInPrompt(H::signInPrompt ? H::signInPrompt(true) : std::string());
        co_await engine::NextFrame{};
    }
    // Clears the prompt before the result is handled, so the main button stops being "Cancel" and
    // its next click is an ordinary one.
    ShowSignInPrompt({});
    CloudSaveSignInResult result = co_await task;
    if (task.IsCompletedSuccessfully() && result.Success) {
        // Must be set before SetBusy(false), which redraws the button from it and would otherwise
        // start a conflict check that a due restart has to block.
        restartRequired_ = result.RestartRequired;
        SetBusy(false, result.Message);
        if (result.RestartRequired) ShowRestartRequiredDialog(result.Message);
        co_return;
    }
    // The sign-in opts in before it signs in; a player who had not is out again, unless the
    // sign-in left the two saves for the player to choose from.
    const bool choiceOpen = H::pendingConflict && H::pendingConflict().has_value();
    // For example, a player who was not opted in and whose sign-in fails without a conflict ends
    // opted out, with the prompt marked dismissed. One who was opted in before keeps that setting
    // after a failure.
    if (!wasOptedIn && !choiceOpen) {
        if (H::setOptIn) H::setOptIn(false);
        if (H::setPromptDismissed) H::setPromptDismissed(true);
    }
    // A blank message is replaced, so the player sees a reason and the closing text has something
    // to hold.
    SetBusy(false, MyGame::text::IsBlank(result.Message) ? "Cloud Save setup failed." : result.Message);
}

engine::Routine AccountManagerUI::DisableCloudSave() {
    if (Paused()) co_return;
    SetBusy(true, "Turning Cloud Save off...");
    // Signing out cancels a due restart, so the button goes back to its sign-in and sign-out
    // labels.
    restartRequired_ = false;
    engine::Task<bool> task = H::signOutToGuest ? H::signOutToGuest() : engine::Task<bool>::FromResult(false);
    bool ok = co_await task;
    // The opt-in is cleared whatever the sign-out returned; the result just picks the closing
    // text.
    if (H::setOptIn) H::setOptIn(false);
    if (H::setPromptDismissed) H::setPromptDismissed(true);
    SetBusy(false, ok ? "Cloud Save off. This device will keep local progress." : "Could not turn Cloud Save off.");
}

engine::Routine AccountManagerUI::SyncNow() {
    if (Paused()) co_return;
    SetBusy(true, "Syncing Cloud Save...");
    engine::Task<bool> task = H::manualCloudSave ? H::manualCloudSave() : engine::Task<bool>::FromResult(false);
    bool ok = co_await task;
    // Asked again after the save, since the sync itself can uncover a conflict. An open conflict
    // takes precedence over the result in ok.
    const bool pending = H::pendingConflict && H::pendingConflict().has_value();
    if (!pending) {
        SetBusy(false, ok ? "Cloud Save synced." : "Nothing to sync or sync failed.");
        co_return;
    }
    SetBusy(false, "Cloud changed on another device.");
    // SetBusy(false) has already tried this. When both calls start a routine, the one that runs
    // second finds the resolving flag raised and ends.
    StartMaybeResolvePendingCloudConflict();
}

void AccountManagerUI::StartSoftRefresh() { StartRoutine(SoftRefresh()); }

engine::Routine AccountManagerUI::SoftRefresh() {
    if (Paused()) {
        ApplyReleasePausedUi();
        co_return;
    }
    // Draws what is known at once; the same call further down corrects it after the waits.
    UpdateUI();
    engine::Task<bool> ready = H::whenReady ? H::whenReady() : engine::Task<bool>::FromResult(true);
    co_await ready;
    // The bridge may have come up during the wait, so its event is fetched again.
    SubscribeToBridge(H::stateChanged ? H::stateChanged() : nullptr);
    if (Call(H::hasBridge) && H::refreshAccountLink) {
        engine::Task<bool> refresh = H::refreshAccountLink();
        co_await refresh;
    }
    UpdateUI();
    StartMaybeResolvePendingCloudConflict();
}

// --- the conflict ----------------------------------------------------------------------------

void AccountManagerUI::StartMaybeResolvePendingCloudConflict() {
    if (Paused() || busy_ || resolvingPendingCloudConflict || restartRequired_) return;
    if (!Call(H::hasBridge) || !H::pendingConflict || !H::pendingConflict()) return;
    StartRoutine(MaybeResolvePendingCloudConflict());
}

engine::Routine AccountManagerUI::MaybeResolvePendingCloudConflict() {
    // The same guards again, because the state can change between starting the routine and its
    // running, and two starts may be waiting together.
    if (Paused() || busy_ || resolvingPendingCloudConflict || restartRequired_) co_return;
    std::optional<CloudSaveAccountPreview> preview = H::pendingConflict ? H::pendingConflict() : std::nullopt;
    if (!Call(H::hasBridge) || !preview) co_return;
    // Raised before the first wait, so that no second flow can open over the dialog. It is needed
    // because busy_ stays false while the player is choosing.
    resolvingPendingCloudConflict = true;
    SetStatus("Cloud changed on another device.");
    // A routine returns no value, so the answer comes back through this member; clearing it keeps
    // an earlier choice from being taken for this one.
    flowAnswer_.reset();
    co_await ShowConflictChoiceFlow(*preview);
    const std::optional<Choice> choice = flowAnswer_;
    if (!choice) {
        // The flag is still raised here on purpose: SetBusy(false) looks for a conflict, and the
        // one just cancelled is still pending, so clearing the flag first would reopen the dialog
        // at once. After a cancel, the question returns with a later trigger, such as the next
        // opening of the section.
        SetBusy(false, "Cloud sync paused.");
        resolvingPendingCloudConflict = false;
        co_return;
    }
    SetBusy(true, *choice == Choice::UseLocal ? "Uploading this device save..." : "Loading cloud save...");
    engine::Task<bool> task =
        H::completeResolution ? H::completeResolution(*choice) : engine::Task<bool>::FromResult(false);
    bool ok = co_await task;
    // Both a task that did not complete properly and one that answered false count as unresolved.
    if (!task.IsCompletedSuccessfully() || !ok) {
        SetBusy(false, "Cloud conflict still unresolved.");
        resolvingPendingCloudConflict = false;
        // The bridge's answer (a fresh cloud side, "changed again") came while this flow
        // ran and was not heard: ask again now, with what the bridge holds.
        StartMaybeResolvePendingCloudConflict();
        co_return;
    }
    // Waits for the chosen save to be applied before reporting success and, for the cloud save,
    // before reloading the scene.
    engine::Task<bool> applied = H::whenSnapshotApplied ? H::whenSnapshotApplied() : engine::Task<bool>::FromResult(true);
    co_await applied;
    SetBusy(false, "Cloud conflict resolved.");
    resolvingPendingCloudConflict = false;
    // Last of all, because it replaces the running scene. Keeping this device's save needs no
    // reload, as the scene already runs on it.
    if (*choice == Choice::UseCloud && reloadSceneOnAuthChange) ReloadActiveScene();
}

// Takes the preview by value: the routine outlives the call, and the pointers given to the dialog
// must stay valid across its waits. Both dialog steps therefore compare the same two saves, even
// if the bridge's conflict changes meanwhile.
engine::Routine AccountManagerUI::ShowConflictChoiceFlow(CloudSaveAccountPreview preview) {
    while (true) {
        EnsureConflictDialog();
        ConfigureConflictDialog(&preview);
        engine::Task<int> answer = OpenDialog();
        int picked = co_await answer;
        if (picked == kNoChoice) {
            flowAnswer_.reset();
            co_return;
        }
        const auto choice = static_cast<Choice>(picked);
        // A choice that overwrites nothing needs no second question.
        if (!V::WouldOverwrite(&preview, choice)) {
            flowAnswer_ = choice;
            co_return;
        }
        ConfigureOverwriteConfirmDialog(&preview, choice);
        engine::Task<int> confirm = OpenDialog();
        int confirmed = co_await confirm;
        // Any other answer here is "Back", which arrives as kNoChoice and sends the loop round to
        // the first question.
        if (confirmed == static_cast<int>(choice)) {
            flowAnswer_ = choice;
            co_return;
        }
        // "Back": the choice again, with its default selection.
    }
}

// Shows the dialog as configured and returns a task for its answer. Each showing gets a fresh
// completion source, because one can be answered just once; the dialog's handlers must be set
// before this call.
engine::Task<int> AccountManagerUI::OpenDialog() {
    conflictChoiceTcs.emplace();
    if (auto* root = conflictRoot.get()) {
        root->SetActive(true);
        root->transform().SetAsLastSibling();
    }
    return conflictChoiceTcs->GetTask();
}

// Where the choice and confirm steps end. "Cancel" and "Back" both pass no choice, which becomes
// kNoChoice; they differ in hide, as "Back" keeps the dialog on screen for the next question.
void AccountManagerUI::ResolveConflictDialog(std::optional<Choice> choice, bool hide) {
    if (hide)
        if (auto* root = conflictRoot.get()) root->SetActive(false);
    ClearOverwriteVisuals();
    selectedConflictChoice.reset();
    // Set after the dialog is hidden and its marks are cleared, so the waiting flow finds it ready
    // to be configured again.
    if (conflictChoiceTcs) conflictChoiceTcs->TrySetResult(choice ? static_cast<int>(*choice) : kNoChoice);
    conflictChoiceTcs.reset();
}

// Cloud is preselected when it has data and this device has none, or when the cloud save is newer.
// With data on both sides and a cloud save that is not newer, the device is preselected; so it is
// when the preview is missing or the cloud is empty.
CloudSaveConflictChoice AccountManagerUI::GetDefaultConflictChoice(const CloudSaveAccountPreview* p) {
    if (!p || !p->RemoteHasData || (p->LocalHasData && !p->RemoteNewer)) return Choice::UseLocal;
    return Choice::UseCloud;
}

const char* AccountManagerUI::GetConflictSelectLabel(Choice choice) {
    return choice == Choice::UseLocal ? "Select Device" : "Select Cloud";
}

void AccountManagerUI::ExitGame() {
    PP::Save();
    engine::Application::Quit();
}

void AccountManagerUI::ReloadActiveScene() { SceneReloadTransition::TryReloadCurrentScene(nullptr); }

// --- the dialog --------------------------------------------------------------------------------

Vector2 AccountManagerUI::GetConflictDialogSize(Vector2 root) {
    // A share of the screen within fixed limits. A root of 1080 by 1920 gives 950.4 by 660, since
    // 844.8 is cut to 660; one of 800 by 1000 gives 760 by 480, as 704 and 440 are raised.
    if (root.x > 0 && root.y > 0)
        return {std::clamp(0.88f * root.x, 760.0f, 980.0f), std::clamp(0.44f * root.y, 480.0f, 660.0f)};
    // With no usable size, the result is that of a 1080 by 1920 root.
    return {950.4f, 660};
}

// Finds a canvas to hold the dialog: the assigned one first, then those around the section's
// controls, then the one around this component. If none will do, it makes an overlay canvas of its
// own.
engine::Transform* AccountManagerUI::ResolveDialogCanvas() {
    auto usable = [](engine::Component* c) -> engine::Canvas* {
        if (!c) return nullptr;
        auto* canvas = c->gameObject()->GetComponentInParent<engine::Canvas>(true);
        // Climbs to the root canvas so that the dialog can cover the whole screen and not just a
        // nested panel. World-space canvases are refused, as the dialog is laid out for the
        // screen.
        if (canvas && canvas->rootCanvas()) canvas = canvas->rootCanvas();
        if (!canvas || canvas->renderMode == engine::RenderMode::WorldSpace) return nullptr;
        return canvas;
    };
    for (engine::Component* c : {static_cast<engine::Component*>(dialogCanvas.get()),
                                 static_cast<engine::Component*>(signInOutButton.get()),
                                 static_cast<engine::Component*>(linkButton.get()),
                                 static_cast<engine::Component*>(statusText.get()), static_cast<engine::Component*>(this)})
        if (auto* canvas = usable(c)) return &canvas->transform();
    auto* go = engine::GameObject::Create("CloudSaveDialogCanvas");
    go->AddComponent<engine::RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->overrideSorting = true;
    canvas->sortingOrder = 32767;
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    scaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    return &go->transform();
}

engine::RectTransform* AccountManagerUI::DialogPanel() const {
    auto* root = conflictRoot.get();
    if (!root) return nullptr;
    // Looked up by name, so the name must match the one EnsureConflictDialog gives the panel.
    engine::Transform* panel = root->transform().Find("Panel");
    return panel ? engine::RectTransform::Of(panel->gameObject()) : nullptr;
}

// Builds the dialog once and leaves it hidden; the Configure methods then refill the same objects
// for each question. They use the buttons without a null check, so this must run before them.
void AccountManagerUI::EnsureConflictDialog() {
    if (conflictRoot) return;
    engine::Transform* canvas = ResolveDialogCanvas();
    // Forces a layout pass first, because the panel's size is computed below from the canvas
    // rectangle, which may still be empty on a fresh canvas.
    engine::Canvas::ForceUpdateCanvases();
    auto* root = Child(canvas ? canvas : &transform(), "CloudSaveConflictDialog");
    V::SetRect(RectOf(root), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    root->transform().SetAsLastSibling();
    auto* dim = root->AddComponent<engine::Image>();
    dim->color = Color(0, 0, 0, 0.76f);  // also takes the touches
    conflictRoot = root;

    auto* panelGo = Child(&root->transform(), "Panel");
    auto* panel = RectOf(panelGo);
    // With all anchors on the centre point, sizeDelta is the panel's actual size.
    panel->anchorMin = panel->anchorMax = panel->pivot = {0.5f, 0.5f};
    panel->anchoredPosition = {0, 0};
    // Stays zero when there is no rectangle to measure, which makes GetConflictDialogSize use its
    // fixed size.
    Vector2 rootSize{};
    if (auto* rootRect = canvas ? engine::RectTransform::Of(canvas->gameObject()) : nullptr)
        rootSize = {rootRect->rect().width, rootRect->rect().height};
    panel->sizeDelta = GetConflictDialogSize(rootSize);
    panelGo->AddComponent<engine::Image>()->color = Color(0.04f, 0.035f, 0.03f, 0.96f);
    engine::Transform* at = &panelGo->transform();

    auto* title = CreateDialogText(at, "Title", 42, true);
    title->autoSize = true;
    title->fontSizeMin = 34;
    title->fontSizeMax = 44;
    auto* titleRect = title->rectTransform();
    titleRect->anchorMin = {0, 1};
    titleRect->anchorMax = {1, 1};
    titleRect->pivot = {0.5f, 1};
    titleRect->anchoredPosition = {0, -26};
    // The anchors span the panel, so the width is the panel's less 70: a panel 950.4 wide gives a
    // title of 880.4, with 35 free on either side.
    titleRect->sizeDelta = {-70, 52};
    title->gameObject()->SetActive(false);
    conflictTitleText = title;

    auto* body = CreateDialogText(at, "Text", 26, false);
    body->autoSize = true;
    body->fontSizeMin = 20;
    body->fontSizeMax = 28;
    body->lineSpacing = 1.04f;  // 4 hundredths of an em
    conflictText = body;

    P::CreateCards(DialogCards(), at);

    conflictDeviceButton = P::CreateButton(at, "DeviceButton", "Select Device", {-180, 36});
    conflictCloudButton = P::CreateButton(at, "CloudButton", "Cancel", {180, 36});
    conflictDeviceLabel = LabelOf(conflictDeviceButton.get());
    conflictCloudLabel = LabelOf(conflictCloudButton.get());
    // Starting handlers for the choice question. Each Configure method replaces them, because the
    // same two buttons mean different things in each question.
    leftClick_ = conflictDeviceButton->onClick.Subscribe(
        [this] { ResolveConflictDialog(selectedConflictChoice.value_or(Choice::UseLocal), true); });
    rightClick_ = conflictCloudButton->onClick.Subscribe([this] { ResolveConflictDialog(std::nullopt, true); });
    root->SetActive(false);
}

void AccountManagerUI::SetConflictTitleVisible(bool visible) {
    auto* title = conflictTitleText.get();
    if (!title) return;
    if (!visible) title->SetText("");
    title->gameObject()->SetActive(visible);
}

void AccountManagerUI::SetDialogBody(float fontSize, bool restartLayout, const std::string& text) {
    auto* body = conflictText.get();
    if (!body) return;
    body->fontSize = fontSize;
    // Automatic sizing may go a little above the nominal size: up to 32 for the restart text at
    // 30, and up to 28 for the choice text at 26.
    body->fontSizeMax = restartLayout ? fontSize + 2 : 28;
    // The restart message has the panel to itself and takes a tall middle band, while the
    // questions get a narrow strip above the cards. On a panel 660 high the bands are 237.6 and
    // 92.4, the latter less 6 at the top.
    if (restartLayout)
        V::SetRect(body->rectTransform(), {0, 0.38f}, {1, 0.74f}, {64, 0}, {-64, 0});
    else
        V::SetRect(body->rectTransform(), {0, 0.74f}, {1, 0.88f}, {56, 0}, {-56, -6});
    // The hint and the messages come from the bridge: shown as typed.
    body->SetOutsideText(engine::OutsideText(text));
}

// Gathers the card members in one place, so that building, filling, marking and clearing work on
// the same set.
CloudSaveDialogParts::Cards AccountManagerUI::DialogCards() {
    return {conflictCardsRoot, conflictDeviceCard, conflictCloudCard, conflictOverwriteArrow};
}

void AccountManagerUI::ConfigureSaveCards(const CloudSaveAccountPreview* p) { P::ConfigureCards(DialogCards(), p); }

void AccountManagerUI::ClearOverwriteVisuals() { P::ShowOverwrite(DialogCards(), std::nullopt); }

void AccountManagerUI::ShowConflictOverwriteVisuals(Choice choice) { P::ShowOverwrite(DialogCards(), choice); }

void AccountManagerUI::ConfigureConflictCardButton(CloudSaveVisualCard& card, Choice choice, bool clickable) {
    auto* button = P::CardButton(card, clickable);
    if (!button) return;
    // The subscription is picked by the card's address, so the card passed in must be the member
    // itself and not a copy; anything other than the device card counts as the cloud card.
    engine::Subscription& sub = &card == &conflictDeviceCard ? deviceCardClick_ : cloudCardClick_;
    // Dropped even when no new handler follows, which is how the confirm step stops card taps from
    // changing the choice.
    sub.Reset();
    if (clickable) sub = button->onClick.Subscribe([this, choice] { SelectConflictChoice(choice); });
}

void AccountManagerUI::SelectConflictChoice(Choice choice) {
    // An empty cloud save cannot be picked. The flag must therefore be up to date before this
    // method is called.
    if (choice == Choice::UseCloud && !conflictCloudChoiceAvailable) return;
    selectedConflictChoice = choice;
    P::MarkSelected(DialogCards(), choice == Choice::UseLocal, choice == Choice::UseCloud);
    // The left button confirms whichever card is marked, so its label follows the selection.
    if (auto* l = conflictDeviceLabel.get()) l->SetText(GetConflictSelectLabel(choice));
}

void AccountManagerUI::ConfigureConflictDialog(const CloudSaveAccountPreview* preview) {
    SetConflictTitleVisible(false);
    ClearOverwriteVisuals();
    if (auto* cards = conflictCardsRoot.get()) cards->SetActive(true);
    SetDialogBody(26, false, V::BuildChoiceIntro(preview));
    ConfigureSaveCards(preview);
    // Set before SelectConflictChoice below, which refuses the cloud while this is false. The
    // default choice is the cloud just when it has data, so the preselection is not refused.
    conflictCloudChoiceAvailable = preview && preview->RemoteHasData;
    const Choice selected = GetDefaultConflictChoice(preview);
    ConfigureConflictCardButton(conflictDeviceCard, Choice::UseLocal, true);
    ConfigureConflictCardButton(conflictCloudCard, Choice::UseCloud, conflictCloudChoiceAvailable);
    SelectConflictChoice(selected);
    Show(conflictDeviceButton.get(), true, {-180, 36});
    Show(conflictCloudButton.get(), true, {180, 36});
    // The label may still read "Overwrite" after a "Back" from the confirm step.
    if (auto* l = conflictCloudLabel.get()) l->SetText("Cancel");
    // Replaces the handlers of the confirm step, where the left button went back and the right one
    // confirmed.
    leftClick_ = conflictDeviceButton->onClick.Subscribe(
        [this] { ResolveConflictDialog(selectedConflictChoice.value_or(Choice::UseLocal), true); });
    rightClick_ = conflictCloudButton->onClick.Subscribe([this] { ResolveConflictDialog(std::nullopt, true); });
}

// Turns the open dialog into the second question. The buttons trade roles: the left one, which
// confirmed before, now goes back, and the right one carries out the overwrite.
void AccountManagerUI::ConfigureOverwriteConfirmDialog(const CloudSaveAccountPreview* preview, Choice choice) {
    if (auto* cards = conflictCardsRoot.get()) cards->SetActive(true);
    ConfigureSaveCards(preview);
    ShowConflictOverwriteVisuals(choice);
    conflictCloudChoiceAvailable = preview && preview->RemoteHasData;
    ConfigureConflictCardButton(conflictDeviceCard, Choice::UseLocal, false);
    ConfigureConflictCardButton(conflictCloudCard, Choice::UseCloud, false);
    // Marks the card of the save being kept. It also rewrites the left button's label, so "Back"
    // has to be set after it.
    SelectConflictChoice(choice);
    SetConflictTitleVisible(false);
    SetDialogBody(26, false, V::BuildOverwriteConfirmText(choice));
    if (auto* l = conflictDeviceLabel.get()) l->SetText("Back");
    if (auto* l = conflictCloudLabel.get()) l->SetText("Overwrite");
    Show(conflictDeviceButton.get(), true, {-180, 36});
    Show(conflictCloudButton.get(), true, {180, 36});
    // "Back" leaves the dialog up for the choice again.
    leftClick_ = conflictDeviceButton->onClick.Subscribe([this] { ResolveConflictDialog(std::nullopt, false); });
    // Captures the choice being confirmed instead of reading the selection, so the answer is the
    // one the text describes.
    rightClick_ = conflictCloudButton->onClick.Subscribe([this, choice] { ResolveConflictDialog(choice, true); });
}

// Reuses the dialog as a notice with a single centred button. The title is shown in this layout
// alone, and the cards are hidden to make room for the message.
void AccountManagerUI::ConfigureRestartRequiredDialog(const std::string& message) {
    ClearOverwriteVisuals();
    SetConflictTitleVisible(true);
    if (auto* title = conflictTitleText.get()) title->SetText("Restart Required");
    if (auto* cards = conflictCardsRoot.get()) cards->SetActive(false);
    SetDialogBody(30, true, MyGame::text::IsBlank(message) ? "Cloud Save enabled.\nPlease restart the game." : message);
    if (auto* l = conflictDeviceLabel.get()) l->SetText("Exit Game");
    Show(conflictDeviceButton.get(), true, {0, 36});
    Show(conflictCloudButton.get(), false, {180, 36});
    // Leaves the dialog up and completes no task, as nobody awaits an answer here: the one button
    // ends the game.
    leftClick_ = conflictDeviceButton->onClick.Subscribe([] { ExitGame(); });
    rightClick_.Reset();
}

// Shows the root directly and not through OpenDialog, which would create a completion source that
// nothing answers.
void AccountManagerUI::ShowRestartRequiredDialog(const std::string& message) {
    EnsureConflictDialog();
    ConfigureRestartRequiredDialog(message);
    if (auto* root = conflictRoot.get()) {
        root->SetActive(true);
        root->transform().SetAsLastSibling();
    }
}
