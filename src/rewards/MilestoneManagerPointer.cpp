// The milestone track's guide pointer: whether it shows, which template, where it goes
// (first rule that resolves wins), the intro's three-card dialogue and the scroll hint
// for an event-portal entry below the summon list's visible part.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/ScrollRectPinchZoom.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/anim/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace {

using Owner = GuidePointerPriorityGate::PointerOwner;

// An axis-aligned box in world coordinates. The tests below rely on left <= right and bottom <=
// top.
struct Bounds {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// Takes the minimum and maximum over all four corners instead of trusting their order, so a
// rotated or mirrored rect still gives an ordered box. The pointer must not be null; callers test
// it with ActiveRect first.
Bounds BoundsOf(const engine::RectTransform* rt) {
    engine::Vector3 c[4];
    rt->GetWorldCorners(c);
    Bounds b{c[0].x, c[0].x, c[0].y, c[0].y};
    for (const engine::Vector3& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// Pulls each side in by the margin, with a negative margin counting as 0. An axis too short for
// both margins collapses to its middle instead of turning inside out: 0 to 10 becomes 3 to 7 with
// margin 3, and 5 to 5 with margin 8.
Bounds Shrunk(Bounds v, float margin) {
    const float m = std::max(0.0f, margin);
    if (v.right - v.left < 2 * m) v.left = v.right = (v.left + v.right) / 2;
    else v.left += m, v.right -= m;
    if (v.top - v.bottom < 2 * m) v.bottom = v.top = (v.bottom + v.top) / 2;
    else v.bottom += m, v.top -= m;
    return v;
}

// The whole target must lie inside the shrunken viewport, so a target taller or wider than that
// area can't pass, however far the list is scrolled.
bool FullyVisible(const engine::RectTransform* target, const engine::RectTransform* viewport, float margin) {
    const Bounds t = BoundsOf(target), v = Shrunk(BoundsOf(viewport), margin);
    return t.left >= v.left && t.right <= v.right && t.bottom >= v.bottom && t.top <= v.top;
}

// Compares the bottom edges alone, so an entry that is merely cut off at the bottom counts too.
// With the viewport's bottom at 0 and a margin of 10, a target bottom of 4 is below and one of 12
// is not.
bool AtOrBelowBottom(const engine::RectTransform* target, const engine::RectTransform* viewport, float margin) {
    return BoundsOf(target).bottom < BoundsOf(viewport).bottom + std::max(0.0f, margin);
}

bool ActiveRect(const engine::RectTransform* rt) { return rt && rt->gameObject()->activeInHierarchy(); }

}  // namespace

// Looks the manager up on first need and keeps it; the const_cast lets const queries fill that
// cache. The result can still be null, which callers have to handle.
ButtonHighlightManager* MilestoneManagerBody::Bar() const {
    if (!buttonHighlightManager) const_cast<MilestoneManagerBody*>(this)->buttonHighlightManager = ButtonHighlightManager::Instance;
    return buttonHighlightManager.get();
}

bool MilestoneManagerBody::IsFirstIntroMilestoneCurrent() const {
    // The empty test has to come before states[0] is read.
    return enableCustomIntro && introMilestoneCount > 0 && !introCompleted && currentLoopNumber == 1 &&
           currentMilestoneIndex == 0 && !states.empty() && !states[0].isClaimed;
}

engine::GameObject* MilestoneManagerBody::ChooseTemplate() const {
    ButtonHighlightManager* bar = Bar();
    // The upgrade prefab is used for the first intro milestone alone. If it is not set, that
    // milestone falls back to the common prefab.
    if (IsFirstIntroMilestoneCurrent() && bar && bar->upgradePointerPrefab) return bar->upgradePointerPrefab.get();
    return guidePointerPrefab.get();
}

// The pointer waits in two stages: until the dialogue has been shown for this milestone and claim
// count, then until the ready time set when the dialogue closes. Completing or claiming the
// milestone ends the wait at once.
bool MilestoneManagerBody::IsIntroSpawnThreeCardsPointerDelayed() const {
    const int three = GetIntroSpawnThreeCardsIndex();
    if (three < 0 || currentMilestoneIndex != three) return false;
    const MilestoneState& s = states[static_cast<size_t>(three)];
    if (s.isClaimed || s.isCompleted) return false;
    // Index and timesClaimed together identify one run of the milestone, so the same milestone
    // with a new claim count waits for its dialogue again.
    if (threeCardsDialogueShownIndex_ != three || threeCardsDialogueShownTimesClaimed_ != s.timesClaimed) return true;
    if (threeCardsDelayIndex_ != three || threeCardsDelayTimesClaimed_ != s.timesClaimed) return false;
    // Unscaled time keeps the delay the same length when the game is slowed or paused.
    return engine::Time::unscaledTimeAsDouble() < threeCardsPointerReadyTime_;
}

// Decides only whether a pointer is wanted; ResolvePlacement finds the spot afterwards and may
// still find none. The vetoes come first, so an open dialogue or an active event hides the pointer
// even when a claim is ready.
bool MilestoneManagerBody::ShouldShowGuidePointer() {
    const MilestoneDefinition* d = Current();
    if (!d || !ChooseTemplate()) return false;
    // With this option on, loop 2 and later show no pointer. In loop 1 it is left to intro
    // milestones and event-portal ones.
    if (guidePointersOnlyFirstLoop &&
        (currentLoopNumber != 1 || (!IsIntroIndex(currentMilestoneIndex) && d->type != MilestoneType::CompleteEventPortal)))
        return false;
    const bool eventRunning = GetHooks().isManualEventActive && GetHooks().isManualEventActive();
    if (suppressCompleteEventPortalPointerDuringActiveEvent && d->type == MilestoneType::CompleteEventPortal && eventRunning)
        return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    const bool claimable = s.isCompleted && !s.isClaimed && IsClaimAllowedByFirstEquipLock(currentMilestoneIndex);
    // Once the three-card milestone can be claimed it gets no pointer at all, not even the
    // claim-ready one.
    if (currentMilestoneIndex == GetIntroSpawnThreeCardsIndex() && claimable) return false;
    if (GetHooks().isDialogueOpen && GetHooks().isDialogueOpen()) return false;
    if (IsIntroSpawnThreeCardsPointerDelayed()) return false;
    // A claim-ready milestone gets its pointer even if its definition has enableGuidePointer off.
    const bool claimReady = showClaimReadyPanelPointerFirstLoop && currentLoopNumber == 1 && claimable;
    if (claimReady || (d->enableGuidePointer && !s.isClaimed)) return true;
    // The placement found here is thrown away; only the yes or no counts. ResolvePlacement asks
    // the same question again as its first rule.
    Placement soul;
    return TryGetSoulCardOnboardingPlacement(soul);
}

// Writes p only on success, so a caller can go on to its next rule with p untouched. A negative
// index is read as 0.
bool MilestoneManagerBody::TogglePlacement(int index, engine::Vector2 offset, PointDirection direction, Placement& p) const {
    ButtonHighlightManager* bar = Bar();
    engine::RectTransform* rt = bar ? bar->GetMainToggleRectTransform(std::max(index, 0)) : nullptr;
    if (!ActiveRect(rt)) return false;
    p = {rt, offset, direction};
    return true;
}

bool MilestoneManagerBody::ResolvePlacement(Placement& p) {
    // The hint state is cleared before any rule runs, because ConfigurePointerTap reads it
    // afterwards. If another rule wins, the pointer must not keep the tap-to-scroll of an earlier
    // pass.
    isCompleteEventPortalOffscreenHintActive = false;
    hintScroll_ = nullptr;
    hintTarget_ = nullptr;
    p = {};
    const MilestoneDefinition* d = Current();
    if (!d) return false;
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    const bool eventRunning = GetHooks().isManualEventActive && GetHooks().isManualEventActive();
    const bool suppressed =
        suppressCompleteEventPortalPointerDuringActiveEvent && d->type == MilestoneType::CompleteEventPortal && eventRunning;
    if (suppressed) return false;
    ButtonHighlightManager* bar = Bar();

    if (TryGetSoulCardOnboardingPlacement(p)) return true;
    // A rule may have filled p and then returned false because its anchor was inactive, so p is
    // emptied before the next one is tried.
    p = {};
    if (TryGetFirstEquipPlacement(p)) return true;
    p = {};
    // First boss: the run's own placement of its FIGHT BOSS hand.
    if (d->type == MilestoneType::KillBoss && !s.isClaimed && !s.isCompleted && GetHooks().firstBossPointerPlacement) {
        // The hook writes to locals, so a refusal or an inactive anchor leaves p empty for the
        // rules below.
        engine::RectTransform* anchor = nullptr;
        engine::Vector2 offset{};
        PointDirection direction = PointDirection::Up;
        if (GetHooks().firstBossPointerPlacement(anchor, offset, direction) && ActiveRect(anchor)) {
            p = {anchor, offset, direction};
            return true;
        }
    }
    // Claim-ready: the panel's claim button (on main screens 0 to 2), from below it so the
    // panel's texts stay readable, or the toggle that shows the panel.
    if (showClaimReadyPanelPointerFirstLoop && currentLoopNumber == 1 && s.isCompleted && !s.isClaimed &&
        IsClaimAllowedByFirstEquipLock(currentMilestoneIndex)) {
        const bool anyOpen = bar && (bar->IsMainPanelOpen(0) || bar->IsMainPanelOpen(1) || bar->IsMainPanelOpen(2));
        const MilestonePanel::Views& shown = panel.Bound();
        engine::RectTransform* claimAt = shown.claimButton ? engine::RectTransform::Of(shown.claimButton->gameObject()) : nullptr;
        // A hidden claim button is replaced by the panel itself, which must be active in its turn.
        if (!ActiveRect(claimAt)) claimAt = shown.panelRoot.get();
        if (anyOpen && ActiveRect(shown.panelRoot.get()) && ActiveRect(claimAt)) {
            // The sign of y is forced down: a configured 40 and a configured -40 both give -40.
            p = {claimAt, {claimReadyPanelPointerOffset.x, -std::fabs(claimReadyPanelPointerOffset.y)},
                 claimReadyPanelPointerDirection};
            return true;
        }
        if (TogglePlacement(claimReadyMainPanelToggleIndex, claimReadyMainPanelTogglePointerOffset,
                            claimReadyMainPanelTogglePointerDirection, p))
            return true;
    }
    // The first intro milestone leads to the upgrade screen.
    if (IsFirstIntroMilestoneCurrent() && bar && bar->upgradePanelIndex >= 0 && !bar->IsMainPanelOpen(bar->upgradePanelIndex)) {
        // The dedicated anchor is tried first, and the panel's main toggle stands in when that
        // anchor is missing or hidden.
        engine::RectTransform* anchor = bar->upgradePointerAnchor.get();
        if (ActiveRect(anchor)) {
            p = {anchor, bar->upgradePointerOffset, bar->upgradePointerDirection};
            return true;
        }
        if (TogglePlacement(bar->upgradePanelIndex, bar->upgradePointerOffset, bar->upgradePointerDirection, p)) return true;
    }
    // Draw and event-portal milestones: open the summon screen first.
    const int t = static_cast<int>(d->type);
    // This is a range test on the enum's values, so it depends on their order. A type inserted
    // between SpawnBow and CompleteEventPortal would be sent to the summon screen as well.
    if (t >= static_cast<int>(MilestoneType::SpawnBow) && t <= static_cast<int>(MilestoneType::CompleteEventPortal) && bar &&
        !bar->IsMainPanelOpen(summonPanelToggleIndex) &&
        TogglePlacement(summonPanelToggleIndex, summonPanelTogglePointerOffset, summonPanelTogglePointerDirection, p))
        return true;
    // Must come before the milestone's own anchor. An entry scrolled out of view is still active
    // in the hierarchy, so the anchor rule would accept it and put the pointer where the player
    // can't see it.
    if (TryGetScrollHintPlacement(p)) return true;
    if (ActiveRect(d->pointerAnchor.get())) {
        p = {d->pointerAnchor.get(), d->pointerOffset, d->pointerDirection};
        return true;
    }
    return false;
}

// Goes through decision, priority gate and placement in that order, and each failure ends in
// HideGuidePointer, so no old pointer is left standing. Calling it often is cheap: an instance
// that still fits is kept, unless forceRecreate is set.
void MilestoneManagerBody::UpdateGuidePointer(bool forceRecreate) {
    if (!ShouldShowGuidePointer()) {
        HideGuidePointer();
        return;
    }
    engine::GameObject* prefab = ChooseTemplate();
    if (!prefab || !GuidePointerPriorityGate::Request(Owner::Milestone) || !GuidePointerPriorityGate::IsOwner(Owner::Milestone)) {
        HideGuidePointer();
        return;
    }
    // Set before the placement is resolved, so that HideGuidePointer gives the gate back if no
    // anchor is found.
    holdsPointerGate_ = true;
    Placement p;
    if (!ResolvePlacement(p) || !p.anchor) {
        HideGuidePointer();
        return;
    }
    engine::GameObject* instance = activeGuidePointerInstance.get();
    // The instance is kept while milestone, parent and prefab are unchanged. Offset and direction
    // are applied at creation only, so a change in those alone needs forceRecreate. The tap is
    // refreshed even so, since the hint state may have changed on the same anchor.
    if (!forceRecreate && instance && activeGuidePointerMilestoneIndex == currentMilestoneIndex &&
        instance->transform().parent() == &p.anchor->transform() && activeGuidePointerPrefab.get() == prefab) {
        ConfigurePointerTap();
        return;
    }
    if (instance) {
        // The click subscription is dropped while the button still exists, before its object is
        // destroyed.
        ClearPointerTap();
        engine::Destroy(instance);
    }
    // The pointer becomes a child of its anchor, so it moves with it; the parent test above relies
    // on this.
    instance = engine::Instantiate(prefab, &p.anchor->transform(), false);
    activeGuidePointerInstance = instance;
    activeGuidePointerPrefab = prefab;
    activeGuidePointerMilestoneIndex = currentMilestoneIndex;
    if (auto* rt = engine::RectTransform::Of(instance)) rt->anchoredPosition = p.offset;
    if (auto* pointer = instance->GetComponent<GuidePointer>()) pointer->SetDirection(p.direction);
    ConfigurePointerTap();
}

// Can be called at any time and repeatedly, as each step copes with nothing being there. It also
// stops a running auto-scroll and forgets the scroll hint, so it is more than a visual switch.
void MilestoneManagerBody::HideGuidePointer() {
    StopCompleteEventPortalAutoScroll();
    ClearPointerTap();
    isCompleteEventPortalOffscreenHintActive = false;
    hintScroll_ = nullptr;
    hintTarget_ = nullptr;
    if (engine::GameObject* instance = activeGuidePointerInstance.get()) engine::Destroy(instance);
    activeGuidePointerInstance = nullptr;
    activeGuidePointerPrefab = nullptr;
    activeGuidePointerMilestoneIndex = -1;
    // Only what this track took is given back.
    if (holdsPointerGate_) GuidePointerPriorityGate::Release(Owner::Milestone);
    holdsPointerGate_ = false;
}

// --- the three-card dialogue -------------------------------------------------------------------------

bool MilestoneManagerBody::TryShowIntroSpawnThreeCardsDialogue(std::function<void()> onContinue) {
    // Returns true while a dialogue is open or has just been opened by this call, and false when
    // nothing is shown. onContinue runs only from the dialogue opened here, so on false, or when
    // another dialogue was already open, the caller must not wait for it.
    const int three = GetIntroSpawnThreeCardsIndex();
    if (three < 0 || currentMilestoneIndex != three) return false;
    const MilestoneState& s = states[static_cast<size_t>(three)];
    if (s.isClaimed || s.isCompleted) return false;
    if (GetHooks().isDialogueOpen && GetHooks().isDialogueOpen()) return true;
    if (threeCardsDialogueShownIndex_ == three && threeCardsDialogueShownTimesClaimed_ == s.timesClaimed) return false;
    if (!GetHooks().showArcherLine) return false;
    // Marked before the hook is called, because its callback checks these same values and could
    // run before the hook returns.
    threeCardsDialogueShownIndex_ = threeCardsDelayIndex_ = three;
    threeCardsDialogueShownTimesClaimed_ = threeCardsDelayTimesClaimed_ = s.timesClaimed;
    // Infinity holds the pointer back for as long as the dialogue stays open. The callback
    // replaces it with a real time: closed at 100.0 with a delay of 1.5, the pointer is due at
    // 101.5.
    threeCardsPointerReadyTime_ = std::numeric_limits<double>::infinity();
    HideGuidePointer();
    // The dialogue can outlive this object, so the callback goes through a Ref and does nothing
    // once it is gone.
    engine::Ref<MilestoneManagerBody> self(this);
    const int times = s.timesClaimed;
    const bool shown = GetHooks().showArcherLine(IntroSpawnThreeCardsLine, [self, three, times, onContinue] {
        MilestoneManagerBody* m = self.get();
        if (!m) return;
        // A callback from an earlier run must not release the delay of a later one. onContinue is
        // called in either case.
        if (m->threeCardsDelayIndex_ == three && m->threeCardsDelayTimesClaimed_ == times)
            m->threeCardsPointerReadyTime_ =
                engine::Time::unscaledTimeAsDouble() + std::max(0.0f, m->introSpawnThreeCardsPointerDelayAfterDialogue);
        if (onContinue) onContinue();
    });
    if (!shown) {
        // The hook refused, so the marks are taken back; otherwise the line would count as shown
        // and a later call would not try again.
        threeCardsDialogueShownIndex_ = threeCardsDialogueShownTimesClaimed_ = -1;
        threeCardsDelayIndex_ = threeCardsDelayTimesClaimed_ = -1;
        threeCardsPointerReadyTime_ = -1;
        return false;
    }
    return true;
}

// --- the event-portal scroll hint --------------------------------------------------------------------------

bool MilestoneManagerBody::TryGetScrollHintPlacement(Placement& p) {
    const MilestoneDefinition* d = Current();
    ButtonHighlightManager* bar = Bar();
    if (!showCompleteEventPortalScrollHint || !d || d->type != MilestoneType::CompleteEventPortal || !bar ||
        !bar->IsMainPanelOpen(summonPanelToggleIndex))
        return false;
    engine::RectTransform* target = d->pointerAnchor.get();
    if (!ActiveRect(target)) return false;
    engine::ScrollView* scroll = completeEventPortalScrollRect.get();
    // The configured scroll view is preferred. Without a usable one, the target's parents are
    // searched.
    if (!scroll || !scroll->viewport()) {
        scroll = nullptr;
        engine::ScrollView* farthestAny = nullptr;
        // The walk goes up to the root and overwrites its find each time, so the outermost
        // vertical scroll view wins. The outermost of any direction is the fallback.
        for (engine::Transform* t = &target->transform(); t; t = t->parent())
            if (auto* s = t->gameObject()->GetComponent<engine::ScrollView>(); s && s->viewport()) {
                farthestAny = s;
                if (s->vertical) scroll = s;
            }
        if (!scroll) scroll = farthestAny;
    }
    if (!scroll) return false;
    engine::RectTransform* viewport = scroll->viewport();
    if (!ActiveRect(viewport)) return false;
    // No hint is given when the entry is already in view, or when it lies above, since the hint
    // and its auto-scroll lead downwards.
    if (FullyVisible(target, viewport, completeEventPortalViewportMargin) ||
        !AtOrBelowBottom(target, viewport, completeEventPortalViewportMargin))
        return false;
    // The offset is counted from the viewport's centre to its lower left corner, then inwards. A
    // 600 by 900 viewport with an inset of (80, 120) gives (80 - 300, 120 - 450) = (-220, -330).
    // Negative insets count as 0.
    const engine::Vector2 size = viewport->rect().size();
    p = {viewport,
         {std::max(completeEventPortalOffscreenInset.x, 0.0f) - size.x / 2,
          std::max(completeEventPortalOffscreenInset.y, 0.0f) - size.y / 2},
         completeEventPortalOffscreenPointerDirection};
    isCompleteEventPortalOffscreenHintActive = true;
    hintScroll_ = scroll;
    hintTarget_ = target;
    return true;
}

// Makes the current pointer tappable when it stands for the scroll hint and turns its button off
// otherwise. It runs after each pointer update, so finding the button is cached per instance.
void MilestoneManagerBody::ConfigurePointerTap() {
    engine::GameObject* instance = activeGuidePointerInstance.get();
    const bool eligible = enableCompleteEventPortalAutoScrollOnHintTap && isCompleteEventPortalOffscreenHintActive &&
                          hintScroll_ && hintScroll_->viewport() && ActiveRect(hintTarget_.get());
    if (instance && (!pointerTapButton_ || pointerTapButton_->gameObject() != instance)) {
        // A pointer found without a button is searched again only once its components change.
        const size_t components = instance->components().size();
        const bool searched = pointerWithoutButton_.get() == instance && pointerWithoutButtonComponents_ == components;
        engine::Button* button = searched ? nullptr : instance->GetComponent<engine::Button>();
        // A button is added only when a tap would do something; a plain pointer without one stays
        // as it is.
        if (!button && eligible) button = instance->AddComponent<engine::Button>();
        pointerTapButton_ = button;
        pointerWithoutButton_ = button ? nullptr : instance;
        pointerWithoutButtonComponents_ = components;
    }
    engine::Button* button = pointerTapButton_.get();
    if (!button) return;
    // Dropped before subscribing again, so repeated updates leave one click handler and a tap
    // starts one scroll.
    pointerTapSub_.Reset();
    if (!eligible) {
        button->SetEnabled(false);
        button->interactable = false;
        return;
    }
    // The button needs a graphic to receive the tap. If the pointer has none on its own object, a
    // fully transparent image serves as the touch area.
    if (!button->targetGraphic()) {
        engine::Graphic* graphic = instance->GetComponent<engine::Graphic>();
        if (!graphic) {
            auto* image = instance->AddComponent<engine::Image>();
            image->color = engine::Color{1, 1, 1, 0};
            graphic = image;
        }
        graphic->raycastTarget = true;
        button->SetTargetGraphic(graphic);
    }
    button->transition = engine::SelectableTransition::None;
    button->SetEnabled(true);
    button->interactable = true;
    pointerTapSub_ = button->onClick.Subscribe([this] { OnCompleteEventPortalOffscreenPointerClicked(); });
}

void MilestoneManagerBody::ClearPointerTap() {
    pointerTapSub_.Reset();
    if (engine::Button* button = pointerTapButton_.get()) {
        button->SetEnabled(false);
        button->interactable = false;
    }
    pointerTapButton_ = nullptr;
}

void MilestoneManagerBody::OnCompleteEventPortalOffscreenPointerClicked() {
    // A second tap during a scroll is ignored. The conditions after it are checked again because
    // list and target may have changed since the tap was set up.
    if (autoScroll_.Running()) return;
    if (!enableCompleteEventPortalAutoScrollOnHintTap || !isCompleteEventPortalOffscreenHintActive || !hintScroll_ ||
        !hintScroll_->viewport() || !ActiveRect(hintTarget_.get()))
        return;
    autoScroll_ = StartRoutine(CompleteEventPortalAutoScroll());
}

void MilestoneManagerBody::StopCompleteEventPortalAutoScroll() {
    StopRoutine(autoScroll_);
    autoScroll_ = {};
    autoScrollCancelSub_.Reset();
}

engine::Routine MilestoneManagerBody::CompleteEventPortalAutoScroll() {
    // Local references are taken because a pointer refresh during the scroll resets hintScroll_
    // and hintTarget_. The loop must keep working on the list it started with.
    engine::Ref<engine::ScrollView> scroll = hintScroll_;
    engine::Ref<engine::RectTransform> target = hintTarget_;
    if (!scroll || !scroll->viewport() || !scroll->content() || !target) {
        autoScroll_ = {};
        co_return;
    }
    // The floor of 0.05 keeps the division by duration valid. The timeout is raised to at least
    // the duration, so 0.4 with a timeout of 0.2 still gets its full 0.4 seconds.
    const float duration = std::max(completeEventPortalAutoScrollDuration, 0.05f);
    const float timeout = std::max(duration, completeEventPortalAutoScrollTimeout);
    const float start = scroll->normalizedPosition().y;
    float elapsed = 0;
    autoScrollCancelled_ = false;
    autoScrollCancelSub_.Reset();
    // A drag, a scroll or a press on the list stops the scroll.
    if (completeEventPortalAutoScrollCancelOnUserInput) {
        auto* observer = scroll->gameObject()->GetComponent<ScrollUserInteractionObserver>();
        if (!observer) observer = scroll->gameObject()->AddComponent<ScrollUserInteractionObserver>();
        // The handler just sets a flag, and the loop ends itself at its next check, so the
        // clean-up below runs in that case too.
        autoScrollCancelSub_ = observer->UserInteracted.Subscribe([this] { autoScrollCancelled_ = true; });
    }
    // Each condition is tested again every frame, because list, content or target can be hidden or
    // destroyed between frames. Reaching the final margin ends the scroll early, before the bottom
    // of the list.
    while (elapsed < timeout && scroll && scroll->viewport() && scroll->content() && target &&
           target->gameObject()->activeInHierarchy() && scroll->gameObject()->activeInHierarchy() && !autoScrollCancelled_ &&
           !FullyVisible(target.get(), scroll->viewport(), completeEventPortalAutoScrollFinalVisibilityMargin)) {
        elapsed += engine::Time::unscaledDeltaTime();
        const float progress = std::clamp(elapsed / duration, 0.0f, 1.0f);
        const float e = std::clamp(engine::Evaluate(engine::Ease::OutCubic, progress), 0.0f, 1.0f);
        // Moves from the start position to 0, the bottom. From 0.8, at half the duration, OutCubic
        // gives 0.875 and the position is 0.8 * 0.125 = 0.1.
        scroll->SetVerticalNormalizedPosition(start * (1 - e));
        // After the full duration the position must really have arrived. If it has not, 0 is
        // written again each frame until the timeout.
        if (progress >= 1 && scroll->normalizedPosition().y <= 0.001f) break;
        co_await engine::NextFrame{};
    }
    autoScrollCancelSub_.Reset();
    // The handle is cleared before the refresh, because UpdateGuidePointer may call
    // HideGuidePointer, which stops whatever routine autoScroll_ names, and that would be this
    // one.
    autoScroll_ = {};
    UpdateGuidePointer(false);
}
