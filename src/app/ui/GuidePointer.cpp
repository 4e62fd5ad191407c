/*
 * Turns, sizes and animates a pointer over the interface. Enabling it applies the default
 * direction, fixes its size and starts the looping tweens; SetDirection turns it later and starts
 * them afresh, because the bob's axis and sign depend on the direction. Disabling or destroying it
 * ends the tweens, whose handles are kept so that a restart does not leave two running on one
 * property.
 */
#include "app/ui/GuidePointer.h"

#include "app/ui/TweenSafe.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr int MaxScaledAncestors = 32;
}

// The angles suit artwork that points right when unrotated.
float GuidePointer::AngleFor(PointDirection direction) {
    switch (direction) {
    case PointDirection::Down: return -90;
    case PointDirection::Left: return 180;
    case PointDirection::Right: return 0;
    default: return 90;
    }
}

void GuidePointer::SetDirection(PointDirection direction) {
    transform().SetLocalRotationZ(AngleFor(direction));
    vertical = direction == PointDirection::Up || direction == PointDirection::Down;
    direction_ = direction;
    RestartAnimations();
}

void GuidePointer::Awake() { rt_ = engine::RectTransform::Of(gameObject()); }

void GuidePointer::OnEnable() {
    if (!rt_) rt_ = engine::RectTransform::Of(gameObject());
    if (applyDefaultOnEnable) {
        transform().SetLocalRotationZ(AngleFor(defaultDirection));
        vertical = defaultDirection == PointDirection::Up || defaultDirection == PointDirection::Down;
        direction_ = defaultDirection;
    }
    ApplyFixedSize();
    RestartAnimations();
    if (autoDestroyAfter > 0) {
        engine::GameObject* self = gameObject();
        Invoke("AutoDestroy", autoDestroyAfter, [self] { engine::Destroy(self); }, true);
    }
}

void GuidePointer::LateUpdate() {
    if (continuousCompensation) ApplyFixedSize();
}

void GuidePointer::OnDisable() { StopAnimations(); }
void GuidePointer::OnDestroy() { StopAnimations(); }

void GuidePointer::StopAnimations() {
    TweenSafe::Kill(bobTween_);
    TweenSafe::Kill(pulseTween_);
    bobTween_ = {};
    pulseTween_ = {};
}

void GuidePointer::RestartAnimations() {
    StopAnimations();
    if (enableBobbing && rt_) {
        // Away from what it points at: back along the direction it points in.
        const float away = direction_ == PointDirection::Up || direction_ == PointDirection::Right ? -bobDistance : bobDistance;
        // Pointing up with a distance of 30, a hand at y = 100 swings between 100 and 70; pointing
        // down, between 100 and 130.
        if (vertical)
            bobTween_ = engine::Tweens::AnchorPosY(*rt_, rt_->anchoredPosition.y + away, bobHalfDuration);
        else
            bobTween_ = engine::Tweens::AnchorPosX(*rt_, rt_->anchoredPosition.x + away, bobHalfDuration);
        // The loop is an endless yoyo, so bobHalfDuration is the time for one way: 0.5 gives a
        // full swing each second.
        bobTween_.SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo).SetShownOnly();
    }
    if (enablePulse) {
        pulseTween_ = engine::Tweens::Scale(transform(), pulseScale, pulseDuration);
        pulseTween_.SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo).SetShownOnly();
    }
}

void GuidePointer::ApplyFixedSize() {
    if (enforceFixedSize && rt_) rt_->sizeDelta = fixedSize;
    // Without compensation the scale is reset to 1, and the pointer shrinks or grows with its
    // parents.
    if (!compensateParentScale) {
        transform().SetLocalScale({1, 1, 1});
        return;
    }
    // Multiplies the local scales of the ancestors: under parents scaled 2 and 0.25 the product is
    // 0.5 and the pointer takes scale 2.
    engine::Vector3 product{1, 1, 1};
    engine::Transform* node = transform().parent();
    for (int i = 0; node && i < MaxScaledAncestors; ++i, node = node->parent()) {
        // A root canvas's scale is the screen's: the hand grows with the interface like
        // everything else on it, so offsets in interface units place it the same everywhere.
        if (!node->parent() && node->gameObject()->GetComponent<engine::Canvas>()) break;
        engine::Vector3 s = node->localScale();
        product = {product.x * s.x, product.y * s.y, product.z * s.z};
    }
    // An ancestor scaled to zero would mean dividing by zero, so that axis falls back to 1.
    auto inverse = [](float v) { return v == 0 ? 1.0f : 1.0f / v; };
    transform().SetLocalScale({inverse(product.x), inverse(product.y), inverse(product.z)});
}
