/*
 * Shows the life manager's health and shield as shares of maximum health. Each LifeChanged event
 * runs UpdateHealthBar, which moves the health slider at once, restarts the routine that eases the
 * trailing slider after it, and lays out the shield slider. SnapToCurrentHealth sets both health
 * sliders without easing. The references have to be wired before Start, which sets the sliders'
 * range and subscribes.
 */
#include "combat/castle/CastleHealthBar.h"

#include <algorithm>
#include <cmath>

#include "combat/castle/LifeManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

using engine::BigDouble;

engine::Color CastleHealthBar::ColorForRatio(float ratio) {
    // The bounds are strict: a ratio of exactly 0.6f is already the middle colour, and exactly
    // 0.3f the low one.
    if (ratio > 0.6f) return HighColor;
    if (ratio > 0.3f) return MidColor;
    return LowColor;
}

float CastleHealthBar::GetHealthRatio() const {
    // Without a positive maximum the ratio is 0, which also avoids dividing by zero.
    if (!lifeManager || !(lifeManager->maxHealth > BigDouble::Zero)) return 0;
    // Divided as BigDouble and converted afterwards, so amounts too large for a double still give
    // a usable ratio.
    return engine::Mathf::Clamp01(static_cast<float>((lifeManager->currentHealth / lifeManager->maxHealth).ToDouble()));
}

float CastleHealthBar::GetShieldRatio() const {
    if (!lifeManager || !(lifeManager->maxHealth > BigDouble::Zero)) return 0;
    // Measured against maximum health, so shield and health share one scale and can be added.
    return engine::Mathf::Clamp01(static_cast<float>((lifeManager->currentShield / lifeManager->maxHealth).ToDouble()));
}

float CastleHealthBar::GetShieldEndRatio(float healthRatio) const {
    // Health 0.5 with shield 0.3 ends at 0.8; health 0.9 with the same shield stops at the bar's
    // end, 1.
    return engine::Mathf::Clamp01(GetShieldRatio() + healthRatio);
}

void CastleHealthBar::ApplyFillColor(float ratio) {
    if (fillImage) fillImage->color = ColorForRatio(ratio);
}

void CastleHealthBar::UpdateHealthBar() {
    if (!healthSlider || !trailingHealthSlider || !lifeManager || !(lifeManager->maxHealth > BigDouble::Zero)) return;
    // Nobody sees the fills in the headless step (every regeneration tick lands
    // here twice); only whether the shield bar is up is kept.
    if (engine::Engine::headlessStep()) {
        StopAllRoutines();
        ShowShieldBar(lifeManager->currentShield > BigDouble::Zero);
        return;
    }
    const float ratio = GetHealthRatio();
    healthSlider->SetValueWithoutNotify(ratio);
    ApplyFillColor(ratio);
    // Ends the earlier trail first, or two routines would pull the slider towards different
    // targets.
    StopAllRoutines();
    if (isActiveAndEnabled()) StartRoutine(TrailTo(ratio));
    UpdateShieldBar(ratio);
}

void CastleHealthBar::ShowShieldBar(bool held) {
    // Touches the object only when its state really changes.
    if (shieldSlider && shieldSlider->gameObject()->activeSelf() != held) shieldSlider->gameObject()->SetActive(held);
}

void CastleHealthBar::SnapToCurrentHealth() {
    if (!healthSlider || !trailingHealthSlider || !lifeManager) {
        UpdateHealthBar();
        return;
    }
    if (!(lifeManager->maxHealth > BigDouble::Zero)) return;
    // A trail left running would drag the slider away from the snapped value, back towards its old
    // target.
    StopAllRoutines();
    const float ratio = GetHealthRatio();
    healthSlider->SetValueWithoutNotify(ratio);
    trailingHealthSlider->SetValueWithoutNotify(ratio);
    ApplyFillColor(ratio);
    UpdateShieldBar(ratio);
}

engine::Routine CastleHealthBar::TrailTo(float target) {
    while (trailingHealthSlider) {
        float value = trailingHealthSlider->value();
        // Each step covers only part of the gap, so the last 0.01 is closed in one jump and the
        // routine ends.
        if (std::fabs(value - target) <= 0.01f) {
            trailingHealthSlider->SetValueWithoutNotify(target);
            co_return;
        }
        // Works in both directions. At speed 2, a 0.02 second frame closes 4% of the gap, so 0.5
        // shrinks to 0.48. The clamp keeps a long frame from overshooting.
        value += (target - value) * engine::Mathf::Clamp01(engine::Time::deltaTime() * trailingSpeed);
        trailingHealthSlider->SetValueWithoutNotify(value);
        co_await engine::NextFrame();
    }
}

void CastleHealthBar::ConfigureShieldSlider() {
    engine::Slider* shield = shieldSlider.get();
    if (!shield) return;
    shield->direction = engine::Slider::Direction::LeftToRight;
    shield->minValue = 0;
    shield->maxValue = 1;
    shield->interactable = false;
    if (!healthSlider) return;
    engine::Transform& own = shield->transform();
    engine::Transform& health = healthSlider->transform();
    // Anchors, position and scale are relative to the parent, so they are copied only between
    // siblings.
    if (own.parent() != health.parent()) return;
    auto* a = engine::RectTransform::Of(shield->gameObject());
    auto* b = engine::RectTransform::Of(healthSlider->gameObject());
    if (a && b) {
        a->anchorMin = b->anchorMin;
        a->anchorMax = b->anchorMax;
        a->anchoredPosition = b->anchoredPosition;
        a->sizeDelta = b->sizeDelta;
        a->pivot = b->pivot;
    }
    // Asked on every health change: a transform left as it was keeps its change stamp.
    if (own.localScale() != health.localScale()) own.SetLocalScale(health.localScale());
    if (own.localRotationZ() != health.localRotationZ()) own.SetLocalRotationZ(health.localRotationZ());
    // Behind the health fill: drawn first among the siblings.
    if (health.GetSiblingIndex() < own.GetSiblingIndex()) own.SetSiblingIndex(health.GetSiblingIndex());
}

void CastleHealthBar::UpdateShieldBar() { UpdateShieldBar(GetHealthRatio()); }

void CastleHealthBar::UpdateShieldBar(float healthRatio) {
    if (!shieldSlider || !lifeManager) return;
    ConfigureShieldSlider();
    const bool held = lifeManager->currentShield > BigDouble::Zero;
    // The fill starts at the left edge like the health fill, which covers its first part; what
    // stays visible is the shield's share.
    shieldSlider->SetValueWithoutNotify(held ? GetShieldEndRatio(healthRatio) : 0.0f);
    ShowShieldBar(held);
}

namespace {
bool RightEdge(const engine::Slider* slider, engine::Vector3& point) {
    // Callers get a zero point whenever the result is false.
    point = {};
    if (!slider) return false;
    auto* rect = engine::RectTransform::Of(slider->gameObject());
    if (!rect) return false;
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    // The midpoint of the two right-hand corners: the edge of the whole slider, not the end of its
    // fill.
    point = (c[2] + c[3]) * 0.5f;
    return true;
}
}  // namespace

bool CastleHealthBar::TryGetHealthBarRightWorldPoint(engine::Vector3& point) const {
    return RightEdge(healthSlider.get(), point);
}

bool CastleHealthBar::TryGetShieldBarRightWorldPoint(engine::Vector3& point) const {
    // Without a shield slider the health bar's edge is used.
    return RightEdge(shieldSlider ? shieldSlider.get() : healthSlider.get(), point);
}

void CastleHealthBar::Start() {
    // With any of these references missing, the bar is neither initialised nor subscribed; the
    // shield slider is optional.
    if (!healthSlider || !trailingHealthSlider || !fillImage || !trailingFillImage || !lifeManager) return;
    for (engine::Slider* s : {healthSlider.get(), trailingHealthSlider.get()}) {
        s->minValue = 0;
        s->maxValue = 1;
        // Both sliders start at the current ratio, so no trail runs when the scene opens.
        s->SetValueWithoutNotify(GetHealthRatio());
    }
    UpdateShieldBar();
    trailingFillImage->color = TrailingColor;
    lifeSub_ = lifeManager->LifeChanged.Subscribe([this](BigDouble) { UpdateHealthBar(); });
}

// The handler captures this bar, so it must not stay subscribed after the bar is destroyed.
void CastleHealthBar::OnDestroy() { lifeSub_.Reset(); }

void CastleHealthBar::OnCloned(const engine::CloneMap& map) {
    healthSlider = map.Map(healthSlider);
    trailingHealthSlider = map.Map(trailingHealthSlider);
    shieldSlider = map.Map(shieldSlider);
    fillImage = map.Map(fillImage);
    trailingFillImage = map.Map(trailingFillImage);
    lifeSub_ = {};
}
