// The milestone track's guide pointer: whether it shows, which template, where it goes
// (first rule that resolves wins), the intro's three-card dialogue and the scroll hint
// for an event-portal entry below the summon list's visible part.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/ScrollRectPinchZoom.h"
#include "rewards/MilestoneDefinition.h"
#include "rewards/MilestoneGuidePointer.h"
#include "rewards/MilestoneManager.h"
#include "rewards/MilestoneTuning.h"
#include "engine/anim/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace {

using Owner = GuidePointerPriorityGate::PointerOwner;
using Placement = MilestoneGuidePointer::Placement;

// The hooks are optional std::function slots, so callers here test one for empty before calling
// it. An empty question counts as "no": without isManualEventActive, no event is running.
const MilestoneHooks& Hooks() { return MilestoneManager::GetHooks(); }

struct Bounds {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// Takes the minimum and maximum over all four world corners instead of trusting their order, so a
// rotated or mirrored rect still gets an upright box. Starting from corner 0 rather than from
// zeros keeps the world origin out of the box.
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

// Pulls each side in by the margin, a negative margin counting as 0. An axis too short for two
// margins collapses to its middle, so the sides never cross: 0 to 10 with margin 2 gives 2 to 8,
// but with margin 6 both sides become 5.
Bounds Shrunk(Bounds v, float margin) {
    const float m = std::max(0.0f, margin);
    if (v.right - v.left < 2 * m) v.left = v.right = (v.left + v.right) / 2;
    else v.left += m, v.right -= m;
    if (v.top - v.bottom < 2 * m) v.bottom = v.top = (v.bottom + v.top) / 2;
    else v.bottom += m, v.top -= m;
    return v;
}

// The margin shrinks the viewport, not the target, and touching edges count as visible. A target
// larger than the shrunk viewport on either axis can never pass, so AutoScroll needs its other
// exits as well.
bool FullyVisible(const engine::RectTransform* target, const engine::RectTransform* viewport, float margin) {
    const Bounds t = BoundsOf(target), v = Shrunk(BoundsOf(viewport), margin);
    return t.left >= v.left && t.right <= v.right && t.bottom >= v.bottom && t.top <= v.top;
}

// Looks only at the lower edges, so a target that is merely cut off at the bottom counts too. With
// the viewport's bottom at 100 and a margin of 10, a target bottom of 105 counts and 110 does not.
bool AtOrBelowBottom(const engine::RectTransform* target, const engine::RectTransform* viewport, float margin) {
    return BoundsOf(target).bottom < BoundsOf(viewport).bottom + std::max(0.0f, margin);
}

bool ActiveRect(const engine::RectTransform* rt) { return rt && rt->gameObject()->activeInHierarchy(); }

}  // namespace

void MilestoneGuidePointer::Bind(ButtonHighlightManager* bar, engine::GameObject* guideTemplate) {
    bar_ = bar;
    guidePointerPrefab_ = guideTemplate;
}

// Falls back to the global instance and caches it, which is why bar_ is mutable. While neither
// exists each call looks again and returns null, so callers have to test the result.
ButtonHighlightManager* MilestoneGuidePointer::Bar() const {
    if (!bar_) bar_ = ButtonHighlightManager::Instance;
    return bar_.get();
}

// May return null, in which case ShouldShow keeps the hand away. Update compares the result with
// the template of the standing hand, so a change of choice rebuilds it.
engine::GameObject* MilestoneGuidePointer::ChooseTemplate(const Host& host) const {
    ButtonHighlightManager* bar = Bar();
    if (host.PointerGoalIsFirstIntro() && bar && bar->upgradePointerPrefab) return bar->upgradePointerPrefab.get();
    return guidePointerPrefab_.get();
}

// True for the whole stretch from the three-card goal becoming current, through its dialogue, to
// the end of the wait after it. Goal index and timesClaimed together identify one cycle, so a
// repeat of the goal after a claim waits for its own dialogue again.
bool MilestoneGuidePointer::IsIntroSpawnThreeCardsPointerDelayed(const Host& host) const {
    const int three = host.PointerThreeCardsIndex();
    if (three < 0 || host.PointerGoalIndex() != three) return false;
    const MilestoneState& s = host.PointerGoalState();
    if (s.isClaimed || s.isCompleted) return false;
    if (threeCardsDialogueShownIndex_ != three || threeCardsDialogueShownTimesClaimed_ != s.timesClaimed) return true;
    // The dialogue was shown but its wait has been forgotten or belongs to another cycle: nothing
    // holds the hand back.
    if (threeCardsDelayIndex_ != three || threeCardsDelayTimesClaimed_ != s.timesClaimed) return false;
    return engine::Time::unscaledTimeAsDouble() < threeCardsPointerReadyTime_;
}

// Clears only the wait and keeps the record that the dialogue was shown. Clearing that record as
// well would let the same cycle show the line twice.
void MilestoneGuidePointer::ForgetThreeCardsDelay() {
    threeCardsDelayIndex_ = threeCardsDelayTimesClaimed_ = -1;
    threeCardsPointerReadyTime_ = -1;
}

// Decides without touching the gate or the standing hand; Update acts on the answer. A true result
// does not promise a place, since ResolvePlacement may still find no active anchor.
bool MilestoneGuidePointer::ShouldShow(Host& host) {
    const MilestoneTuning& t = host.PointerTuning();
    const MilestoneDefinition* d = host.PointerGoal();
    if (!d || !ChooseTemplate(host)) return false;
    // With this setting on, loops after the first show no hand at all, and loop 1 shows one only
    // for intro goals and event-portal goals.
    if (t.guidePointersOnlyFirstLoop &&
        (host.PointerLoopNumber() != 1 || (!host.PointerGoalIsIntro() && d->type != MilestoneType::CompleteEventPortal)))
        return false;
    const bool eventRunning = Hooks().isManualEventActive && Hooks().isManualEventActive();
    if (t.suppressCompleteEventPortalPointerDuringActiveEvent && d->type == MilestoneType::CompleteEventPortal && eventRunning)
        return false;
    const MilestoneState& s = host.PointerGoalState();
    const bool claimable = s.isCompleted && !s.isClaimed && host.PointerGoalClaimAllowed();
    // Once its reward can be claimed, the three-card goal gets no hand, not even the claim-ready
    // one allowed further down.
    if (host.PointerGoalIndex() == host.PointerThreeCardsIndex() && claimable) return false;
    if (Hooks().isDialogueOpen && Hooks().isDialogueOpen()) return false;
    if (IsIntroSpawnThreeCardsPointerDelayed(host)) return false;
    // Claim-ready ignores the goal's enableGuidePointer, so a goal with its own hand switched off
    // can still lead to the claim button in loop 1.
    const bool claimReady = t.showClaimReadyPanelPointerFirstLoop && host.PointerLoopNumber() == 1 && claimable;
    if (claimReady || (d->enableGuidePointer && !s.isClaimed)) return true;
    // Only the yes or no matters here and the placement is dropped. ResolvePlacement asks the host
    // again, so one Update can put this question twice.
    Placement soul;
    return host.TryGetSoulCardOnboardingPlacement(soul);
}

// A negative index is taken as toggle 0. On failure p is left as it was, so the caller can go on
// to its next rule.
bool MilestoneGuidePointer::TogglePlacement(int index, engine::Vector2 offset, PointDirection direction, Placement& p) const {
    ButtonHighlightManager* bar = Bar();
    engine::RectTransform* rt = bar ? bar->GetMainToggleRectTransform(std::max(index, 0)) : nullptr;
    if (!ActiveRect(rt)) return false;
    p = {rt, offset, direction};
    return true;
}

// Walks the rules from the most to the least specific and stops at the first whose anchor is
// active. The scroll-hint fields are cleared first and set again only by
// TryGetScrollHintPlacement, so ConfigureTap, which runs afterwards, sees whether this very
// placement is a hint.
bool MilestoneGuidePointer::ResolvePlacement(Host& host, Placement& p) {
    scrollHintActive_ = false;
    hintScroll_ = nullptr;
    hintTarget_ = nullptr;
    p = {};
    const MilestoneTuning& t = host.PointerTuning();
    const MilestoneDefinition* d = host.PointerGoal();
    if (!d) return false;
    const MilestoneState& s = host.PointerGoalState();
    const bool eventRunning = Hooks().isManualEventActive && Hooks().isManualEventActive();
    const bool suppressed =
        t.suppressCompleteEventPortalPointerDuringActiveEvent && d->type == MilestoneType::CompleteEventPortal && eventRunning;
    if (suppressed) return false;
    ButtonHighlightManager* bar = Bar();

    if (host.TryGetSoulCardOnboardingPlacement(p)) return true;
    // A host that answered no may still have written into p, so it is emptied before the next
    // rule.
    p = {};
    if (host.TryGetFirstEquipPlacement(p)) return true;
    p = {};
    // First boss: the run's own placement of its FIGHT BOSS hand.
    if (d->type == MilestoneType::KillBoss && !s.isClaimed && !s.isCompleted && Hooks().firstBossPointerPlacement) {
        engine::RectTransform* anchor = nullptr;
        engine::Vector2 offset{};
        PointDirection direction = PointDirection::Up;
        // A yes from the hook is not enough: a missing or inactive anchor falls through to the
        // rules below.
        if (Hooks().firstBossPointerPlacement(anchor, offset, direction) && ActiveRect(anchor)) {
            p = {anchor, offset, direction};
            return true;
        }
    }
    // Claim-ready: the panel's claim button (on main screens 0 to 2), from below it so the
    // panel's texts stay readable, or the toggle that shows the panel.
    if (t.showClaimReadyPanelPointerFirstLoop && host.PointerLoopNumber() == 1 && s.isCompleted && !s.isClaimed &&
        host.PointerGoalClaimAllowed()) {
        const bool anyOpen = bar && (bar->IsMainPanelOpen(0) || bar->IsMainPanelOpen(1) || bar->IsMainPanelOpen(2));
        const MilestonePanel::Views& shown = host.PointerPanel();
        engine::RectTransform* claimAt = shown.claimButton ? engine::RectTransform::Of(shown.claimButton->gameObject()) : nullptr;
        // Without an active claim button the hand goes to the panel's root instead.
        if (!ActiveRect(claimAt)) claimAt = shown.panelRoot.get();
        if (anyOpen && ActiveRect(shown.panelRoot.get()) && ActiveRect(claimAt)) {
            // The negated absolute value keeps the hand level with or below its anchor whatever
            // sign the tuning has: 30 and -30 both give -30.
            p = {claimAt, {t.claimReadyPanelPointerOffset.x, -std::fabs(t.claimReadyPanelPointerOffset.y)},
                 t.claimReadyPanelPointerDirection};
            return true;
        }
        // Reached when no main screen from 0 to 2 is open or the panel is not showing. If the
        // toggle is inactive too, the goal's ordinary rules still get their turn.
        if (TogglePlacement(t.claimReadyMainPanelToggleIndex, t.claimReadyMainPanelTogglePointerOffset,
                            t.claimReadyMainPanelTogglePointerDirection, p))
            return true;
    }
    // The first intro milestone leads to the upgrade screen.
    if (host.PointerGoalIsFirstIntro() && bar && bar->upgradePanelIndex >= 0 && !bar->IsMainPanelOpen(bar->upgradePanelIndex)) {
        // The bar's own anchor comes before the plain toggle. Once the upgrade screen is open this
        // whole rule is skipped and the goal's own anchor can win.
        engine::RectTransform* anchor = bar->upgradePointerAnchor.get();
        if (ActiveRect(anchor)) {
            p = {anchor, bar->upgradePointerOffset, bar->upgradePointerDirection};
            return true;
        }
        if (TogglePlacement(bar->upgradePanelIndex, bar->upgradePointerOffset, bar->upgradePointerDirection, p)) return true;
    }
    // Draw and event-portal milestones: open the summon screen first.
    const int type = static_cast<int>(d->type);
    // The range test leans on the enum's order: SpawnBow (3) to CompleteEventPortal (7) takes in
    // the bow, armor, spell, pet and event-portal goals. Moving or inserting a MilestoneType
    // changes who is sent to the summon screen.
    if (type >= static_cast<int>(MilestoneType::SpawnBow) && type <= static_cast<int>(MilestoneType::CompleteEventPortal) && bar &&
        !bar->IsMainPanelOpen(t.summonPanelToggleIndex) &&
        TogglePlacement(t.summonPanelToggleIndex, t.summonPanelTogglePointerOffset, t.summonPanelTogglePointerDirection, p))
        return true;
    // Has to come before the goal's own anchor: an entry scrolled out of view is still active, so
    // the next rule would accept it and put the hand out of sight.
    if (TryGetScrollHintPlacement(host, p)) return true;
    if (ActiveRect(d->pointerAnchor.get())) {
        p = {d->pointerAnchor.get(), d->pointerOffset, d->pointerDirection};
        return true;
    }
    return false;
}

// Runs in a fixed order: ShouldShow, then the priority gate, then ResolvePlacement, then reuse or
// rebuild of the hand, and last ConfigureTap. Every failure ends in Hide, which also returns the
// gate, so no hand is left standing without a valid place.
void MilestoneGuidePointer::Update(Host& host, bool forceRecreate) {
    if (!ShouldShow(host)) {
        Hide(host);
        return;
    }
    engine::GameObject* prefab = ChooseTemplate(host);
    if (!prefab || !GuidePointerPriorityGate::Request(Owner::Milestone) || !GuidePointerPriorityGate::IsOwner(Owner::Milestone)) {
        Hide(host);
        return;
    }
    // Set before the placement is resolved, so that the Hide on a failed placement releases the
    // gate just taken.
    holdsGate_ = true;
    Placement p;
    if (!ResolvePlacement(host, p) || !p.anchor) {
        Hide(host);
        return;
    }
    engine::GameObject* instance = activeInstance_.get();
    // The hand is kept while goal, parent and template are unchanged. A kept hand retains the
    // offset and direction it was made with; forceRecreate is the way to apply new ones to the
    // same anchor.
    if (!forceRecreate && instance && activeGoalIndex_ == host.PointerGoalIndex() &&
        instance->transform().parent() == &p.anchor->transform() && activeTemplate_.get() == prefab) {
        // Needed even for a kept hand, because ResolvePlacement has just worked out anew whether
        // it is a scroll hint.
        ConfigureTap(host);
        return;
    }
    if (instance) {
        ClearTap();
        engine::Destroy(instance);
    }
    // The anchor becomes the hand's parent. The reuse test above and StandsOn both read the
    // placement back from that parent.
    instance = engine::Instantiate(prefab, &p.anchor->transform(), false);
    activeInstance_ = instance;
    activeTemplate_ = prefab;
    activeGoalIndex_ = host.PointerGoalIndex();
    if (auto* rt = engine::RectTransform::Of(instance)) rt->anchoredPosition = p.offset;
    if (auto* pointer = instance->GetComponent<GuidePointer>()) pointer->SetDirection(p.direction);
    ConfigureTap(host);
}

// Can be called repeatedly and with nothing shown. It ends a running auto-scroll, but leaves the
// three-card dialogue's record and wait alone.
void MilestoneGuidePointer::Hide(Host& host) {
    StopAutoScroll(host);
    ClearTap();
    scrollHintActive_ = false;
    hintScroll_ = nullptr;
    hintTarget_ = nullptr;
    if (engine::GameObject* instance = activeInstance_.get()) engine::Destroy(instance);
    activeInstance_ = nullptr;
    activeTemplate_ = nullptr;
    activeGoalIndex_ = -1;
    // Only what this track took is given back.
    if (holdsGate_) GuidePointerPriorityGate::Release(Owner::Milestone);
    holdsGate_ = false;
}

// Accepts kinship in both directions, because the claim-ready hand may stand on the panel's root
// while the button asked about lies inside it. A hand left from another goal does not count, even
// on the same button.
bool MilestoneGuidePointer::StandsOn(const engine::Transform* button, int goalIndex) const {
    engine::GameObject* pointer = activeInstance_.get();
    if (!pointer || !pointer->activeInHierarchy() || activeGoalIndex_ != goalIndex) return false;
    const engine::Transform* parent = pointer->transform().parent();
    if (!parent) return false;
    return parent == button || parent->IsChildOf(button) || button->IsChildOf(parent);
}

// --- the three-card dialogue -------------------------------------------------------------------------

bool MilestoneGuidePointer::TryShowIntroSpawnThreeCardsDialogue(Host& host, std::function<void()> onContinue) {
    // True means a dialogue is open or has just been started; false means the caller has nothing
    // to wait for.
    const int three = host.PointerThreeCardsIndex();
    if (three < 0 || host.PointerGoalIndex() != three) return false;
    const MilestoneState& s = host.PointerGoalState();
    if (s.isClaimed || s.isCompleted) return false;
    // Comes before the already-shown test, so the answer stays true while the line is on screen.
    // onContinue is not stored on this path.
    if (Hooks().isDialogueOpen && Hooks().isDialogueOpen()) return true;
    if (threeCardsDialogueShownIndex_ == three && threeCardsDialogueShownTimesClaimed_ == s.timesClaimed) return false;
    if (!Hooks().showArcherLine) return false;
    // Recorded before the line is requested, so that an answer arriving during that call already
    // finds its cycle in the callback's check.
    threeCardsDialogueShownIndex_ = threeCardsDelayIndex_ = three;
    threeCardsDialogueShownTimesClaimed_ = threeCardsDelayTimesClaimed_ = s.timesClaimed;
    // An infinite ready time holds the hand back for as long as the dialogue stays open; the
    // callback replaces it with a real time.
    threeCardsPointerReadyTime_ = std::numeric_limits<double>::infinity();
    Hide(host);
    // The pointer lives inside the track: while the track lives, so do both.
    engine::Ref<engine::Object> life = host.PointerLife();
    Host* h = &host;
    const int times = s.timesClaimed;
    const bool shown = Hooks().showArcherLine(IntroSpawnThreeCardsLine, [this, life, h, three, times, onContinue] {
        // Must stay the first statement: this and h are raw pointers, usable only while the track
        // lives.
        if (!life.get()) return;
        // If the goal changed meanwhile, ForgetThreeCardsDelay has reset the pair and no wait is
        // started, though onContinue still runs. Otherwise closing at 20.0 s with a delay of 0.5
        // makes the hand ready at 20.5; a negative delay counts as 0.
        if (threeCardsDelayIndex_ == three && threeCardsDelayTimesClaimed_ == times)
            threeCardsPointerReadyTime_ = engine::Time::unscaledTimeAsDouble() +
                                          std::max(0.0f, h->PointerTuning().introSpawnThreeCardsPointerDelayAfterDialogue);
        if (onContinue) onContinue();
    });
    // The line was refused, so the records are rolled back and a later call can try again.
    if (!shown) {
        threeCardsDialogueShownIndex_ = threeCardsDialogueShownTimesClaimed_ = -1;
        threeCardsDelayIndex_ = threeCardsDelayTimesClaimed_ = -1;
        threeCardsPointerReadyTime_ = -1;
        return false;
    }
    return true;
}

// --- the event-portal scroll hint --------------------------------------------------------------------------

bool MilestoneGuidePointer::TryGetScrollHintPlacement(Host& host, Placement& p) {
    const MilestoneTuning& t = host.PointerTuning();
    const MilestoneDefinition* d = host.PointerGoal();
    ButtonHighlightManager* bar = Bar();
    if (!t.showCompleteEventPortalScrollHint || !d || d->type != MilestoneType::CompleteEventPortal || !bar ||
        !bar->IsMainPanelOpen(t.summonPanelToggleIndex))
        return false;
    engine::RectTransform* target = d->pointerAnchor.get();
    if (!ActiveRect(target)) return false;
    engine::ScrollView* scroll = completeEventPortalScrollRect_.get();
    // The list found here stays in a local, so the climb through the parents is repeated on each
    // call while no list is set.
    if (!scroll || !scroll->viewport()) {
        scroll = nullptr;
        engine::ScrollView* farthestAny = nullptr;
        // Climbs from the entry to the root, each match overwriting the last, so the outermost
        // vertical list wins. Only if none scrolls vertically is the outermost list of any kind
        // taken.
        for (engine::Transform* tr = &target->transform(); tr; tr = tr->parent())
            if (auto* s = tr->gameObject()->GetComponent<engine::ScrollView>(); s && s->viewport()) {
                farthestAny = s;
                if (s->vertical) scroll = s;
            }
        if (!scroll) scroll = farthestAny;
    }
    if (!scroll) return false;
    engine::RectTransform* viewport = scroll->viewport();
    if (!ActiveRect(viewport)) return false;
    // An entry that sticks out only at the top or the sides gets no hint; it has to reach below
    // the bottom margin.
    if (FullyVisible(target, viewport, t.completeEventPortalViewportMargin) ||
        !AtOrBelowBottom(target, viewport, t.completeEventPortalViewportMargin))
        return false;
    // Subtracting half the size turns an inset from the lower left corner into an offset from the
    // centre. A 400 by 600 viewport with inset (40, 50) gives (-160, -250); negative insets count
    // as 0.
    const engine::Vector2 size = viewport->rect().size();
    p = {viewport,
         {std::max(t.completeEventPortalOffscreenInset.x, 0.0f) - size.x / 2,
          std::max(t.completeEventPortalOffscreenInset.y, 0.0f) - size.y / 2},
         t.completeEventPortalOffscreenPointerDirection};
    scrollHintActive_ = true;
    hintScroll_ = scroll;
    hintTarget_ = target;
    return true;
}

// Makes the standing hand tappable when it is a scroll hint and switches its button off otherwise.
// Update calls it on each successful pass, so it has to be repeatable without stacking
// subscriptions or components.
void MilestoneGuidePointer::ConfigureTap(Host& host) {
    engine::GameObject* instance = activeInstance_.get();
    const bool eligible = host.PointerTuning().enableCompleteEventPortalAutoScrollOnHintTap && scrollHintActive_ &&
                          hintScroll_ && hintScroll_->viewport() && ActiveRect(hintTarget_.get());
    if (instance && (!tapButton_ || tapButton_->gameObject() != instance)) {
        // A pointer found without a button is searched again only once its components change.
        const size_t components = instance->components().size();
        // Remembers a hand that had no button, so repeated updates skip the lookup. The component
        // count serves as the sign of change.
        const bool searched = withoutButton_.get() == instance && withoutButtonComponents_ == components;
        engine::Button* button = searched ? nullptr : instance->GetComponent<engine::Button>();
        // A button is added only when the tap is needed; an ordinary hand without one stays
        // without.
        if (!button && eligible) button = instance->AddComponent<engine::Button>();
        tapButton_ = button;
        withoutButton_ = button ? nullptr : instance;
        withoutButtonComponents_ = components;
    }
    engine::Button* button = tapButton_.get();
    if (!button) return;
    // Dropped before either outcome, so a hand that is no longer a hint stops reacting.
    tapSub_.Reset();
    if (!eligible) {
        button->SetEnabled(false);
        button->interactable = false;
        return;
    }
    if (!button->targetGraphic()) {
        engine::Graphic* graphic = instance->GetComponent<engine::Graphic>();
        if (!graphic) {
            auto* image = instance->AddComponent<engine::Image>();
            // A hand with no graphic gets an image as the button's tap area; alpha 0 keeps it
            // unseen.
            image->color = engine::Color{1, 1, 1, 0};
            graphic = image;
        }
        graphic->raycastTarget = true;
        button->SetTargetGraphic(graphic);
    }
    button->transition = engine::SelectableTransition::None;
    button->SetEnabled(true);
    button->interactable = true;
    Host* h = &host;
    tapSub_ = button->onClick.Subscribe([this, h] { OnOffscreenHintTapped(*h); });
}

// Switches the button off as well as forgetting it, so a hand about to be destroyed takes no
// further taps.
void MilestoneGuidePointer::ClearTap() {
    tapSub_.Reset();
    if (engine::Button* button = tapButton_.get()) {
        button->SetEnabled(false);
        button->interactable = false;
    }
    tapButton_ = nullptr;
}

void MilestoneGuidePointer::OnOffscreenHintTapped(Host& host) {
    // Further taps during a running scroll are ignored rather than restarting it.
    if (autoScroll_.Running()) return;
    // Checked again at tap time, since the entry or the list may have gone since ConfigureTap ran.
    if (!host.PointerTuning().enableCompleteEventPortalAutoScrollOnHintTap || !scrollHintActive_ || !hintScroll_ ||
        !hintScroll_->viewport() || !ActiveRect(hintTarget_.get()))
        return;
    autoScroll_ = host.StartPointerRoutine(AutoScroll(host));
}

void MilestoneGuidePointer::StopAutoScroll(Host& host) {
    host.StopPointerRoutine(autoScroll_);
    autoScroll_ = {};
    autoScrollCancelSub_.Reset();
}

engine::Routine MilestoneGuidePointer::AutoScroll(Host& host) {
    // Own copies, because an Update during the scroll makes ResolvePlacement clear and refill the
    // members.
    engine::Ref<engine::ScrollView> scroll = hintScroll_;
    engine::Ref<engine::RectTransform> target = hintTarget_;
    if (!scroll || !scroll->viewport() || !scroll->content() || !target) {
        autoScroll_ = {};
        co_return;
    }
    const MilestoneTuning& t = host.PointerTuning();
    // The floor of 0.05 s keeps the division by duration below valid, and the timeout is never
    // shorter than the scroll: a duration of 0.02 with a timeout of 0 gives 0.05 for both.
    const float duration = std::max(t.completeEventPortalAutoScrollDuration, 0.05f);
    const float timeout = std::max(duration, t.completeEventPortalAutoScrollTimeout);
    const float start = scroll->normalizedPosition().y;
    float elapsed = 0;
    autoScrollCancelled_ = false;
    autoScrollCancelSub_.Reset();
    // A drag, a scroll or a press on the list stops the scroll.
    if (t.completeEventPortalAutoScrollCancelOnUserInput) {
        auto* observer = scroll->gameObject()->GetComponent<ScrollUserInteractionObserver>();
        if (!observer) observer = scroll->gameObject()->AddComponent<ScrollUserInteractionObserver>();
        autoScrollCancelSub_ = observer->UserInteracted.Subscribe([this] { autoScrollCancelled_ = true; });
    }
    // Everything is tested again each frame, because the list or entry can be destroyed or hidden
    // between frames. The scroll heads for position 0 but stops as soon as the entry is fully
    // visible.
    while (elapsed < timeout && scroll && scroll->viewport() && scroll->content() && target &&
           target->gameObject()->activeInHierarchy() && scroll->gameObject()->activeInHierarchy() && !autoScrollCancelled_ &&
           !FullyVisible(target.get(), scroll->viewport(), t.completeEventPortalAutoScrollFinalVisibilityMargin)) {
        // Unscaled time lets the scroll run on while the game's time scale is 0.
        elapsed += engine::Time::unscaledDeltaTime();
        const float progress = std::clamp(elapsed / duration, 0.0f, 1.0f);
        const float e = std::clamp(engine::Evaluate(engine::Ease::OutCubic, progress), 0.0f, 1.0f);
        // Computed from the start position, not the current one, so errors do not add up. From 0.8
        // at half time, OutCubic gives 0.875 and the position becomes 0.8 * 0.125 = 0.1.
        scroll->SetVerticalNormalizedPosition(start * (1 - e));
        // If the list has not settled near 0 when the time is up, the loop keeps setting it until
        // the timeout.
        if (progress >= 1 && scroll->normalizedPosition().y <= 0.001f) break;
        co_await engine::NextFrame{};
    }
    autoScrollCancelSub_.Reset();
    // Cleared before Update, which may call Hide and through it StopAutoScroll; a handle still set
    // would make this routine stop itself. Update then replaces the hint with the hand for the
    // entry's new position.
    autoScroll_ = {};
    Update(host, false);
}
