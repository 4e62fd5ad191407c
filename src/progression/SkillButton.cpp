/*
 * Runs a node's look, pulses, taps and drags against the skill tree manager. Setup binds the
 * skill, sizes the node, registers it and paints the first state; later refreshes go through
 * UpdateButtonAppearance, which colours the frame and starts pulse bursts. A burst is a routine on
 * unscaled time that animates a ring shaped like the frame; while the button is inactive it waits
 * as a count. Taps buy levels or open the info panel. Drags go to the parent scroll view or, in
 * edit mode, move the button itself.
 */
#include "progression/SkillButton.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillInfoPanel.h"
#include "progression/SkillSlot.h"
#include "progression/SkillTreeManager.h"
#include "progression/SkillTreeUI.h"

namespace {
constexpr engine::Color kGold{1, 0.84f, 0, 1};

void SetShown(engine::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}
}  // namespace

void SkillButton::Awake() {
    fadingGroup_ = GetComponent<engine::PanelGroup>();
    if (!fadingGroup_) fadingGroup_ = gameObject()->AddComponent<engine::PanelGroup>();
    layoutElement_ = GetComponent<engine::LayoutElement>();
    if (!layoutElement_) layoutElement_ = gameObject()->AddComponent<engine::LayoutElement>();
    engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
    if (!rect || !rect->rootCanvas()) engine::Log::Error("SkillButton: No Canvas found in parents.");
    parentScroll_ = GetComponentInParent<engine::ScrollView>(true);
}

void SkillButton::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    overlayImage = map.Map(overlayImage);
    frameImage = map.Map(frameImage);
    textPanel = map.Map(textPanel);
    skillLevelText = map.Map(skillLevelText);
    selectButton = map.Map(selectButton);
    scaleRoot = map.Map(scaleRoot);
    pulseRingImage = map.Map(pulseRingImage);
    // A clone keeps its remapped visuals but none of the source's binding: the skill, routine
    // handles and click subscription belong to the original, so the copy waits for its own Setup.
    skill_ = nullptr;
    manager_.reset();
    infoPanel_.reset();
    pulseRoutine_.reset();
    initialPulseRoutine_.reset();
    clickSub_ = engine::Subscription();
    setupDone_ = false;
    pendingPulseBurstCount_ = 0;
}

bool SkillButton::IsEditMode() const { return manager_ && manager_->isEditMode; }

void SkillButton::Setup(PassiveSkill* passiveSkill, SkillTreeManager* manager, SkillInfoPanel* infoPanel) {
    skill_ = passiveSkill;
    manager_ = manager;
    infoPanel_ = infoPanel;
    setupDone_ = true;
    // An empty node lets pointer events through and is not registered with the manager.
    if (!skill_) {
        if (selectButton) selectButton->interactable = false;
        if (fadingGroup_) fadingGroup_->blocksRaycasts = false;
        return;
    }
    if (iconImage) {
        iconImage->spriteName = skill_->icon;
        iconImage->preserveAspect = true;
    }
    if (skill_->isPlaceholder) {
        if (iconImage) {
            // Placeholders stay faintly visible in edit mode and are fully transparent in play.
            // They return before registration and click wiring.
            iconImage->color.a = IsEditMode() ? 0.1f : 0.0f;
            iconImage->raycastTarget = false;
        }
        SetShown(skillLevelText.get(), false);
        SetShown(overlayImage.get(), false);
        SetShown(frameImage.get(), false);
        SetShown(textPanel.get(), false);
        if (selectButton) selectButton->interactable = false;
        ApplyTreeScale();
        StopPulse(true);
        return;
    }
    ApplyTreeScale();
    if (manager_) manager_->RegisterSkillButton(this);
    EnsurePulseRing();
    UpdateLevelLabel();
    UpdateButtonAppearance(true);
    // Dropped before subscribing again, so that a repeated Setup does not make one click select
    // twice.
    clickSub_.Reset();
    if (selectButton) clickSub_ = selectButton->onClick.Subscribe([this] { OnSelect(); });
    if (fadingGroup_) fadingGroup_->blocksRaycasts = true;
    if (layoutElement_) layoutElement_->ignoreLayout = false;
    if (iconImage) iconImage->raycastTarget = true;
}

void SkillButton::ApplyTreeScale() {
    float s = skill_ && skill_->enlargeInTree ? ENLARGE_SCALE : 1.0f;
    engine::GameObject* target = scaleRoot ? scaleRoot->gameObject() : gameObject();
    target->transform().SetLocalScale({s, s, 1});
    AlignRingAndCapture();
}

// Builds the ring as a sibling of the frame with the same rectangle and sprite. Does nothing when
// a ring is already there or there is no frame to copy.
void SkillButton::EnsurePulseRing() {
    if (pulseRingImage || !frameImage) return;
    engine::GameObject* frameObject = frameImage->gameObject();
    engine::Transform* parent = frameObject->transform().parent();
    engine::GameObject* ring = engine::GameObject::Create("PulseRing", parent);
    auto* rr = ring->AddComponent<engine::RectTransform>();
    auto* image = ring->AddComponent<engine::Image>();
    if (engine::RectTransform* fr = engine::RectTransform::Of(frameObject)) {
        rr->anchorMin = fr->anchorMin;
        rr->anchorMax = fr->anchorMax;
        rr->pivot = fr->pivot;
        rr->sizeDelta = fr->sizeDelta;
        rr->anchoredPosition = fr->anchoredPosition;
    }
    ring->transform().SetSiblingIndex(frameObject->transform().GetSiblingIndex());
    image->spriteName = frameImage->spriteName;
    image->type = frameImage->type;
    image->preserveAspect = frameImage->preserveAspect;
    // The ring is decoration and must not catch taps; at alpha 0 it stays unseen until a pulse.
    image->raycastTarget = false;
    image->color = upgradeAccent.WithAlpha(0);
    pulseRingImage = image;
    AlignRingAndCapture();
}

void SkillButton::AlignRingAndCapture() {
    if (!pulseRingImage) return;
    if (frameImage) {
        engine::RectTransform* fr = engine::RectTransform::Of(frameImage->gameObject());
        engine::RectTransform* rr = engine::RectTransform::Of(pulseRingImage->gameObject());
        if (fr && rr) {
            rr->anchoredPosition = fr->anchoredPosition;
            rr->sizeDelta = fr->sizeDelta;
        }
    }
    pulseBaseLocalScale_ = pulseRingImage->gameObject()->transform().localScale();
    pulseBaseCaptured_ = true;
}

void SkillButton::UpdateLevelLabel() {
    if (!skillLevelText || !skill_) return;
    // A skill that is not unlocked reads as level 0, so with maxLevel 5 the label runs from a
    // white 0/5 to a gold 5/5.
    int level = manager_ && manager_->IsSkillUnlocked(skill_) ? manager_->GetSkillLevel(skill_) : 0;
    skillLevelText->SetText(std::to_string(level) + "/" + std::to_string(skill_->maxLevel));
    skillLevelText->color = level < skill_->maxLevel ? engine::Color::White() : kGold;
}

// Forced: the remembered state is overwritten, so a change of affordability alone starts no burst
// here.
void SkillButton::RefreshSkillLevel() {
    UpdateLevelLabel();
    UpdateButtonAppearance(true);
}

// Compares with the remembered state, so this is the refresh that can pulse when the node becomes
// affordable.
void SkillButton::RefreshUpgradeState() {
    if (!setupDone_) return;
    UpdateLevelLabel();
    UpdateButtonAppearance(false);
}

// Lasts until the next appearance update, which sets the frame colour anew.
void SkillButton::SetFrameColor(engine::Color color) {
    if (frameImage) frameImage->color = color;
}

void SkillButton::ResetFrameColor() { UpdateButtonAppearance(true); }

// One maxed prerequisite is enough: with two of them at 5/5 and 2/3 the node is reachable. A node
// at its own cap is not eligible. Cost plays no part here.
bool SkillButton::IsEligibleByPrerequisites(const PassiveSkill* s) const {
    if (!s || !manager_) return false;
    if (manager_->GetSkillLevel(s) >= s->maxLevel) return false;
    if (s->prerequisites.empty()) return true;
    for (const PassiveSkill* p : s->prerequisites)
        if (p && manager_->GetSkillLevel(p) >= p->maxLevel) return true;
    return false;
}

void SkillButton::UpdateButtonAppearance(bool force) {
    if (!manager_ || !skill_) return;
    const int level = manager_->GetSkillLevel(skill_);
    const int cap = skill_->maxLevel;
    const bool eligible = IsEligibleByPrerequisites(skill_);
    const bool affordable = manager_->CanUnlockOrUpgrade(skill_);
    // A node at level 0 that falls out of reach forgets its earlier eligibility, so reaching it
    // again counts as new and can pulse once more.
    if (!eligible && level <= 0) {
        hasEverBeenEligible_ = false;
        pendingPulseBurstCount_ = 0;
    }
    // The cap test keeps the overlay off a maxed node, whatever the affordability says.
    SetShown(overlayImage.get(), !affordable && level < cap);
    if (frameImage) frameImage->color = level < cap ? (affordable ? upgradeAccent : lockedWhite) : maxedColor;
    if (level >= cap) StopPulse(true);
    // A forced pass records the current state as the new baseline. It pulses only on the first
    // eligibility since the flag was last cleared, so repeated refreshes stay quiet.
    if (force) {
        lastEligibleByPrereqs_ = eligible;
        lastAffordable_ = affordable;
        if (eligible && !hasEverBeenEligible_) {
            hasEverBeenEligible_ = true;
            if (pulseOnlyIfNewlyUnlocked) StartPulseBurst(pulsesPerBurst);
        }
        return;
    }
    // An unforced pass reacts to a change from false to true since the last pass; a node that
    // simply stays reachable does not pulse again.
    if (eligible && !lastEligibleByPrereqs_) {
        hasEverBeenEligible_ = true;
        if (pulseOnlyIfNewlyUnlocked) StartPulseBurst(pulsesPerBurst);
    }
    // If both changes fall in one pass, this call replaces the first burst or merges with the
    // waiting count, so the bursts do not add up.
    if (affordable && !lastAffordable_ && pulseOnAffordableChange) StartPulseBurst(pulsesPerBurst);
    lastEligibleByPrereqs_ = eligible;
    lastAffordable_ = affordable;
}

void SkillButton::StartPulseBurst(int count) {
    if (count < 1) return;
    EnsurePulseRing();
    if (!pulseRingImage) return;
    AlignRingAndCapture();
    // An inactive button cannot animate, so the burst is kept for OnEnable. Requests merge by
    // maximum: 2 waiting and 3 asked for leaves 3, not 5.
    if (isActiveAndEnabled()) {
        pendingPulseBurstCount_ = 0;
        // The running burst is stopped first, so that two routines do not write the ring's scale
        // and colour at the same time.
        StopRoutine(pulseRoutine_);
        pulseRoutine_ = StartRoutine(PulseRoutine(count));
    } else {
        pendingPulseBurstCount_ = std::max(pendingPulseBurstCount_, count);
    }
}

// Plays the pulses one after another on unscaled time, so they keep running when the game's time
// scale is 0. In each, the ring grows to pulseScale while it fades out.
engine::Routine SkillButton::PulseRoutine(int count) {
    engine::Vector3 base =
        pulseBaseCaptured_ ? pulseBaseLocalScale_ : pulseRingImage->gameObject()->transform().localScale();
    for (int i = 0; i < count; ++i) {
        float t = 0;
        while (true) {
            co_await engine::NextFrame{};
            // Checked after the frame wait, since the ring can be destroyed while the routine is
            // suspended.
            if (!pulseRingImage) co_return;
            t += engine::Time::unscaledDeltaTime();
            // The floor of 1e-4 avoids a division by zero when pulseDuration is 0.
            float p = std::clamp(t / std::max(pulseDuration, 1e-4f), 0.0f, 1.0f);
            // Quartic ease-out, fast at first. At p = 0.5, e is 1 - 0.0625 = 0.9375; with the
            // defaults and a base scale of 1, alpha is then 0.3 * 0.0625 = 0.019 and the scale 1 +
            // 0.08 * 0.9375 = 1.075.
            float e = 1.0f - std::pow(1.0f - p, 4.0f);
            pulseRingImage->color = upgradeAccent.WithAlpha(pulseMaxAlpha * (1.0f - e));
            engine::Vector3 s = base + (base * pulseScale - base) * e;
            pulseRingImage->gameObject()->transform().SetLocalScale(s);
            if (t >= pulseDuration) {
                pulseRingImage->gameObject()->transform().SetLocalScale(base);
                pulseRingImage->color = upgradeAccent.WithAlpha(0);
                break;
            }
        }
        // The gap falls between pulses, not after the last: two default pulses take about 0.45 +
        // 0.25 + 0.45 = 1.15 s.
        if (i + 1 < count && pulseGap > 0) co_await engine::WaitForSecondsRealtime(pulseGap);
    }
    pulseRoutine_.reset();
}

// Also makes the ring transparent and restores its captured scale, as a burst cut short would
// leave it visible and partly grown.
void SkillButton::StopPulse(bool clearPending) {
    StopRoutine(pulseRoutine_);
    if (clearPending) pendingPulseBurstCount_ = 0;
    if (pulseRingImage) {
        pulseRingImage->color = upgradeAccent.WithAlpha(0);
        pulseRingImage->gameObject()->transform().SetLocalScale(pulseBaseCaptured_ ? pulseBaseLocalScale_
                                                                                 : engine::Vector3{1, 1, 1});
    }
}

void SkillButton::OnEnable() {
    // Before Setup there is no skill to check, so an early enable starts nothing.
    if (!setupDone_) return;
    initialPulseRoutine_ = StartRoutine(InitialPulseCheck());
}

engine::Routine SkillButton::InitialPulseCheck() {
    // A burst held over from an inactive spell takes the place of the usual check on opening.
    if (pendingPulseBurstCount_ > 0) {
        co_await engine::NextFrame{};
        int pending = pendingPulseBurstCount_;
        // Zeroed before the call, because StartPulseBurst stores a count again if it finds the
        // button inactive.
        pendingPulseBurstCount_ = 0;
        StartPulseBurst(pending);
        co_return;
    }
    if (!pulseOnPanelOpen) co_return;
    co_await engine::NextFrame{};
    if (firstPulseDelay > 0) co_await engine::WaitForSecondsRealtime(firstPulseDelay);
    if (!skill_ || !IsEligibleByPrerequisites(skill_)) co_return;
    if (pulseOnlyIfNewlyUnlocked) {
        // In this mode opening the panel pulses a node only if no earlier pass has recorded it as
        // eligible.
        if (!hasEverBeenEligible_) {
            StartPulseBurst(pulsesPerBurst);
            hasEverBeenEligible_ = true;
        }
    } else if (pulseOnAffordableChange || (manager_ && manager_->CanUnlockOrUpgrade(skill_))) {
        StartPulseBurst(pulsesPerBurst);
    }
}

void SkillButton::OnDisable() {
    // Routines stop with the component; the pending count stays for the next enable.
    StopRoutine(initialPulseRoutine_);
    int pending = pendingPulseBurstCount_;
    StopPulse(false);
    pendingPulseBurstCount_ = pending;
}

void SkillButton::OnDestroy() { clickSub_.Reset(); }

// --- taps ------------------------------------------------------------------------------

void SkillButton::OnSelect() {
    if (IsEditMode()) return;
    // Only a purchase uses up the tap: a quick second tap on a node that cannot be bought still
    // opens the panel.
    if (TryHandleQuickSkillUpgrade()) return;
    if (infoPanel_ && skill_) {
        infoPanel_->Initialize(skill_, manager_.get());
        infoPanel_->OpenPanel();
        if (manager_) manager_->NotifySkillPreviewOpened(skill_);
    }
}

// Returns true only when at least one level was bought.
bool SkillButton::TryHandleQuickSkillUpgrade() {
    if (!manager_ || !skill_ || IsEditMode()) return false;
    const float now = engine::Time::unscaledTime();
    const float gap = now - lastQuickSkillClickTime;
    // Stored before the window test, so the gap is measured between neighbouring taps: taps at 1.0
    // s and 1.2 s give 0.2 s, inside the default 0.3 s window.
    lastQuickSkillClickTime = now;
    if (gap > quickSkillDoubleClickWindow) return false;
    int bought = 0;
    // Buys until the manager refuses. It is asked again before each level, as a purchase can
    // change what is still affordable, and the fixed bound ends the loop in any case.
    for (int i = 0; i < 257; ++i) {
        if (!manager_ || !manager_->CanUnlockOrUpgrade(skill_) || !manager_->UnlockOrUpgradeSkill(skill_)) break;
        ++bought;
    }
    if (bought == 0) return false;
    if (infoPanel_) infoPanel_->Initialize(skill_, manager_.get());
    // Puts the last tap far back, so a third quick tap starts a new pair instead of buying again.
    lastQuickSkillClickTime = -10;
    return true;
}

// --- drags -----------------------------------------------------------------------------

void SkillButton::OnBeginDrag(engine::PointerEventData& e) {
    dragging_ = false;
    draggingForLayout_ = false;
    // With two or more touches no drag begins; dragging_ stays false, so the later drag and end
    // events are ignored too.
    if (engine::Input::touchCount() >= 2) return;
    dragging_ = true;
    // The button receives the drag in place of the scroll view, so it passes the events on;
    // otherwise a drag begun on a node would not scroll the tree.
    if (!IsEditMode()) {
        if (!parentScroll_) parentScroll_ = GetComponentInParent<engine::ScrollView>(true);
        if (parentScroll_) parentScroll_->OnBeginDrag(e);
        return;
    }
    if (!skill_ || skill_->isPlaceholder) return;
    engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
    engine::Canvas* root = rect ? rect->rootCanvas() : nullptr;
    if (!root) return;
    draggingForLayout_ = true;
    engine::Transform* home = gameObject()->transform().parent();
    originalParent_ = home ? home->gameObject() : nullptr;
    if (layoutElement_) layoutElement_->ignoreLayout = true;
    // Lets the pointer see through the dragged button, so that OnEndDrag can find the slot beneath
    // it.
    if (fadingGroup_) fadingGroup_->blocksRaycasts = false;
    // Under the root canvas the button leaves its slot and, as last sibling, is placed after the
    // canvas's other children. The old parent was stored above for the drop and the way back.
    gameObject()->transform().SetParent(&root->gameObject()->transform(), true);
    gameObject()->transform().SetAsLastSibling();
    OnDrag(e);
}

void SkillButton::OnDrag(engine::PointerEventData& e) {
    if (!dragging_ || engine::Input::touchCount() >= 2) return;
    if (!draggingForLayout_) {
        if (parentScroll_) parentScroll_->OnDrag(e);
        return;
    }
    engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
    engine::RectTransform* rootRect = rect && rect->rootCanvas() ? rect->rootCanvas()->rectTransform() : nullptr;
    engine::Vector2 local;
    if (rootRect && rootRect->ScreenPointToLocalPoint(e.position, local)) {
        // Both anchors go to the middle, so the position is an offset from the canvas centre and
        // not from whatever anchors the slot used.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->anchoredPosition = local;
    }
}

void SkillButton::OnEndDrag(engine::PointerEventData& e) {
    if (!dragging_) return;
    dragging_ = false;
    if (!draggingForLayout_) {
        if (parentScroll_) parentScroll_->OnEndDrag(e);
        return;
    }
    draggingForLayout_ = false;
    if (fadingGroup_) fadingGroup_->blocksRaycasts = true;
    if (layoutElement_) layoutElement_->ignoreLayout = false;
    // The engine routes no drops, so the slot under the pointer is asked here.
    SkillSlot* slot = nullptr;
    // The pointer may be over a child of the slot, so the search climbs the parents and stops at
    // the first SkillSlot.
    for (engine::GameObject* g = e.current.gameObject.get(); g && !slot;) {
        slot = g->GetComponent<SkillSlot>();
        engine::Transform* p = g->transform().parent();
        g = p ? p->gameObject() : nullptr;
    }
    if (slot) slot->OnDrop(this, originalParent_.get());
    engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
    engine::RectTransform* root = rect && rect->rootCanvas() ? rect->rootCanvas()->rectTransform() : nullptr;
    // Still being under the root canvas means that no slot took the button, so it goes back to its
    // old parent, centred on its anchors.
    if (root && gameObject()->transform().parent() == &root->gameObject()->transform() && originalParent_) {
        gameObject()->transform().SetParent(&originalParent_->transform(), false);
        rect->anchoredPosition = {0, 0};
    }
    if (manager_ && manager_->skillTreeUI) manager_->skillTreeUI->ForceLineUpdate();
}
