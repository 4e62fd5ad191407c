// The milestone panel: title, progress text and bar, reward, claim button (lit and
// pulsing when a claim is possible), the floating reward and the reveal of a new goal.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "rewards/MilestoneManagerBody.h"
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

namespace {

// Alpha and input are set together, so the button's look and its clickability can't drift apart. A
// panel without this group is skipped.
void SetGroup(engine::PanelGroup* group, float alpha, bool live) {
    if (!group) return;
    group->alpha = alpha;
    group->interactable = live;
    group->blocksRaycasts = live;
}

}  // namespace

void MilestoneManagerBody::UpdateUI(bool animatePanelIfNeeded) {
    const MilestoneDefinition* d = Current();
    // The second test matters because states is indexed without a check below. An index past its
    // end shows the cleared text rather than reading out of range.
    if (!d || currentMilestoneIndex >= static_cast<int>(states.size())) {
        ShowEmptyPanel(allMilestones.empty() ? "No milestones configured" : "All milestones cleared!");
        return;
    }
    const MilestoneState& s = states[static_cast<size_t>(currentMilestoneIndex)];
    if (animatePanelIfNeeded) PlayReveal();
    const int t = GetTargetValue(*d, s);
    if (milestoneTitleText) milestoneTitleText->SetText(GetTitle(currentMilestoneIndex));
    if (milestoneProgressText) {
        // World goals clamp from 1 and the others from 0, so the text stays within the target:
        // progress 12 of 10 prints "Progress 10/10". std::clamp needs its low bound at or under
        // the high one, so t must be at least 1 here.
        if (d->type == MilestoneType::ReachWorld)
            milestoneProgressText->SetText("Progress " + FormatWorldStage(std::clamp(s.currentProgress, 1, t)));
        else
            milestoneProgressText->SetText(fmt::format("Progress {}/{}", std::clamp(s.currentProgress, 0, t), t));
    }
    if (engine::Slider* bar = milestoneProgressSlider.get()) {
        bar->minValue = 0;
        bar->maxValue = static_cast<float>(t);
        bar->SetValue(static_cast<float>(std::clamp(s.currentProgress, 0, t)));
        bar->gameObject()->SetActive(true);
    }
    if (rewardValueText) rewardValueText->SetText(std::to_string(std::max(0, d->rewardSoulShards)));
    // This one flag drives the button, its group, the pulse and the claimable object, so they
    // agree after each refresh.
    const bool possible =
        IsTrackingAllowed() && s.isCompleted && !s.isClaimed && IsClaimAllowedByFirstEquipLock(currentMilestoneIndex);
    if (claimButton) claimButton->interactable = possible;
    SetGroup(claimButtonCanvasGroup.get(), possible ? 1.0f : 0.4f, possible);
    if (possible) PlayClaimReadyAnimation();
    else StopClaimReadyAnimation();
    if (claimableAnimationGO) claimableAnimationGO->SetActive(possible);
    // The reveal flag is passed on as forceRecreate, so a new goal gets a fresh pointer even when
    // its anchor is the same as before.
    if (IsTrackingAllowed()) UpdateGuidePointer(animatePanelIfNeeded);
    else HideGuidePointer();
}

void MilestoneManagerBody::ShowEmptyPanel(const char* text) {
    StopClaimReadyAnimation();
    HideGuidePointer();
    if (milestoneTitleText) milestoneTitleText->SetText(text);
    if (milestoneProgressText) milestoneProgressText->SetText("");
    // The bar is hidden here and UpdateUI turns it on again. The range 0 to 1 keeps a nonzero span
    // while there is no target.
    if (engine::Slider* bar = milestoneProgressSlider.get()) {
        bar->minValue = 0;
        bar->maxValue = 1;
        bar->SetValue(0);
        bar->gameObject()->SetActive(false);
    }
    if (rewardValueText) rewardValueText->SetText("");
    if (claimButton) claimButton->interactable = false;
    SetGroup(claimButtonCanvasGroup.get(), 0.3f, false);
    if (claimableAnimationGO) claimableAnimationGO->SetActive(false);
}

void MilestoneManagerBody::PlayClaimReadyAnimation() {
    engine::Image* image = claimStateImage.get();
    if (!image) return;
    // UpdateUI can call this repeatedly. The flag stays set after the last cycle, so the pulse
    // plays once and starts again only after StopClaimReadyAnimation has cleared it.
    if (claimReadyActive) {
        image->color = claimStateColorReady;
        return;
    }
    claimPulse_.Kill();
    claimReadyActive = true;
    image->color = claimStateColorReady;
    if (claimReadyPulseCycles <= 0 || claimReadyPulseDuration <= 0) return;
    const engine::Color ready = claimStateColorReady;
    // Each channel moves 35% of the way to 1: a red of 0.4 becomes 0.4 + 0.6 * 0.35 = 0.61. Alpha
    // is kept.
    const engine::Color bright{ready.r + (1 - ready.r) * 0.35f, ready.g + (1 - ready.g) * 0.35f,
                               ready.b + (1 - ready.b) * 0.35f, ready.a};
    auto seq = engine::Sequence::Create();
    // One cycle is two half-length tints, so 3 cycles of 0.8 seconds last 2.4 seconds.
    for (int i = 0; i < claimReadyPulseCycles; ++i) {
        seq.Append(engine::Tweens::Tint(*image, bright, claimReadyPulseDuration / 2).SetEase(engine::Ease::OutSine));
        seq.Append(engine::Tweens::Tint(*image, ready, claimReadyPulseDuration / 2).SetEase(engine::Ease::InSine));
    }
    engine::Ref<engine::Image> keep(image);
    seq.AppendCallback([keep, ready] {
        if (engine::Image* img = keep.get()) img->color = ready;
    });
    claimPulse_ = seq;
}

void MilestoneManagerBody::StopClaimReadyAnimation() {
    // The tween is killed before the colour is written, otherwise a running tint could overwrite
    // the normal colour.
    claimPulse_.Kill();
    if (engine::Image* image = claimStateImage.get()) image->color = claimStateColorNormal;
    claimReadyActive = false;
}

void MilestoneManagerBody::PlayReveal() {
    engine::RectTransform* root = panelRoot.get();
    if (!root) return;
    revealTween_.Kill();
    engine::Transform& t = root->transform();
    // Both the start and the end come from panelBaseScale_, not from the current scale, so a
    // reveal that interrupts another doesn't leave the panel a little smaller or larger each time.
    t.SetLocalScale(panelBaseScale_ * 0.94f);
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(t, panelBaseScale_ * panelRevealScale, 0.6f * panelRevealDuration)
                   .SetEase(engine::Ease::OutBack));
    seq.Append(engine::Tweens::Scale(t, panelBaseScale_, 0.4f * panelRevealDuration).SetEase(engine::Ease::OutCubic));
    revealTween_ = seq;
}

void MilestoneManagerBody::PlayRewardPopup(int reward) {
    engine::Label* label = rewardPopupText.get();
    if (!label) return;
    rewardPopupTween_.Kill();
    auto* rt = engine::RectTransform::Of(label->gameObject());
    // Colour and position are captured on the first popup only. A later popup may interrupt one
    // that has drifted and half faded, and reading the label then would make that its new base.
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
    if (rt) rt->anchoredPosition = from;
    label->transform().SetLocalScale({0.82f, 0.82f, 1});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(label->transform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack));
    if (rt) seq.Join(engine::Tweens::AnchorPos(*rt, from + rewardPopupDrift, rewardPopupDuration).SetEase(engine::Ease::OutCubic));
    // The fade begins at 0.25 seconds, when the scale-in is over. With a rewardPopupDuration of 1
    // the drift ends at 1 second and the fade at 1.25.
    seq.Insert(0.25f, engine::Tweens::Fade(*label, 0.0f, rewardPopupDuration).SetEase(engine::Ease::InQuad));
    engine::Ref<engine::Label> keep(label);
    // The label is put back for the next popup. It is held through a Ref and tested because it may
    // be gone by the time this runs.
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
