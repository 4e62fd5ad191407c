/*
 * Opens, flies and shuts the artifact offer panel and keeps its count, Use button and flask hint
 * in step with the armory. Flask presses, draw events and slot changes set or clear flags, and
 * Update reads them each frame to decide when a postponed opening may happen. SetOpenState puts
 * the panel at rest at once, open or shut; Fly animates the same position, scale and alpha and
 * finishes with a Refresh. isOpen turns true when an opening flight starts and false when a
 * closing one starts, so code that cares about a panel in motion has to test isAnimating as well.
 */
#include "flask/ArtifactOfferPanelController.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/save/SaveSlotManager.h"
#include "cards/SoulArmoryManager.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskManager.h"

namespace {
bool InEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }
}  // namespace

// ---- conditions ----

bool ArtifactOfferPanelController::IsOfflinePanelBlocking() {
    // The hook is empty until it is filled in, and calling an empty std::function throws, so an
    // unset hook counts as not blocking.
    return offlinePanelOpen && offlinePanelOpen();
}

// Without a flask manager the answer is false, which keeps the panel shut wherever empty charges
// are required.
bool ArtifactOfferPanelController::NoDrawChargesLeft() {
    const FlaskManager* flask = FlaskManager::Instance;
    return flask && flask->AreDrawChargesDepleted();
}

// The flag lifts the charge condition alone; the slot and the offline panel are tested in either
// case.
bool ArtifactOfferPanelController::CanOpenNow(bool ignoreChargeStateGate) const {
    if (!InEternalSlot()) return false;
    if (!ignoreChargeStateGate && requireEmptyDrawChargesToShow && !NoDrawChargesLeft()) return false;
    return !IsOfflinePanelBlocking();
}

// The flag set by the draw events and the flask's own state are both asked, and either one is
// enough to count as a draw.
bool ArtifactOfferPanelController::IsDrawInProgress() const {
    const FlaskManager* flask = FlaskManager::Instance;
    if (!flask) return manualCardSpawnActive;
    return manualCardSpawnActive || flask->IsBusy() || flask->IsManualCardSpawnInProgress() ||
           flask->IsDrawScreenShown();
}

std::string ArtifactOfferPanelController::FormatCount(const std::string& pattern, int count) {
    // An empty pattern also counts as blank, since all_of is true for an empty range. The unsigned
    // char matters: isspace is undefined for negative values, which plain char can hold for
    // non-ASCII text.
    const bool blank = std::all_of(pattern.begin(), pattern.end(), [](unsigned char c) { return std::isspace(c); });
    try {
        // The count is passed twice so that both "{0}/{0}" and "{0}/{1}" work: a count of 3 gives
        // "3/3" with either. The pattern is known at run time only, so a bad one such as "{2}"
        // throws here and falls back to the plain form below.
        return fmt::format(fmt::runtime(blank ? "{0}/{1}" : pattern), count, count);
    } catch (const fmt::format_error&) {
        return fmt::format("{0}/{1}", count, count);
    }
}

// ---- life ----

void ArtifactOfferPanelController::Awake() {
    panel_ = engine::RectTransform::Of(gameObject());
    if (!panelBoundsRect) panelBoundsRect = panel_;
    if (!panelCanvasGroup) {
        panelCanvasGroup = gameObject()->GetComponent<engine::PanelGroup>();
        if (!panelCanvasGroup) panelCanvasGroup = gameObject()->AddComponent<engine::PanelGroup>();
    }
    // The resting position and scale are taken before any flight moves the panel. Later flights
    // start from or return to them, so reading them again in mid-flight would shift the panel for
    // good.
    if (engine::RectTransform* p = panel_.get()) restPosition_ = p->anchoredPosition;
    restScale_ = transform().localScale();
    bool open = InEternalSlot() && startOpen && ChargeConditionHolds();
    // An offer that should start open but finds the offline panel up is postponed; Update opens it
    // once that panel has gone.
    if (open && IsOfflinePanelBlocking()) {
        open = false;
        pendingOpenAfterOfflineRewardsClose = true;
    }
    // Forced because isOpen starts out false: without it a shut start would return early and leave
    // the group's alpha and raycasts untouched.
    SetOpenState(open, true);
}

void ArtifactOfferPanelController::OnEnable() {
    usePress_.Reset();
    closePress_.Reset();
    if (engine::Button* use = useArtifactButton.get()) usePress_ = use->onClick.Subscribe([this] { OnUseArtifactPressed(); });
    if (engine::Button* close = closePanelButton.get())
        closePress_ = close->onClick.Subscribe([this] { OnClosePanelPressed(); });
    if (openOnSoulFlaskPress) TryBindFlaskButton();
    // Whatever was waiting belonged to the slot being left, so the draw flags and postponed
    // openings are dropped before Refresh reads the new slot.
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) {
        manualCardSpawnActive = manualSpawnResolveSignalReceived = false;
        pendingOpenAfterManualSpawnResolve = pendingOpenDelayStarted = false;
        pendingOpenAfterOfflineRewardsClose = wasOfflineRewardsBlocking = false;
        Refresh();
    });
    // A new draw takes back an earlier resolve signal, so a waiting opening holds until this draw
    // has ended too.
    drawStartSub_ = FlaskManager::ManualCardSpawnStarted().Subscribe([this] {
        manualCardSpawnActive = true;
        manualSpawnResolveSignalReceived = false;
    });
    drawResolveSub_ = FlaskManager::ManualCardSpawnResolved().Subscribe([this] {
        manualCardSpawnActive = false;
        manualSpawnResolveSignalReceived = true;
    });
    Refresh();
}

// Besides the subscriptions, the waiting flags are cleared, so a press made before the disable
// can't open the panel after the next enable.
void ArtifactOfferPanelController::OnDisable() {
    slotSub_.Reset();
    drawStartSub_.Reset();
    drawResolveSub_.Reset();
    usePress_.Reset();
    closePress_.Reset();
    UnbindFlaskButton();
    StopAnimation();
    manualCardSpawnActive = manualSpawnResolveSignalReceived = false;
    pendingOpenAfterManualSpawnResolve = pendingOpenDelayStarted = false;
    pendingOpenAfterOfflineRewardsClose = wasOfflineRewardsBlocking = false;
}

engine::Button* ArtifactOfferPanelController::ResolveFlaskButton() const {
    if (engine::Button* own = soulFlaskButton.get()) return own;
    const FlaskManager* flask = FlaskManager::Instance;
    return flask ? flask->SliderButton() : nullptr;
}

// Runs from Update as long as no button is bound, because the flask may offer its button later
// than this panel wakes. A button already bound is left alone, so one press isn't handled twice.
void ArtifactOfferPanelController::TryBindFlaskButton() {
    engine::Button* button = ResolveFlaskButton();
    if (!button || button == boundFlaskButton_.get()) return;
    UnbindFlaskButton();
    boundFlaskButton_ = button;
    flaskPress_ = button->onClick.Subscribe([this] { OnSoulFlaskPressed(); });
}

void ArtifactOfferPanelController::UnbindFlaskButton() {
    flaskPress_.Reset();
    boundFlaskButton_ = nullptr;
}

// ---- state ----

void ArtifactOfferPanelController::SetOpenState(bool open, bool force) {
    // Unforced calls do nothing when the state already matches. Callers that cut a flight short
    // pass force, because isOpen may already hold the wanted value while the panel is still
    // halfway to the flask.
    if (!force && open == isOpen) return;
    isOpen = open;
    StopAnimation();
    if (engine::RectTransform* p = panel_.get()) p->anchoredPosition = restPosition_;
    transform().SetLocalScale(restScale_);
    if (engine::PanelGroup* group = panelCanvasGroup.get()) {
        // A shut panel is made invisible and deaf to input but its object stays active, so Update
        // goes on running and can open it again.
        group->alpha = open ? 1.0f : 0.0f;
        group->interactable = open;
        group->blocksRaycasts = open;
    }
}

void ArtifactOfferPanelController::StopAnimation() {
    anim_.Kill();
    isAnimating = false;
}

void ArtifactOfferPanelController::SetHintShown(bool shown) {
    // The compare matters because Update calls this every frame outside the eternal slot;
    // SetActive then runs on a real change alone.
    if (engine::GameObject* hint = openHintObject.get())
        if (hint->activeSelf() != shown) hint->SetActive(shown);
}

void ArtifactOfferPanelController::Refresh() {
    engine::Button* use = useArtifactButton.get();
    if (!InEternalSlot()) {
        StopAnimation();
        SetOpenState(false, true);
        if (use) use->interactable = false;
        SetHintShown(false);
        return;
    }
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    const int count = armory ? armory->GetArtifactCardCountInInventory() : 0;
    // The text is formatted again only when the count or the template differs from what was last
    // shown. shownCount_ starts at -1, so a first count of 0 is written as well.
    if (engine::Label* label = artifactChargesLeftText.get())
        if (count != shownCount_ || artifactChargesTemplate != shownTemplate_) {
            shownCount_ = count;
            shownTemplate_ = artifactChargesTemplate;
            label->SetText(FormatCount(artifactChargesTemplate, count));
        }
    const bool usable = armory && armory->CanUseAnyArtifactCardFromInventory() && count > 0;
    if (use) use->interactable = usable;
    // The hint asks for the charge condition even though the inventory can open the panel without
    // it, and it stays hidden when no card could be used.
    SetHintShown(!isOpen && CanOpenNow(false) && usable);
}

// ---- opening and closing ----

bool ArtifactOfferPanelController::TryGetFlaskPosition(engine::Vector2& out) const {
    engine::Button* button = boundFlaskButton_ ? boundFlaskButton_.get() : ResolveFlaskButton();
    const engine::RectTransform* p = panel_.get();
    const engine::RectTransform* parent = p ? p->parentRect() : nullptr;
    const engine::RectTransform* flaskRect = button ? engine::RectTransform::Of(button->gameObject()) : nullptr;
    if (!parent || !flaskRect) return false;
    engine::Vector2 local;
    if (!parent->ScreenPointToLocalPoint(flaskRect->ScreenCenter(), local)) return false;
    // A local point of the parent is measured from its pivot; the anchored position from
    // the panel's anchor.
    const engine::Rect box = parent->rect();
    // Example: a 1000 by 600 parent with a central pivot has box.x -500 and box.y -300. A panel
    // anchored at the middle of the bottom edge, (0.5, 0), then has its anchor point at (0, -300),
    // and a flask at local (0, -200) comes out as (0, 100).
    const engine::Vector2 anchor = (p->anchorMin + p->anchorMax) * 0.5f;
    out = local - engine::Vector2{box.x + anchor.x * box.width, box.y + anchor.y * box.height};
    return true;
}

// Moves, scales and fades together in one sequence. The caller has set isOpen and isAnimating
// beforehand; the completion clears isAnimating and settles the final state.
void ArtifactOfferPanelController::Fly(engine::Vector2 to, engine::Vector3 scale, float alpha, float duration,
                                       engine::Ease ease, bool opening) {
    engine::RectTransform* p = panel_.get();
    engine::PanelGroup* group = panelCanvasGroup.get();
    if (!p || !group) return;
    anim_ = engine::Sequence::Create();
    anim_.Append(engine::Tweens::AnchorPos(*p, to, duration).SetEase(ease))
        .Join(engine::Tweens::Scale(transform(), scale, duration).SetEase(ease))
        .Join(engine::Tweens::Fade(*group, alpha, duration).SetEase(ease))
        .SetUpdate(true)
        .SetTarget(this)
        .OnComplete([this, opening] {
            anim_ = {};  // finished: nothing left to stop
            isAnimating = false;
            if (opening) {
                // Buttons come alive on landing, so a press can't hit them while they still move.
                if (engine::PanelGroup* g = panelCanvasGroup.get()) g->interactable = g->blocksRaycasts = true;
            } else {
                // Forced because isOpen went false at take-off; an unforced call would return at
                // once and leave the panel small and beside the flask instead of shut at its
                // resting place.
                SetOpenState(false, true);
            }
            Refresh();
        });
}

void ArtifactOfferPanelController::ShowPanelFromFlask(bool ignoreChargeStateGate) {
    if (!CanOpenNow(ignoreChargeStateGate)) {
        StopAnimation();
        SetOpenState(false, true);
        return;
    }
    if (isOpen && !isAnimating) {
        Refresh();
        return;
    }
    engine::Vector2 flask;
    if (animateFromFlask && TryGetFlaskPosition(flask)) {
        // StopAnimation clears isAnimating, so it has to run before the flag is set for the new
        // flight.
        StopAnimation();
        isOpen = true;
        isAnimating = true;
        Refresh();
        engine::PanelGroup* group = panelCanvasGroup.get();
        if (group) {
            group->alpha = 0;
            group->interactable = false;
            // The group already catches presses during the flight, while interactable stays off
            // until the landing.
            group->blocksRaycasts = true;
        }
        if (engine::RectTransform* p = panel_.get()) p->anchoredPosition = flask + flaskStartOffset;
        // The scale has a floor: a tuned 0 becomes 0.05 of the resting scale. The duration below
        // is likewise kept at 0.01 s or more.
        transform().SetLocalScale(restScale_ * std::max(openStartScale, 0.05f));
        Fly(restPosition_, restScale_, 1, std::max(openDuration, 0.01f), openEase, true);
        return;
    }
    // With flights switched off or no flask position to be found, the panel opens in place.
    if (CanOpenNow(ignoreChargeStateGate)) SetOpenState(true, false);
    else SetOpenState(false, true);
    Refresh();
}

void ArtifactOfferPanelController::OpenFromFlaskTimerStart() {
    if (CanOpenNow(false)) ShowPanelFromFlask(false);
    else ForceCloseImmediate();
}

void ArtifactOfferPanelController::ForceCloseImmediate() {
    StopAnimation();
    SetOpenState(false, true);
}

void ArtifactOfferPanelController::OnClosePanelPressed() {
    // A close press during a draw is dropped, not queued.
    if (IsDrawInProgress()) {
        Refresh();
        return;
    }
    engine::Vector2 flask;
    if ((isOpen || isAnimating) && InEternalSlot() && animateCloseToFlask && TryGetFlaskPosition(flask)) {
        StopAnimation();
        isOpen = false;
        isAnimating = true;
        if (engine::PanelGroup* group = panelCanvasGroup.get()) group->interactable = group->blocksRaycasts = false;
        Fly(flask + flaskStartOffset, restScale_ * std::max(openStartScale, 0.05f), 0, std::max(closeDuration, 0.01f),
            closeEase, false);
        return;
    }
    StopAnimation();
    // The force flag makes the call take effect either way: an open panel changes state, and one
    // cut off in its closing flight, with isOpen already false, is reset by force.
    SetOpenState(false, !isOpen);
    Refresh();
}

void ArtifactOfferPanelController::TogglePanel() {
    if (isOpen || isAnimating) {
        if (IsDrawInProgress()) {
            Refresh();
        } else if (CanOpenNow(false)) {
            // An open panel that would still be allowed to open flies back to the flask; one whose
            // conditions have lapsed, say because a charge came back, shuts at once.
            OnClosePanelPressed();
        } else {
            ForceCloseImmediate();
            Refresh();
        }
        return;
    }
    if (CanOpenNow(false)) {
        ShowPanelFromFlask(false);
    } else {
        ForceCloseImmediate();
        Refresh();
    }
}

void ArtifactOfferPanelController::OnSoulFlaskPressed() {
    const FlaskManager* flask = FlaskManager::Instance;
    // A press that starts a draw opens the offer only once that draw has settled.
    if (IsDrawInProgress() || (flask && flask->HasAvailableDrawCharge())) {
        pendingOpenAfterManualSpawnResolve = true;
        // Clears a signal left from an earlier draw, which would otherwise open the panel before
        // the current one has resolved.
        manualSpawnResolveSignalReceived = false;
        pendingOpenDelayStarted = false;
        return;
    }
    if (CanOpenNow(false)) ShowPanelFromFlask(false);
}

void ArtifactOfferPanelController::OnUseArtifactPressed() {
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!InEternalSlot() || !armory) return;
    armory->TryUseAnyArtifactCardFromInventory();
    Refresh();
}

// ---- every frame ----

void ArtifactOfferPanelController::Update() {
    if (!InEternalSlot()) {
        if (isOpen || isAnimating) ForceCloseImmediate();
        SetHintShown(false);
        return;
    }
    if (openOnSoulFlaskPress && !boundFlaskButton_) TryBindFlaskButton();

    // Returns early for as long as the offline panel shows, so a waiting opening and its delay are
    // held back too.
    if (IsOfflinePanelBlocking()) {
        wasOfflineRewardsBlocking = true;
        if (isOpen || isAnimating) ForceCloseImmediate();
        SetHintShown(false);
        if (startOpen && ChargeConditionHolds()) pendingOpenAfterOfflineRewardsClose = true;
        return;
    }
    if (wasOfflineRewardsBlocking) {
        wasOfflineRewardsBlocking = false;
        Refresh();
    }
    if (pendingOpenAfterOfflineRewardsClose) {
        // Cleared before the attempt, so a refused opening isn't tried again every frame.
        pendingOpenAfterOfflineRewardsClose = false;
        if (CanOpenNow(false)) {
            ShowPanelFromFlask(false);
            return;
        }
        Refresh();
    }

    if (pendingOpenAfterManualSpawnResolve) {
        const double now = engine::Time::unscaledTimeAsDouble();
        // The wait has three stages: the draw resolves and the flask is idle, the delay runs, the
        // panel opens. With the default delay of 0.42, a draw settled at 10.00 s opens the panel
        // on the first frame at or after 10.42. A new draw in between starts the delay afresh.
        if (!manualSpawnResolveSignalReceived || IsDrawInProgress()) {
            pendingOpenDelayStarted = false;
        } else if (!pendingOpenDelayStarted) {
            pendingOpenDelayStarted = true;
            pendingOpenDelayUntilUnscaledTime = now + std::max(openDelayAfterDrawResolve, 0.0f);
        } else if (now >= pendingOpenDelayUntilUnscaledTime) {
            pendingOpenAfterManualSpawnResolve = pendingOpenDelayStarted = false;
            manualSpawnResolveSignalReceived = false;
            if (CanOpenNow(false)) ShowPanelFromFlask(false);
            else Refresh();
        }
    }
    HandleOutsidePress();
}

void ArtifactOfferPanelController::HandleOutsidePress() {
    if (!closeWhenClickingOutside || !isOpen || isAnimating || IsDrawInProgress()) return;
    engine::Vector2 at;
    bool pressed = false;
    for (const engine::Touch& t : engine::Input::touches())
        if (t.phase == engine::TouchPhase::Began) {
            at = t.position;
            pressed = true;
            break;
        }
    // The mouse is asked only when no touch began this frame.
    if (!pressed && engine::Input::GetMouseButtonDown(0)) {
        at = engine::Input::mousePosition();
        pressed = true;
    }
    if (!pressed) return;
    const engine::RectTransform* bounds = panelBoundsRect.get();
    if (bounds) {
        // Two tests, since a child of the panel may reach beyond its rectangle, and the rectangle
        // may have spots where no child takes the ray.
        const engine::PointerHit hit = engine::EventSystem::RaycastUI(at);
        if (hit.gameObject && hit.gameObject->transform().IsChildOf(&bounds->transform())) return;
        if (bounds->ContainsScreenPoint(at)) return;
    }
    // The flask button counts as inside: its own press handler opens the panel, so closing here
    // would work against it.
    if (engine::Button* flask = boundFlaskButton_ ? boundFlaskButton_.get() : ResolveFlaskButton())
        if (const auto* r = engine::RectTransform::Of(flask->gameObject()); r && r->ContainsScreenPoint(at)) return;
    // The panel is open and at rest here with no draw running, so this takes the closing branch of
    // TogglePanel.
    TogglePanel();
}
