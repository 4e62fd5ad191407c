/*
 * Plays a card view's pulse and fly-out, and puts the view back in order around its stay in a
 * pool. Attach equips a template with the animator, whose shared graph raises an event at time 0
 * of the pulse and fly-out clips; OnAnimationEvent turns that event into a tween. Awake records
 * the view's placement, and RestorePlacement writes it back on both pool hooks. StopMotion runs
 * before a fly-out and before a restore, so no older tween competes with the new values.
 */
#include "cards/CardViewFx.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr const char* PulseEvent = "CardUpgradePulse";
constexpr const char* FlyEvent = "CardFlyOut";
}  // namespace

std::shared_ptr<const engine::AnimatorController> CardViewFx::Controller() {
    // Built on the first call and kept for the program's life; the views share it, and the const
    // stops them changing it.
    static const std::shared_ptr<const engine::AnimatorController> controller = [] {
        auto idle = engine::AnimationClip::Create(IdleState, 1, true);
        auto pulse = engine::AnimationClip::Create(UpgradeTrigger, 0.5f, false);
        pulse->AddEvent(0, PulseEvent);
        auto fly = engine::AnimationClip::Create(ExtractTrigger, ExtractDuration, false);
        fly->AddEvent(0, FlyEvent);
        auto c = engine::AnimatorController::Create("SoulCardView");
        c->AddTrigger(UpgradeTrigger).AddTrigger(ExtractTrigger);
        c->AddState(IdleState, idle).AddState(UpgradeTrigger, pulse).AddState(ExtractTrigger, fly);
        c->AddTransition("", ExtractTrigger).OnTrigger(ExtractTrigger);
        c->AddTransition(IdleState, UpgradeTrigger).OnTrigger(UpgradeTrigger);
        c->AddTransition(UpgradeTrigger, IdleState).ExitTime(1);
        return std::shared_ptr<const engine::AnimatorController>(c);
    }();
    return controller;
}

void CardViewFx::Attach(engine::GameObject* cardTemplate) {
    if (!cardTemplate) return;
    // Each part is added only when absent, so a second call changes nothing, and an animator
    // already present keeps its own controller.
    if (!cardTemplate->GetComponent<engine::Animator>())
        cardTemplate->AddComponent<engine::Animator>()->SetController(Controller());
    if (!cardTemplate->GetComponent<engine::PanelGroup>()) cardTemplate->AddComponent<engine::PanelGroup>();
    if (!cardTemplate->GetComponent<CardViewFx>()) cardTemplate->AddComponent<CardViewFx>();
}

void CardViewFx::Awake() {
    if (auto* rect = engine::RectTransform::Of(gameObject())) {
        anchorMin_ = rect->anchorMin;
        anchorMax_ = rect->anchorMax;
        pivot_ = rect->pivot;
        anchoredPosition_ = rect->anchoredPosition;
        sizeDelta_ = rect->sizeDelta;
        captured_ = true;
    }
    // Recorded even without a RectTransform, which is why captured_ guards just the rect fields.
    scale_ = transform().localScale();
}

bool CardViewFx::OnAnimationEvent(std::string_view name, std::string_view) {
    if (name == PulseEvent) {
        ++pulses_;
        engine::Tween::Kill(gameObject(), true);
        engine::Tweens::PunchScale(transform(), {0.08f, 0.08f, 0}, 0.35f, 4, 0.6f);
        return true;
    }
    if (name != FlyEvent) return false;
    ++flights_;
    StopMotion();
    auto* rect = engine::RectTransform::Of(gameObject());
    // Sampled once, so both scale steps share one base: 0.5 lifts to 0.54, then shrinks to 0.175.
    const engine::Vector3 s = transform().localScale();
    // A short lift, then up and away, shrinking, tilting and fading.
    auto seq = engine::Sequence::Create();
    seq.Append(engine::Tweens::Scale(transform(), s * 1.08f, 0.08f).SetEase(engine::Ease::OutQuad));
    // This step and those joined to it last 0.45 - 0.1 = 0.35 seconds; after the 0.08 lift they
    // end at 0.43, before ExtractDuration runs out.
    seq.Append(engine::Tweens::Scale(transform(), s * 0.35f, ExtractDuration - 0.1f).SetEase(engine::Ease::InQuad));
    seq.Join(engine::Tweens::RotateZ(transform(), -14, ExtractDuration - 0.1f).SetEase(engine::Ease::InQuad));
    if (rect)
        seq.Join(engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + flyRise, ExtractDuration - 0.1f)
                     .SetEase(engine::Ease::InBack));
    if (auto* group = gameObject()->GetComponent<engine::PanelGroup>())
        seq.Join(engine::Tweens::Fade(*group, 0, ExtractDuration - 0.1f).SetEase(engine::Ease::InQuad));
    // The view becomes the target, so StopMotion's first Kill reaches the sequence.
    seq.SetTarget(gameObject());
    return true;
}

void CardViewFx::StopMotion() {
    engine::Tween::Kill(gameObject(), false);
    if (auto* rect = engine::RectTransform::Of(gameObject())) engine::Tween::Kill(rect, false);
    if (auto* group = gameObject()->GetComponent<engine::PanelGroup>()) engine::Tween::Kill(group, false);
}

// Tweens stop first, or one still running would write over the restored values. Rotation and alpha
// return to fixed values, not to recorded ones.
void CardViewFx::RestorePlacement() {
    StopMotion();
    if (auto* rect = engine::RectTransform::Of(gameObject()); rect && captured_) {
        rect->anchorMin = anchorMin_;
        rect->anchorMax = anchorMax_;
        rect->pivot = pivot_;
        rect->anchoredPosition = anchoredPosition_;
        rect->sizeDelta = sizeDelta_;
    }
    transform().SetLocalScale(scale_);
    transform().SetLocalEulerAngles({0, 0, 0});
    if (auto* group = gameObject()->GetComponent<engine::PanelGroup>()) group->alpha = 1;
}

void CardViewFx::OnSpawnedFromPool() { RestorePlacement(); }
void CardViewFx::OnDespawnedToPool() { RestorePlacement(); }
