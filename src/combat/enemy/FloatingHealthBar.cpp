#include "combat/enemy/FloatingHealthBar.h"

#include <cmath>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

using engine::BigDouble;

namespace {
// The performance profile decides these on weaker devices.
bool AllowTrailing() { return PerformanceRuntime::ActiveProfile().allowHealthBarTrailing; }
bool AllowFlash() { return PerformanceRuntime::ActiveProfile().allowHealthBarFlash; }

// A fill that grows from the left edge.
void MakeHorizontalFill(engine::Image* image) {
    image->type = engine::Image::Type::Filled;
    image->fillMethod = engine::Image::FillMethod::Horizontal;
    image->fillOrigin = 0;
    image->fillClockwise = true;
}
}  // namespace

void FloatingHealthBar::Awake() {
    if (fillImage) {
        fillImage->raycastTarget = false;
        baseFillColor = engine::Color::FromHex("#FF0011").value_or(engine::Color{1, 0, 0, 1});
        fillImage->fillAmount = 1;
    } else {
        baseFillColor = engine::Color{1, 0, 0, 1};
    }
    SetFillColor(baseFillColor);
    if (trailingFillImage) {
        trailingFillImage->raycastTarget = false;
        trailingFillImage->color = engine::Color::FromHex("#A9A9A9").value_or(engine::Color{0.66f, 0.66f, 0.66f, 1});
        trailingFillImage->fillAmount = 1;
    }
    if (shieldFillImage) {
        shieldFillImage->raycastTarget = false;
        MakeHorizontalFill(shieldFillImage.get());
        shieldFillImage->fillAmount = 0;
        shieldFillImage->SetEnabled(false);
    }
    fill_ = 1;
    trailing_ = 1;
}

void FloatingHealthBar::OnCloned(const engine::CloneMap& map) {
    fillImage = map.Map(fillImage);
    trailingFillImage = map.Map(trailingFillImage);
    shieldFillImage = map.Map(shieldFillImage);
}

void FloatingHealthBar::SetFillColor(engine::Color c) {
    fillColor_ = c;
    if (fillImage) fillImage->color = c;
}

void FloatingHealthBar::SetTrailing(float value) {
    trailing_ = value;
    if (trailingFillImage) trailingFillImage->fillAmount = value;
}

void FloatingHealthBar::UpdateHealthBar(const BigDouble& current, const BigDouble& maximum, const BigDouble& shield,
                                        bool allowFlash) {
    ++updates_;
    float h = 0, s = 0;
    if (maximum > BigDouble::Zero) {
        h = engine::Mathf::Clamp01((current / maximum).ToFloat());
        if (shield > BigDouble::Zero) s = engine::Mathf::Clamp01((shield / maximum).ToFloat());
    }
    // Without a fill image the kept value stands in for what is shown.
    float previous = fillImage ? fillImage->fillAmount : fill_;
    SetShieldValue(h, s, shield > BigDouble::Zero);
    fill_ = h;
    if (fillImage) fillImage->fillAmount = h;
    bool trailingAllowed = trailingFillImage && AllowTrailing();
    if (trailingAllowed && gameObject()->activeInHierarchy()) {
        trailingTargetValue = h;
        if (!trailingRoutine_.Running()) trailingRoutine_ = StartRoutine(TrailingCatchUp());
    } else {
        StopRoutine(trailingRoutine_);
        SetTrailing(h);
    }
    if (allowFlash && flashOnHit && AllowFlash() && h < previous) StartFlash();
}

void FloatingHealthBar::SetShieldValue(float h, float s, bool visible) {
    visible = visible && s > 0.0f;
    if (visible || shieldFillImage) {
        if (!shieldFillImage) MakeShieldVisual();
        if (!shieldVisualConfigured) ConfigureShieldVisual();
    }
    // The shield sits behind the health fill, so only the part from h to h + s shows.
    shield_ = visible ? engine::Mathf::Clamp01(h + s) : 0.0f;
    if (shieldFillImage) {
        shieldFillImage->fillAmount = shield_;
        if (shieldFillImage->enabled() != visible) shieldFillImage->SetEnabled(visible);
    }
    shieldWasVisible = visible;
}

void FloatingHealthBar::MakeShieldVisual() {
    if (shieldFillImage || !createShieldFillFromHealthFill || !fillImage) return;
    engine::Transform* parent = fillImage->transform().parent();
    auto* go = engine::GameObject::Create("ShieldFill", parent);
    go->SetLayer(fillImage->gameObject()->layer());
    auto* rect = go->AddComponent<engine::RectTransform>();
    if (const auto* from = engine::RectTransform::Of(fillImage->gameObject())) {
        rect->anchorMin = from->anchorMin;
        rect->anchorMax = from->anchorMax;
        rect->anchoredPosition = from->anchoredPosition;
        rect->sizeDelta = from->sizeDelta;
        rect->pivot = from->pivot;
    }
    go->transform().SetLocalScale(fillImage->transform().localScale());
    go->transform().SetLocalEulerAngles(fillImage->transform().localEulerAngles());
    go->transform().SetSiblingIndex(fillImage->transform().GetSiblingIndex());
    auto* image = go->AddComponent<engine::Image>();
    image->spriteName = fillImage->spriteName;
    image->preserveAspect = fillImage->preserveAspect;
    MakeHorizontalFill(image);
    image->color = shieldFillColor;
    image->raycastTarget = false;
    image->fillAmount = 0;
    image->SetEnabled(false);
    shieldFillImage = image;
    shieldVisualConfigured = false;
}

void FloatingHealthBar::ConfigureShieldVisual() {
    shieldVisualConfigured = true;
    if (!shieldFillImage) return;
    MakeHorizontalFill(shieldFillImage.get());
    shieldFillImage->color = shieldFillColor;
    shieldFillImage->raycastTarget = false;
    // Behind the health fill when they share a parent.
    if (fillImage && shieldFillImage->transform().parent() == fillImage->transform().parent()) {
        int fillIndex = fillImage->transform().GetSiblingIndex();
        if (fillIndex < shieldFillImage->transform().GetSiblingIndex())
            shieldFillImage->transform().SetSiblingIndex(fillIndex);
    }
}

engine::Routine FloatingHealthBar::TrailingCatchUp() {
    for (;;) {
        if (std::fabs(trailing_ - trailingTargetValue) <= 0.0001f) {
            SetTrailing(trailingTargetValue);
            co_return;
        }
        SetTrailing(trailing_ + (trailingTargetValue - trailing_) *
                                    engine::Mathf::Clamp01(engine::Time::unscaledDeltaTime() * trailingSpeed));
        co_await engine::NextFrame{};
    }
}

void FloatingHealthBar::StartFlash() {
    if (flashSeq_.IsActive()) flashSeq_.Complete();
    SetFillColor(flashColor);
    auto seq = engine::Sequence::Create();
    seq.AppendInterval(flashTime)
        .Append(engine::Tween::To([this] { return fillColor_; }, [this](engine::Color c) { SetFillColor(c); }, baseFillColor,
                                  flashTime * flashReturnSpeedFactor)
                    .SetEase(engine::Ease::OutQuad));
    seq.SetUpdate(true).SetTarget(this);
    flashSeq_ = seq;
}

void FloatingHealthBar::OnDisable() {
    flashSeq_.Kill();
    SetFillColor(baseFillColor);
    shield_ = 0;
    shieldWasVisible = false;
    if (shieldFillImage) {
        shieldFillImage->fillAmount = 0;
        shieldFillImage->SetEnabled(false);
    }
    StopRoutine(trailingRoutine_);
}

void FloatingHealthBar::OnDestroy() { flashSeq_.Kill(); }
