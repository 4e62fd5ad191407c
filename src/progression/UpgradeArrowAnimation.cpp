/*
 * Loops a vertical tween between the arrow's rest position, stored once in Awake, and an offset
 * from it.
 */
#include "progression/UpgradeArrowAnimation.h"

#include "engine/anim/Tween.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void UpgradeArrowAnimation::Awake() {
    rect_ = engine::RectTransform::Of(gameObject());
    if (rect_) restPosition_ = rect_->anchoredPosition;
}

void UpgradeArrowAnimation::OnEnable() {
    engine::RectTransform* r = rect_.get();
    if (!r) return;
    // Without the kill and the reset, a tween stopped midway would leave the arrow displaced for
    // the next start.
    engine::Tween::Kill(r, false);
    r->anchoredPosition = restPosition_;
    engine::Tweens::AnchorPosY(*r, restPosition_.y + moveOffset, moveDuration)
        .SetEase(moveEase)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetShownOnly();
}

void UpgradeArrowAnimation::OnDisable() {
    engine::RectTransform* r = rect_.get();
    if (!r) return;
    engine::Tween::Kill(r, false);
    r->anchoredPosition = restPosition_;
}
