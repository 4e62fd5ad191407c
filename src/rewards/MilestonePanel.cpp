// The milestone panel: title, progress text and bar, reward, claim button (lit and
// pulsing when a claim is possible), the floating reward and the reveal of a new goal.
#include "rewards/MilestonePanel.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "rewards/MilestoneTuning.h"

namespace {

// Shows a canvas group at the given alpha and switches its input with one flag, so a dimmed group
// can't stay clickable by mistake. A null group is skipped.
void SetGroup(engine::PanelGroup* group, float alpha, bool live) {
    if (!group) return;
    group->alpha = alpha;
    group->interactable = live;
    group->blocksRaycasts = live;
}

}  // namespace

// Records the panel's scale and the popup's colour and position as the values the animations start
// from and return to. It has to run while nothing is animating, or a half-played scale or position
// would be kept as the resting one.
void MilestonePanel::TakeRestingLooks() {
    if (views_.panelRoot) panelBaseScale_ = views_.panelRoot->transform().localScale();
    if (engine::Label* popup = views_.rewardPopupText.get()) {
        rewardPopupBaseColor_ = popup->color;
        if (auto* rt = engine::RectTransform::Of(popup->gameObject())) rewardPopupBasePosition_ = rt->anchoredPosition;
        // Tells PlayRewardPopup that the resting look is already taken, so it doesn't read the
        // label again.
        rewardPopupConfigured_ = true;
        popup->gameObject()->SetActive(false);
    }
}

// Fills the panel from the goal. Each view is optional and skipped when null, so a partly wired
// panel still shows the rest.
void MilestonePanel::ShowGoal(const Goal& goal, bool reveal, const MilestoneTuning& tuning) {
    if (reveal) PlayReveal(tuning);
    if (views_.milestoneTitleText) views_.milestoneTitleText->SetText(goal.title);
    if (views_.milestoneProgressText) views_.milestoneProgressText->SetText(goal.progress);
    if (engine::Slider* bar = views_.milestoneProgressSlider.get()) {
        bar->minValue = 0;
        bar->maxValue = static_cast<float>(goal.target);
        bar->SetValue(static_cast<float>(goal.value));
        // ShowEmpty hides the bar, so a goal that follows it must turn it back on.
        bar->gameObject()->SetActive(true);
    }
    // A negative reward is shown as 0.
    if (views_.rewardValueText) views_.rewardValueText->SetText(std::to_string(std::max(0, goal.reward)));
    const bool possible = goal.claimable;
    if (views_.claimButton) views_.claimButton->interactable = possible;
    SetGroup(views_.claimButtonCanvasGroup.get(), possible ? 1.0f : 0.4f, possible);
    if (possible) PlayClaimReadyAnimation(tuning);
    else StopClaimReadyAnimation(tuning);
    if (views_.claimableAnimationGO) views_.claimableAnimationGO->SetActive(possible);
}

void MilestonePanel::ShowEmpty(const char* text) {
    if (views_.milestoneTitleText) views_.milestoneTitleText->SetText(text);
    if (views_.milestoneProgressText) views_.milestoneProgressText->SetText("");
    if (engine::Slider* bar = views_.milestoneProgressSlider.get()) {
        bar->minValue = 0;
        bar->maxValue = 1;
        bar->SetValue(0);
        bar->gameObject()->SetActive(false);
    }
    if (views_.rewardValueText) views_.rewardValueText->SetText("");
    if (views_.claimButton) views_.claimButton->interactable = false;
    SetGroup(views_.claimButtonCanvasGroup.get(), 0.3f, false);
    if (views_.claimableAnimationGO) views_.claimableAnimationGO->SetActive(false);
}

// Sets the ready colour and plays a limited number of pulses. claimReadyActive_ stays set after
// they end, so later calls for a goal still claimable don't start them again.
void MilestonePanel::PlayClaimReadyAnimation(const MilestoneTuning& tuning) {
    engine::Image* image = views_.claimStateImage.get();
    if (!image) return;
    if (claimReadyActive_) {
        image->color = tuning.claimStateColorReady;
        return;
    }
    claimPulse_.Kill();
    claimReadyActive_ = true;
    image->color = tuning.claimStateColorReady;
    // With no cycles or no duration the image simply stays in the ready colour.
    if (tuning.claimReadyPulseCycles <= 0 || tuning.claimReadyPulseDuration <= 0) return;
    const engine::Color ready = tuning.claimStateColorReady;
    // Moves each channel 35% of the way to white and keeps alpha: 0.2 becomes 0.2 + 0.8 * 0.35 =
    // 0.48, while 1 stays 1.
    const engine::Color bright{ready.r + (1 - ready.r) * 0.35f, ready.g + (1 - ready.g) * 0.35f,
                               ready.b + (1 - ready.b) * 0.35f, ready.a};
    auto seq = engine::Sequence::Create();
    for (int i = 0; i < tuning.claimReadyPulseCycles; ++i) {
        seq.Append(engine::Tweens::Tint(*image, bright, tuning.claimReadyPulseDuration / 2).SetEase(engine::Ease::OutSine));
        seq.Append(engine::Tweens::Tint(*image, ready, tuning.claimReadyPulseDuration / 2).SetEase(engine::Ease::InSine));
    }
    // The callback runs later, when the image may be gone, so it holds a Ref and checks it instead
    // of using the raw pointer.
    engine::Ref<engine::Image> keep(image);
    seq.AppendCallback([keep, ready] {
        if (engine::Image* img = keep.get()) img->color = ready;
    });
    claimPulse_ = seq;
}

void MilestonePanel::StopClaimReadyAnimation(const MilestoneTuning& tuning) {
    claimPulse_.Kill();
    if (engine::Image* image = views_.claimStateImage.get()) image->color = tuning.claimStateColorNormal;
    // Clearing the flag lets the next claimable goal pulse from the start.
    claimReadyActive_ = false;
}

// Scales the panel from 94% of its resting size to panelRevealScale in the first 60% of the
// duration, then back to rest in the other 40%.
void MilestonePanel::PlayReveal(const MilestoneTuning& tuning) {
    engine::RectTransform* root = views_.panelRoot.get();
    if (!root) return;
    revealTween_.Kill();
    engine::Transform& t = root->transform();
    // Set from the resting scale, not the current one, so cutting off an earlier reveal can't make
    // the size drift.
    t.SetLocalScale(panelBaseScale_ * 0.94f);
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(t, panelBaseScale_ * tuning.panelRevealScale, 0.6f * tuning.panelRevealDuration)
                   .SetEase(engine::Ease::OutBack));
    seq.Append(engine::Tweens::Scale(t, panelBaseScale_, 0.4f * tuning.panelRevealDuration).SetEase(engine::Ease::OutCubic));
    revealTween_ = seq;
}

void MilestonePanel::PlayRewardPopup(int reward, const MilestoneTuning& tuning) {
    engine::Label* label = views_.rewardPopupText.get();
    if (!label) return;
    rewardPopupTween_.Kill();
    auto* rt = engine::RectTransform::Of(label->gameObject());
    // Taken only once: on a later call the label may be drifted or faded, and those values must
    // not become the base.
    if (!rewardPopupConfigured_) {
        rewardPopupBaseColor_ = label->color;
        if (rt) rewardPopupBasePosition_ = rt->anchoredPosition;
        rewardPopupConfigured_ = true;
    }
    const engine::Vector2 from = rewardPopupBasePosition_;
    const engine::Color base = rewardPopupBaseColor_;
    label->gameObject()->SetActive(true);
    label->SetText(fmt::format("+{}", reward));
    label->color = base.WithAlpha(1);
    // A popup killed midway leaves the label off its place, so every run starts again from the
    // resting position.
    if (rt) rt->anchoredPosition = from;
    label->transform().SetLocalScale({0.82f, 0.82f, 1});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(label->transform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack));
    if (rt) seq.Join(engine::Tweens::AnchorPos(*rt, from + tuning.rewardPopupDrift, tuning.rewardPopupDuration).SetEase(engine::Ease::OutCubic));
    // The fade starts once the 0.25 s scale-up is over: with a duration of 1 s it runs from 0.25
    // to 1.25 s.
    seq.Insert(0.25f, engine::Tweens::Fade(*label, 0.0f, tuning.rewardPopupDuration).SetEase(engine::Ease::InQuad));
    engine::Ref<engine::Label> keep(label);
    // Hides the label and puts back its position and scale. Alpha is left at 0, which the next
    // popup sets to 1 before showing it.
    seq.AppendCallback([keep, from, base] {
        engine::Label* l = keep.get();
        if (!l) return;
        l->gameObject()->SetActive(false);
        if (auto* r = engine::RectTransform::Of(l->gameObject())) r->anchoredPosition = from;
        l->transform().SetLocalScale({1, 1, 1});
        l->color = base.WithAlpha(0);
    });
    rewardPopupTween_ = seq;
}
