/*
 * Each press or release starts a tween from the button's current scale, so OnPointerUp can
 * interrupt an unfinished swell without a jump.
 */
#include "app/ui/ButtonTweenScaler.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"

void ButtonTweenScaler::Start() { originalScale = transform().localScale(); }

void ButtonTweenScaler::OnPointerDown(engine::PointerEventData&) { TweenTo(originalScale * scaleFactor); }

void ButtonTweenScaler::OnPointerUp(engine::PointerEventData&) { TweenTo(originalScale); }

// A button hidden mid-press comes back at its resting size.
void ButtonTweenScaler::OnDisable() {
    tween_.Kill();
    // Before Start has run, originalScale is still the 1,1,1 default and would overwrite the
    // node's own scale.
    if (HasStarted()) transform().SetLocalScale(originalScale);
}

void ButtonTweenScaler::TweenTo(engine::Vector3 scale) {
    tween_.Kill();
    tween_ = engine::Tweens::Scale(transform(), scale, animationDuration).SetEase(engine::Ease::OutBack);
}
