#include "combat/enemy/FloatingHealthBar.h"

#include <cmath>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

using engine::BigDouble;

namespace {
// The performance profile decides these on weaker devices.
bool AllowTrailing() { return PerformanceRuntime::ActiveProfile().allowHealthBarTrailing; }
bool AllowFlash() { return PerformanceRuntime::ActiveProfile().allowHealthBarFlash; }
}  // namespace

void FloatingHealthBar::Awake() {
    baseFillColor = engine::Color::FromHex("#FF0011").value_or(engine::Color{1, 0, 0, 1});
    fillColor_ = baseFillColor;
    fill_ = 1;
    trailing_ = 1;
}

void FloatingHealthBar::UpdateHealthBar(const BigDouble& current, const BigDouble& maximum, const BigDouble& shield,
                                        bool allowFlash) {
    ++updates_;
    float h = 0, s = 0;
    if (maximum > BigDouble::Zero) {
        h = engine::Mathf::Clamp01((current / maximum).ToFloat());
        if (shield > BigDouble::Zero) s = engine::Mathf::Clamp01((shield / maximum).ToFloat());
    }
    float previous = fill_;
    SetShieldValue(h, s, shield > BigDouble::Zero);
    fill_ = h;
    bool trailingAllowed = hasTrailingFill && AllowTrailing();
    if (trailingAllowed && gameObject()->activeInHierarchy()) {
        trailingTargetValue = h;
        if (!trailingRoutine_.Running()) trailingRoutine_ = StartRoutine(TrailingCatchUp());
    } else {
        StopRoutine(trailingRoutine_);
        trailing_ = h;
    }
    if (allowFlash && flashOnHit && AllowFlash() && h < previous) StartFlash();
}

void FloatingHealthBar::SetShieldValue(float h, float s, bool visible) {
    visible = visible && s > 0.0f;
    shield_ = visible ? engine::Mathf::Clamp01(h + s) : 0.0f;
    shieldWasVisible = visible;
}

engine::Routine FloatingHealthBar::TrailingCatchUp() {
    for (;;) {
        if (std::fabs(trailing_ - trailingTargetValue) <= 0.0001f) {
            trailing_ = trailingTargetValue;
            co_return;
        }
        trailing_ += (trailingTargetValue - trailing_) *
                     engine::Mathf::Clamp01(engine::Time::unscaledDeltaTime() * trailingSpeed);
        co_await engine::NextFrame{};
    }
}

void FloatingHealthBar::StartFlash() {
    if (flashSeq_.IsActive()) flashSeq_.Complete();
    fillColor_ = flashColor;
    auto seq = engine::Sequence::Create();
    seq.AppendInterval(flashTime)
        .Append(engine::Tween::To([this] { return fillColor_; }, [this](engine::Color c) { fillColor_ = c; }, baseFillColor,
                                  flashTime * flashReturnSpeedFactor)
                    .SetEase(engine::Ease::OutQuad));
    seq.SetUpdate(true).SetTarget(this);
    flashSeq_ = seq;
}

void FloatingHealthBar::OnDisable() {
    flashSeq_.Kill();
    fillColor_ = baseFillColor;
    shield_ = 0;
    shieldWasVisible = false;
    StopRoutine(trailingRoutine_);
}

void FloatingHealthBar::OnDestroy() { flashSeq_.Kill(); }
