/*
 * Drives a bar of toggles in which one selected index decides the open main panel, the highlight's
 * place and the visible spell rows. Selections run through OnMainToggleClicked, whether they come
 * from a toggle's change, a lock refresh or a reopened menu; a tap on the toggle already selected
 * goes through NotePointerDown and NotePointerClick instead and switches the camera view. Update
 * polls for lock changes and keeps focus, highlight and covered controls in step.
 * ToggleActiveMainPanel folds the bar's panel away and ActivateActiveMainToggle brings it back.
 * Game rules come in through hooks, each of which may be unset.
 */
#include "app/ui/ButtonHighlightManager.h"

#include <algorithm>
#include <cctype>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/ui/CameraToggle.h"
#include "app/ui/MainToggleRelay.h"
#include "app/ui/TooltipSystem.h"
#include "app/ui/TweenSafe.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"

namespace {

constexpr const char* HintName = "ArmorySelectionHintText";
constexpr float HighlightSlideSeconds = 0.2f;
constexpr float PunchScale = 0.95f;
constexpr float PunchSeconds = 0.25f;

// The missing-meter warning is said once per world, not on every tap.
bool missingMeterWarned = false;
engine::StartupHook resetMissingMeterWarning(engine::StartupPhase::SubsystemRegistration,
                                             "ButtonHighlightManager.MissingMeterWarning",
                                             [] { missingMeterWarned = false; });


void Show(engine::PanelGroup* g) {
    if (!g) return;
    g->alpha = 1;
    g->interactable = true;
    g->blocksRaycasts = true;
}

// The object stays active. Alpha alone would leave an invisible panel that still catches taps, so
// both input flags go off with it.
void Hide(engine::PanelGroup* g) {
    if (!g) return;
    g->alpha = 0;
    g->interactable = false;
    g->blocksRaycasts = false;
}

}  // namespace

// --- lifecycle -----------------------------------------------------------------------------

void ButtonHighlightManager::Awake() {
    // An instance that fails the claim stops here, so it does not point the toggles' relays at
    // itself.
    if (!ClaimInstance()) return;
    for (size_t i = 0; i < mainToggles.size(); ++i) {
        engine::Toggle* toggle = mainToggles[i].get();
        if (!toggle) continue;
        auto* relay = toggle->GetComponent<MainToggleRelay>();
        if (!relay) relay = toggle->gameObject()->AddComponent<MainToggleRelay>();
        relay->bar = this;
        // The index is the toggle's place in mainToggles, and Start's handlers capture the same
        // number, so the list must keep its order from here on.
        relay->index = static_cast<int>(i);
    }
}

void ButtonHighlightManager::OnEnable() {
    // The source takes a callback and returns its subscription, which OnDisable drops; each enable
    // therefore subscribes afresh.
    if (worldSource_) worldSub_ = worldSource_([this] { OnWorldNumberChanged(); });
    RefreshArmorySelectionHint();
}

void ButtonHighlightManager::OnDisable() { worldSub_.Reset(); }

void ButtonHighlightManager::OnDestroy() { ReleaseInstance(); }

void ButtonHighlightManager::SetWorldNumberChangedSource(EventSource source) {
    worldSource_ = std::move(source);
    // The old subscription goes even when the new source is empty. If the bar is disabled at this
    // point, OnEnable subscribes later.
    worldSub_.Reset();
    if (worldSource_ && isActiveAndEnabled()) worldSub_ = worldSource_([this] { OnWorldNumberChanged(); });
}

void ButtonHighlightManager::Start() {
    if (engine::GameObject* fade = fadePanel.get()) {
        auto* group = fade->GetComponent<engine::PanelGroup>();
        if (!group) group = fade->AddComponent<engine::PanelGroup>();
        group->alpha = 0;
        engine::Tweens::Fade(*group, 1, fadeDuration).SetEase(fadeEase);
    }
    // Comes before the hint refresh, which needs the armory copy and label made here, and before
    // RefreshSpellContainer, which needs the remembered parent.
    SetUpSpellPanels();
    RefreshArmorySelectionHint();
    for (size_t i = 0; i < mainPanelCanvasGroups.size(); ++i) {
        if (i == 0) Show(mainPanelCanvasGroups[i].get());
        else Hide(mainPanelCanvasGroups[i].get());
    }
    // Dropping earlier subscriptions keeps one tap from being handled twice.
    toggleSubs_.clear();
    for (size_t i = 0; i < mainToggles.size(); ++i) {
        engine::Toggle* toggle = mainToggles[i].get();
        if (!toggle) continue;
        const int index = static_cast<int>(i);
        toggleSubs_.push_back(toggle->onValueChanged.Subscribe([this, index](bool on) {
            engine::Toggle* t = mainToggles[static_cast<size_t>(index)].get();
            if (!on) {
                // The bar keeps its selection on: a re-tap is handled by the click relay.
                if (index == selected_ && t && !restoreMainPanel_) t->SetIsOnWithoutNotify(true);
                return;
            }
            if (IsMainToggleUnlocked(index)) {
                OnMainToggleClicked(index);
            } else {
                // Turned back without notifying, as a normal change would run this handler again
                // with on false.
                if (t) t->SetIsOnWithoutNotify(false);
                ShowLockedToggleTooltip(index);
            }
        }));
    }
    if (!mainToggles.empty()) {
        if (auto* first = mainToggles[0].get()) first->SetIsOnWithoutNotify(true);
        // The bar opens by selecting toggle 0 as if tapped, then zooming the camera and folding
        // the panels, with only the combat spell row put back. The toggles end up off while
        // selected_ keeps its value, so the next tap on that toggle counts as a change.
        OnMainToggleClicked(0);
        RefreshMainToggleLockStates();
        if (auto* camera = cameraToggle.get()) camera->SetInitialZoomState(true);
        CollapseAllMainPanels(true);
        SetSpellPanelsVisible(true, false);
        for (auto& t : mainToggles)
            if (t) t->SetIsOnWithoutNotify(false);
        restoreMainPanel_ = restoreUpgradeViewWhenZoomed_ = false;
        // Set last, because OnMainToggleClicked clears it.
        openingFocus_ = cameraToggle && cameraToggle->IsZoomed();
    }
    StartRoutine(RefreshSpellContainer(0.1f));
}

void ButtonHighlightManager::Update() {
    const float now = engine::Time::unscaledTime();
    // Unlocking is a question put to a hook, so it is asked again at intervals. Unscaled time
    // keeps this going while the game's time scale is zero.
    if (now >= nextLockRefreshTime_) {
        nextLockRefreshTime_ = now + mainToggleLockRefreshInterval;
        RefreshMainToggleLockStates();
    }
    // Focus is put back on the selected toggle every frame, so nothing else can hold the event
    // system's selection for long while a valid toggle is selected.
    if (ValidToggle(selected_)) {
        engine::GameObject* want = mainToggles[static_cast<size_t>(selected_)]->gameObject();
        if (engine::EventSystem::currentSelectedGameObject() != want) engine::EventSystem::SetSelectedGameObject(want);
    }
    KeepHighlightOnSelection();
    // Acts only when the state flips, so the covered groups are not rewritten every frame.
    if (const bool covered = IsTallScreenOpen(); covered != tallScreenCoverApplied_) ApplyTallScreenCover(covered);
}

bool ButtonHighlightManager::IsTallScreenOpen() const {
    for (int index : tallPanelIndices)
        if (IsMainPanelOpen(index)) return true;
    return false;
}

void ButtonHighlightManager::HideWhileTallScreenOpen(engine::GameObject* control) {
    if (!control) return;
    auto* group = control->GetComponent<engine::PanelGroup>();
    if (!group) group = control->AddComponent<engine::PanelGroup>();
    coveredByTallScreens_.emplace_back(group);
    // Applies the current state at once, so a control registered while a tall screen is open
    // starts out hidden.
    ApplyTallScreenCover(tallScreenCoverApplied_);
}

void ButtonHighlightManager::ApplyTallScreenCover(bool covered) {
    tallScreenCoverApplied_ = covered;
    for (auto& ref : coveredByTallScreens_)
        if (engine::PanelGroup* group = ref.get()) {
            // Lifting the cover writes full alpha and turns input on, so other values set on these
            // groups in the meantime are lost.
            group->alpha = covered ? 0.0f : 1.0f;
            group->interactable = group->blocksRaycasts = !covered;
        }
}

// The toggles share the bar's width, so a resized window moves them; a resting frame follows.
void ButtonHighlightManager::KeepHighlightOnSelection() {
    engine::RectTransform* frame = highlightFrame.get();
    if (!frame || !ValidToggle(selected_) || !frame->gameObject()->activeSelf()) return;
    engine::Toggle* toggle = mainToggles[static_cast<size_t>(selected_)].get();
    auto* target = engine::RectTransform::Of(toggle->gameObject());
    // Anchored positions compare only between siblings. A frame under another parent waits for
    // MoveHighlightTo to bring it over.
    if (!target || frame->transform().parent() != toggle->transform().parent()) return;
    if (frame->anchoredPosition == target->anchoredPosition && frame->sizeDelta == target->sizeDelta) return;
    // A slide in progress is left to finish; snapping here would fight the tween.
    if (engine::Tween::IsTweening(frame)) return;
    frame->anchoredPosition = target->anchoredPosition;
    frame->sizeDelta = target->sizeDelta;
}

// --- selection -------------------------------------------------------------------------------

bool ButtonHighlightManager::ValidToggle(int index) const {
    // Tests the reference as well as the range, so an empty slot counts as invalid. The methods
    // that index mainToggles rely on this check.
    return index >= 0 && index < static_cast<int>(mainToggles.size()) && mainToggles[static_cast<size_t>(index)];
}

bool ButtonHighlightManager::IsMainToggleUnlocked(int index) const {
    // With locks switched off or no hook set, every toggle counts as unlocked.
    if (!enableMilestoneDrivenToggleLocks || !hooks.isMainPanelToggleUnlocked) return true;
    return hooks.isMainPanelToggleUnlocked(index);
}

void ButtonHighlightManager::SetOnlyToggleOn(int index) {
    // Silent changes keep the handlers from calling back into the selection. An index outside the
    // list turns them all off.
    for (size_t i = 0; i < mainToggles.size(); ++i)
        if (auto* t = mainToggles[i].get()) t->SetIsOnWithoutNotify(static_cast<int>(i) == index);
}

// Makes index the selection and brings panels, camera, spell rows and highlight into line with it.
// It can be called again for the current selection, which the restore path uses to reopen a folded
// panel. A locked index leaves the panels alone unless the lock refresh has to move the selection.
void ButtonHighlightManager::OnMainToggleClicked(int index) {
    SetUpSpellPanels();
    if (!IsMainToggleUnlocked(index)) {
        if (ValidToggle(index)) mainToggles[static_cast<size_t>(index)]->SetIsOnWithoutNotify(false);
        ShowLockedToggleTooltip(index);
        RefreshMainToggleLockStates();
        return;
    }
    // A fresh selection cancels a pending reopen, which would otherwise bring back the panel
    // folded earlier.
    restoreMainPanel_ = restoreUpgradeViewWhenZoomed_ = false;
    const int previous = selected_;
    CameraToggle* camera = cameraToggle.get();
    // The opening tower focus has every panel folded away; a first tap on the upgrade toggle
    // opens its panel like any other toggle instead of leaving it folded under the bar.
    const bool fromOpeningFocus = openingFocus_;
    openingFocus_ = false;
    if (camera && camera->IsZoomed() && (index != selected_ || fromOpeningFocus)) camera->ToggleCameraView();
    // Compared with the previous index, so the leave hook runs on a real departure and not when
    // the same panel is chosen again.
    if (previous == soulArmoryPanelIndex && index != soulArmoryPanelIndex) LeaveCardArmory();
    selected_ = index;
    if (ValidToggle(index)) {
        SetOnlyToggleOn(index);
        engine::EventSystem::SetSelectedGameObject(mainToggles[static_cast<size_t>(index)]->gameObject());
    }
    ShowMainPanel(index);
    if (index != masteryToggleIndex) {
        HideAllSubPanels();
        HideResetConfirmation();
    }
    SetSpellPanelsVisible(index == upgradePanelIndex, index == spellArmoryPanelIndex);
    // Runs after ShowMainPanel, so the panel's object is already active when the hook is called.
    if (index == soulArmoryPanelIndex && hooks.enterCardArmory) hooks.enterCardArmory();
    // Calls back into this method only if the selection is invalid or locked. Here index has just
    // passed the lock check, so the nesting normally ends at once.
    RefreshMainToggleLockStates();
    if (selected_ == spellArmoryPanelIndex || selected_ == upgradePanelIndex)
        ToggleLockedSlots(selected_ == spellArmoryPanelIndex);
    // An index without a toggle can still switch panels; only the highlight, the punch and the
    // click sound need one.
    if (!ValidToggle(index)) return;
    MoveHighlightTo(index);
    engine::Transform& t = mainToggles[static_cast<size_t>(index)]->transform();
    // An earlier punch is ended first, so two tweens do not drive the scale on quick taps. The
    // toggle then grows from 0.95 back to 1 in a quarter of a second.
    TweenSafe::Kill(t.gameObject());
    t.SetLocalScale({PunchScale, PunchScale, PunchScale});
    engine::Tweens::Scale(t, 1.0f, PunchSeconds).SetEase(engine::Ease::InOutQuad);
    if (!suppressClickSound_ && DualVolumeControl::Instance) DualVolumeControl::Instance->PlayButtonClickSound();
}

void ButtonHighlightManager::MoveHighlightTo(int index) {
    engine::RectTransform* frame = highlightFrame.get();
    if (!frame || !ValidToggle(index)) return;
    engine::Toggle* toggle = mainToggles[static_cast<size_t>(index)].get();
    auto* target = engine::RectTransform::Of(toggle->gameObject());
    if (!target) return;
    frame->gameObject()->SetActive(true);
    // The frame has to be a sibling of the toggle, as it takes over the toggle's anchored position
    // and its place in the order.
    if (frame->transform().parent() != toggle->transform().parent())
        frame->transform().SetParent(toggle->transform().parent(), false);
    engine::Tween::Kill(frame);
    engine::Tweens::AnchorPos(*frame, target->anchoredPosition, HighlightSlideSeconds).SetEase(engine::Ease::OutCubic);
    engine::Tweens::SizeDelta(*frame, target->sizeDelta, HighlightSlideSeconds).SetEase(engine::Ease::OutCubic);
    // The frame lands directly before the toggle. With the frame at 0 and the toggle at 3, taking
    // the frame out moves the toggle to 2, so the frame goes to 2 and the toggle returns to 3.
    // With the frame at 5 it takes 3 and pushes the toggle to 4.
    const int frameIndex = frame->transform().GetSiblingIndex();
    int toggleIndex = toggle->transform().GetSiblingIndex();
    if (frameIndex < toggleIndex) --toggleIndex;  // the frame's own place frees one below the toggle
    frame->transform().SetSiblingIndex(std::max(0, toggleIndex));
}

// Updates each toggle's lock state, then makes sure the selection is one the player may use. If
// the selected toggle is missing or locked, the upgrade toggle is tried first and then the others
// from the left.
void ButtonHighlightManager::RefreshMainToggleLockStates() {
    if (mainToggles.empty()) return;
    for (size_t i = 0; i < mainToggles.size(); ++i) {
        engine::Toggle* t = mainToggles[i].get();
        if (!t) continue;
        const bool unlocked = IsMainToggleUnlocked(static_cast<int>(i));
        if (t->interactable != unlocked) t->interactable = unlocked;
        ApplyToggleVisual(static_cast<int>(i), unlocked);
    }
    if (ValidToggle(selected_) && IsMainToggleUnlocked(selected_)) return;
    int next = -1;
    const int count = static_cast<int>(mainToggles.size());
    // The list is not empty here, so the clamp's upper bound is at least 0. With five toggles, an
    // upgradePanelIndex of 7 becomes 4.
    const int preferred = std::clamp(upgradePanelIndex, 0, count - 1);
    if (ValidToggle(preferred) && IsMainToggleUnlocked(preferred)) {
        next = preferred;
    } else {
        for (int i = 0; i < count && next < 0; ++i)
            if (ValidToggle(i) && IsMainToggleUnlocked(i)) next = i;
    }
    // With nothing unlocked, the old selection stays.
    if (next < 0 || next == selected_) return;
    selected_ = next;
    SetOnlyToggleOn(next);
    OnMainToggleClicked(next);
}

void ButtonHighlightManager::ApplyToggleVisual(int index, bool unlocked) {
    engine::Graphic* graphic = mainToggles[static_cast<size_t>(index)]->targetGraphic();
    if (!graphic) return;
    auto it = baseColors_.find(graphic);
    // The colour is remembered at first sight, before a tint can touch it, so unlocking restores
    // the original. Later colour changes made elsewhere are overwritten at the next refresh.
    if (it == baseColors_.end()) it = baseColors_.emplace(graphic, graphic->color).first;
    graphic->color = (!unlocked && tintLockedMainToggles) ? lockedMainToggleColor : it->second;
}

void ButtonHighlightManager::ShowLockedToggleTooltip(int index) {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip) return;
    std::string text = MyGame::text::Trimmed(lockedTogglePrefixText);
    if (text.empty()) text = "Not yet unlocked";
    // Say what opens it, as the HUD's other locked buttons do.
    std::string requirement;
    // The hook fills requirement and reports whether it has one; a blank text adds no second line.
    if (hooks.mainPanelToggleUnlockRequirement && hooks.mainPanelToggleUnlockRequirement(index, requirement) &&
        !MyGame::text::IsBlank(requirement))
        text += "\n" + MyGame::text::Trimmed(requirement);
    // Without a valid toggle, the tooltip hangs on the bar itself.
    engine::Transform* anchor =
        ValidToggle(index) ? &mainToggles[static_cast<size_t>(index)]->transform() : &transform();
    tooltip->Show(text, anchor, lockedToggleTooltipDuration, lockedToggleTooltipBackground, lockedToggleTooltipTextColor,
                  0.5f, {}, true, 0);
}

void ButtonHighlightManager::NotePointerDown(int index) {
    // Recorded on press, because by the time of the click the toggle's own change may already have
    // selected it, and a first tap would then look like a re-tap.
    wasSelectedBeforeDown_[index] =
        index == selected_ && ValidToggle(index) && mainToggles[static_cast<size_t>(index)]->isOn();
}

void ButtonHighlightManager::NotePointerClick(int index) {
    if (IsMainToggleUnlocked(index)) HandlePointerClick(index);
    else ShowLockedToggleTooltip(index);
}

void ButtonHighlightManager::HandlePointerClick(int index) {
    auto it = wasSelectedBeforeDown_.find(index);
    CameraToggle* camera = cameraToggle.get();
    // Only a press on a toggle that was already selected and on goes further; without a camera a
    // re-tap does nothing.
    if (it == wasSelectedBeforeDown_.end() || !it->second || !camera) return;
    // Used up here, so one press cannot switch the view twice.
    it->second = false;
    if (camera->IsZoomed()) {
        camera->ToggleCameraView();
        OnMainToggleClicked(selected_);
        return;
    }
    restoreMainPanel_ = restoreUpgradeViewWhenZoomed_ = false;
    camera->SetPanelY(camera->upgradePanelZoomedY);
    // selected_ stays as it is while the upgrade panel shows. With toggle 3 selected, one re-tap
    // zooms in on the upgrade panel and the next zooms out and reopens panel 3.
    ShowMainPanel(upgradePanelIndex);
    SetSpellPanelsVisible(true, false);
    ToggleLockedSlots(false);
    camera->ToggleCameraView();
}

void ButtonHighlightManager::OnWorldNumberChanged() {
    RefreshMainToggleLockStates();
    RefreshLockedSlotsVisibility();
}

void ButtonHighlightManager::RefreshLockedSlotsVisibility() {
    // The spell rows appear only with these two panels, so for other selections the slots can wait
    // until the next switch.
    if (selected_ == spellArmoryPanelIndex || selected_ == upgradePanelIndex)
        ToggleLockedSlots(selected_ == spellArmoryPanelIndex);
}

// --- panels ----------------------------------------------------------------------------------

bool ButtonHighlightManager::ShouldHardDisableMainPanelWhenHidden(int index) const {
    // enableStageOnePanelObjectDisable is the master switch: while it is off, hidden panels stay
    // active and are only made transparent, whatever the other settings say.
    if (index < 0 || !enableStageOnePanelObjectDisable) return false;
    if (disableSpellArmoryPanelWhenHidden && index == spellArmoryPanelIndex) return true;
    if (disableMasteryPanelWhenHidden && index == masteryToggleIndex) return true;
    const auto& extra = stageOneAdditionalHardDisablePanelIndices;
    return std::find(extra.begin(), extra.end(), index) != extra.end();
}

void ButtonHighlightManager::ShowMainPanel(int index) {
    for (size_t i = 0; i < mainPanelCanvasGroups.size(); ++i) {
        engine::PanelGroup* group = mainPanelCanvasGroups[i].get();
        if (!group) continue;
        if (static_cast<int>(i) == index) {
            // The panel may have been switched off when it was last hidden; raising its alpha
            // alone would then show nothing.
            if (!group->gameObject()->activeSelf()) group->gameObject()->SetActive(true);
            Show(group);
        } else {
            Hide(group);
            if (ShouldHardDisableMainPanelWhenHidden(static_cast<int>(i)) && group->gameObject()->activeSelf())
                group->gameObject()->SetActive(false);
        }
    }
    if (hooks.setInventoryCardsActive) hooks.setInventoryCardsActive(index == soulArmoryPanelIndex);
    if (index != masteryToggleIndex) HideResetConfirmation();
}

// Folds everything but leaves selected_ and the toggles untouched, so the caller decides which
// toggles go off and what can be reopened later.
void ButtonHighlightManager::CollapseAllMainPanels(bool preserveSpellPanel) {
    for (size_t i = 0; i < mainPanelCanvasGroups.size(); ++i) {
        engine::PanelGroup* group = mainPanelCanvasGroups[i].get();
        if (!group) continue;
        Hide(group);
        if (ShouldHardDisableMainPanelWhenHidden(static_cast<int>(i)) && group->gameObject()->activeSelf())
            group->gameObject()->SetActive(false);
    }
    if (hooks.setInventoryCardsActive) hooks.setInventoryCardsActive(false);
    HideAllSubPanels();
    HideResetConfirmation();
    if (engine::GameObject* root = CombatSpellRoot()) root->SetActive(preserveSpellPanel);
    if (auto* armory = armorySpellPanel.get()) armory->SetActive(false);
    // Has to follow the armory row's switch-off, since the hint shows only while that row is
    // active.
    RefreshArmorySelectionHint();
    if (auto* frame = highlightFrame.get()) frame->gameObject()->SetActive(false);
}

void ButtonHighlightManager::HideAllSubPanels() {
    for (auto& g : subPanelCanvasGroups) Hide(g.get());
}

void ButtonHighlightManager::OnSubButtonClicked(int index) {
    // An index outside the list hides every sub-panel.
    for (size_t i = 0; i < subPanelCanvasGroups.size(); ++i) {
        if (static_cast<int>(i) == index) Show(subPanelCanvasGroups[i].get());
        else Hide(subPanelCanvasGroups[i].get());
    }
}

void ButtonHighlightManager::HideResetConfirmation() {
    if (hooks.hideResetConfirmation) hooks.hideResetConfirmation();
}

void ButtonHighlightManager::LeaveCardArmory() {
    if (hooks.leaveCardArmory) hooks.leaveCardArmory();
}

bool ButtonHighlightManager::IsMainPanelOpen(int index) const {
    if (!ValidToggle(index)) return false;
    engine::Toggle* toggle = mainToggles[static_cast<size_t>(index)].get();
    if (!toggle->gameObject()->activeInHierarchy() || !toggle->isOn()) return false;
    // A toggle that is on does not prove its panel is open, because the zoomed view shows the
    // upgrade panel under another selection. The group's state therefore decides, and the
    // selection counts only where there is no group.
    if (index < static_cast<int>(mainPanelCanvasGroups.size())) {
        if (engine::PanelGroup* group = mainPanelCanvasGroups[static_cast<size_t>(index)].get())
            return group->alpha > 0.001f && group->interactable && group->blocksRaycasts;
    }
    return index == selected_;
}

engine::RectTransform* ButtonHighlightManager::GetMainToggleRectTransform(int index) const {
    if (!ValidToggle(index)) return nullptr;
    return engine::RectTransform::Of(mainToggles[static_cast<size_t>(index)]->gameObject());
}

engine::RectTransform* ButtonHighlightManager::MainPanelContent(int index) const {
    if (index < 0 || index >= static_cast<int>(mainPanelContents.size())) return nullptr;
    return mainPanelContents[static_cast<size_t>(index)].get();
}

void ButtonHighlightManager::SetMainPanel(int index, engine::GameObject* root) {
    engine::RectTransform* content = MainPanelContent(index);
    if (!content || !root) return;
    root->transform().SetParent(&content->transform(), false);
    // The placeholder list may be shorter than the panel list. A placeholder goes only once the
    // real panel is in place.
    if (index < static_cast<int>(mainPanelPlaceholders.size()))
        if (engine::GameObject* placeholder = mainPanelPlaceholders[static_cast<size_t>(index)].get())
            engine::Destroy(placeholder);
}

// --- external menus --------------------------------------------------------------------------

void ButtonHighlightManager::ToggleActiveMainPanel() {
    // A second call finds the toggle already off and returns, so the restore flags from the first
    // call survive.
    if (!ValidToggle(selected_) || !mainToggles[static_cast<size_t>(selected_)]->isOn()) return;
    CameraToggle* camera = cameraToggle.get();
    const bool focus = camera && camera->IsZoomed();
    if (selected_ == soulArmoryPanelIndex) LeaveCardArmory();
    restoreMainPanel_ = true;
    // Remembers that the player was in the zoomed view under a tab other than the two spell tabs;
    // reopening has to bring that view back instead of the tab's own panel.
    restoreUpgradeViewWhenZoomed_ = focus && selected_ != upgradePanelIndex && selected_ != spellArmoryPanelIndex;
    mainToggles[static_cast<size_t>(selected_)]->SetIsOnWithoutNotify(false);
    // Read before the collapse, which may switch the row off.
    const bool keep = focus && spellPanel && spellPanel->activeSelf() && selected_ == upgradePanelIndex;
    CollapseAllMainPanels(keep);
}

void ButtonHighlightManager::ActivateActiveMainToggle() {
    if (restoreMainPanel_ && ValidToggle(selected_)) {
        // Copied first, as both flags are cleared here and again by OnMainToggleClicked.
        const bool upgradeView = restoreUpgradeViewWhenZoomed_;
        restoreMainPanel_ = restoreUpgradeViewWhenZoomed_ = false;
        mainToggles[static_cast<size_t>(selected_)]->SetIsOnWithoutNotify(true);
        // Reopening is not a tap, so the click sound stays silent until the panel is back.
        suppressClickSound_ = true;
        OnMainToggleClicked(selected_);
        // The call above has opened the tab's own panel; this replaces it with the zoomed upgrade
        // view that was folded away.
        if (upgradeView) {
            CameraToggle* camera = cameraToggle.get();
            if (camera && !camera->IsZoomed()) camera->ToggleCameraView();
            ShowMainPanel(upgradePanelIndex);
            SetSpellPanelsVisible(true, false);
            ToggleLockedSlots(false);
        }
        suppressClickSound_ = false;
    }
    restoreMainPanel_ = restoreUpgradeViewWhenZoomed_ = false;
}

// --- spell rows ------------------------------------------------------------------------------

engine::GameObject* ButtonHighlightManager::CombatSpellRoot() const {
    // Prefers the upgrade container, then the panel's parent, then the panel itself, so the whole
    // row is switched where possible.
    if (auto* container = upgradeContainer.get()) return container->gameObject();
    engine::GameObject* panel = spellPanel.get();
    if (!panel) return nullptr;
    if (engine::Transform* parent = panel->transform().parent()) return parent->gameObject();
    return panel;
}

// Runs on every selection, so the one-time steps are guarded: the original parent is noted once,
// and the armory copy is made only while none exists.
void ButtonHighlightManager::SetUpSpellPanels() {
    engine::GameObject* panel = spellPanel.get();
    if (panel && !spellPanelsSetUp_) {
        if (engine::Transform* parent = panel->transform().parent()) originalParent_ = parent->gameObject();
        spellPanelsSetUp_ = true;
    }
    if (engine::GameObject* root = CombatSpellRoot()) {
        auto* group = root->GetComponent<engine::PanelGroup>();
        if (!group) group = root->AddComponent<engine::PanelGroup>();
        Show(group);
        // Lets the row stay visible and usable when a group above it is hidden;
        // SetSpellPanelsVisible controls it through its active state.
        group->ignoreParentGroups = true;
    }
    engine::RectTransform* armoryContainer = spellArmoryContainer.get();
    if (!armorySpellPanel && armoryContainer && panel) {
        engine::GameObject* copy = engine::Instantiate(panel, &armoryContainer->transform(), false);
        copy->SetName(panel->name() + " (Armory)");
        armorySpellPanel = copy;
    }
    FindArmoryHint();
    if (hooks.setSlotInteractionMode) {
        // The combat row and its armory copy get opposite modes; this is repeated because the hook
        // may be set after the first call.
        if (panel) hooks.setSlotInteractionMode(panel, false);
        if (auto* armory = armorySpellPanel.get()) hooks.setSlotInteractionMode(armory, true);
    }
}

void ButtonHighlightManager::FindArmoryHint() {
    if (armorySelectionHintText) return;
    engine::RectTransform* container = spellArmoryContainer.get();
    if (!container) return;
    // A hint already placed under this name is used if it carries a label; otherwise a new one is
    // built at the container's bottom centre.
    if (engine::Transform* found = container->transform().Find(HintName)) {
        armorySelectionHintText = found->gameObject()->GetComponent<engine::Label>();
        if (armorySelectionHintText) return;
    }
    auto* go = engine::GameObject::Create(HintName, &container->transform());
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, 16};
    rect->sizeDelta = {420, 42};
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = 26;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->color = engine::Color::White();
    label->raycastTarget = false;
    go->SetActive(false);
    armorySelectionHintText = label;
}

void ButtonHighlightManager::RefreshArmorySelectionHint() {
    engine::Label* hint = armorySelectionHintText.get();
    if (!hint) return;
    engine::GameObject* armory = armorySpellPanel.get();
    // Without this hook there is no spell choice to guide, so the hint stays hidden.
    const bool spellFlow = static_cast<bool>(hooks.isSelectingSpellForSlot);
    if (!spellFlow || !armory || !armory->activeInHierarchy()) {
        hint->gameObject()->SetActive(false);
        return;
    }
    // Choosing a spell takes precedence over choosing a slot when both hooks answer true.
    if (hooks.isSelectingSpellForSlot()) hint->SetText(chooseSpellHintText);
    else if (hooks.isSelectingSlot && hooks.isSelectingSlot()) hint->SetText(chooseSlotHintText);
    else {
        hint->gameObject()->SetActive(false);
        return;
    }
    hint->gameObject()->SetActive(true);
}

void ButtonHighlightManager::SetSpellPanelsVisible(bool showCombat, bool showArmory) {
    engine::GameObject* panel = spellPanel.get();
    engine::GameObject* root = CombatSpellRoot();
    if (root) root->SetActive(showCombat);
    // The panel has its own active flag: switching on only the root would leave a panel that was
    // turned off hidden.
    if (panel && panel != root) panel->SetActive(showCombat);
    engine::RectTransform* container = upgradeContainer.get();
    if (showCombat && panel && container && panel->transform().parent() == &container->transform()) {
        engine::RectTransform* meter = damageMeter.get();
        if (meter && meter->transform().parent() == &container->transform()) {
            panel->transform().SetSiblingIndex(meter->transform().GetSiblingIndex() + 1);
        } else if (meter) {
            // The meter lives elsewhere on the screen: nothing in this row to follow.
        } else {
            panel->transform().SetSiblingIndex(0);
            if (!missingMeterWarned)
                engine::Log::Warning("DamageMeter nicht zugewiesen – SpellPanel wird ganz vorne eingesetzt.");
            missingMeterWarned = true;
        }
        // Rebuilt at once, so the new order and sizes hold in this frame.
        engine::UiLayout::ForceRebuildLayoutImmediate(container);
    }
    if (auto* armory = armorySpellPanel.get()) {
        armory->SetActive(showArmory);
        if (showArmory && spellArmoryContainer) engine::UiLayout::ForceRebuildLayoutImmediate(spellArmoryContainer.get());
    }
    RefreshArmorySelectionHint();
}

void ButtonHighlightManager::ToggleLockedSlots(bool showLocked) {
    for (auto& view : slotUIs) {
        engine::GameObject* slot = view.slot.get();
        if (!slot) continue;
        engine::GameObject* target = nullptr;
        // The search includes inactive parents, because an earlier call may have switched this
        // very mask off and it must be found to be shown again.
        if (auto* mask = slot->GetComponentInParent<engine::RectMask>(true)) target = mask->gameObject();
        else if (engine::Transform* parent = slot->transform().parent()) target = parent->gameObject();
        if (!target) continue;
        // A slot without an unlock test counts as unlocked. The armory passes showLocked as true
        // and shows every slot; the combat row shows only the unlocked ones.
        const bool unlocked = !view.isUnlocked || view.isUnlocked();
        target->SetActive(showLocked || unlocked);
    }
}

// Switches the spell row's parent off until the end of the frame and on again, then forces a
// layout pass so the row starts with correct sizes.
engine::Routine ButtonHighlightManager::RefreshSpellContainer(float delay) {
    engine::GameObject* parent = originalParent_.get();
    if (!spellPanel || !parent) co_return;
    parent->SetActive(false);
    co_await engine::WaitForEndOfFrame{};
    // Fetched again, as the parent may have been destroyed during the wait.
    if ((parent = originalParent_.get())) {
        parent->SetActive(true);
        engine::Canvas::ForceUpdateCanvases();
        if (auto* rect = engine::RectTransform::Of(parent)) engine::UiLayout::ForceRebuildLayoutImmediate(rect);
    }
    co_await engine::WaitForSeconds(delay);
}
