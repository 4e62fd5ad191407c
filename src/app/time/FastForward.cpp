/*
 * Combines a manual speed and named bonuses into one factor and hands it to TimeScaleArbiter.
 * Setters change their part of the state and call Reapply, which computes the product;
 * ApplyTimeScale then drops unchanged results, writes the new one and switches the collision modes
 * of bodies when normal speed is crossed. Awake must have claimed the instance before enabling or
 * disabling has any effect.
 */
#include "app/time/FastForward.h"

#include <algorithm>
#include <cmath>

#include "app/time/TimeScaleArbiter.h"
#include "engine/core/Time.h"

namespace {

// Factors up to this count as normal speed, so a product that rounds to slightly over 1 does not
// switch the bodies.
constexpr float kNormalCeiling = 1.0001f;

bool ApproximatelyEqual(float a, float b) {
    const float larger = std::max(std::fabs(a), std::fabs(b));
    // The tolerance grows with the values, about 0.000002 at a factor of 2; the 1e-9 floor covers
    // values near zero.
    return std::fabs(a - b) < std::max(0.000001f * larger, 1e-9f);
}

}  // namespace

void FastForward::Awake() {
    if (!ClaimInstance()) return;
    awake = true;
    baseFixed = engine::Time::fixedDeltaTime();
    manualFactor = 1.0f;
    // The speed, not the scale: a pause holding it at 0 is not the speed to start from.
    currentAppliedFactor = std::max(MinFactor, TimeScaleArbiter::GameSpeed());
    additiveBonuses.clear();
    // If the arbiter still holds 2 from before, this sees 1 against 2 and writes 1; if both are 1
    // it does nothing.
    Reapply();
}

void FastForward::OnEnable() {
    if (awake) Reapply();
}

void FastForward::OnDisable() {
    // An instance that lost the claim never set awake, so disabling it cannot reset the speed of
    // the one in charge.
    if (!awake) return;
    TimeScaleArbiter::SetGameSpeed(1.0f);
    engine::Time::SetFixedDeltaTime(baseFixed);
    if (boostCCD) RestoreCollisionModes();
    // Bonuses do not survive a disable; their sources have to set them again.
    additiveBonuses.clear();
    isToggledOn = false;
    manualFactor = 1.0f;
    currentAppliedFactor = 1.0f;
    OnSpeedChanged.Raise();
}

void FastForward::OnDestroy() { ReleaseInstance(); }

void FastForward::Toggle() {
    const bool wasOn = isToggledOn;
    isToggledOn = !isToggledOn;
    // SetManualFactor works the toggle state out again from the factor, so with a fastFactor of 1
    // the toggle ends up off.
    SetManualFactor(wasOn ? 1.0f : fastFactor);
}

void FastForward::SetManualFactor(float factor) {
    // An infinity would pass the lower limit below, so non-finite input becomes normal speed.
    if (!std::isfinite(factor)) factor = 1.0f;
    manualFactor = std::max(MinFactor, factor);
    isToggledOn = manualFactor > 1.0f;
    Reapply();
    // Reapply has already raised this if the applied factor changed, so a listener can run twice
    // for one call.
    OnSpeedChanged.Raise();
}

void FastForward::UI_SetSpeed(float factor) { SetManualFactor(std::max(MinFactor, factor)); }

void FastForward::UI_SetSpeedNormalized(float t) {
    // NaN fails both comparisons and keeps this lowest speed. Within range, t = 0.2 gives 0.25 +
    // 0.75 = 1.
    float factor = 0.25f;
    if (t > 1.0f) factor = 4.0f;
    else if (t >= 0.0f) factor = 0.25f + 3.75f * t;
    SetManualFactor(factor);
}

void FastForward::SetAdditiveBonus(const std::string& sourceId, float bonus) {
    // Written as a negation so that NaN also removes the bonus.
    if (!(bonus > 0.0f)) {
        RemoveAdditiveBonus(sourceId);
        return;
    }
    auto at = std::find_if(additiveBonuses.begin(), additiveBonuses.end(),
                           [&](const auto& entry) { return entry.first == sourceId; });
    if (at != additiveBonuses.end()) at->second = bonus;
    else additiveBonuses.emplace_back(sourceId, bonus);
    Reapply();
}

void FastForward::RemoveAdditiveBonus(const std::string& sourceId) {
    auto at = std::find_if(additiveBonuses.begin(), additiveBonuses.end(),
                           [&](const auto& entry) { return entry.first == sourceId; });
    if (at == additiveBonuses.end()) return;
    additiveBonuses.erase(at);
    Reapply();
}

float FastForward::GetTotalAdditiveBonus() const {
    float total = 0.0f;
    for (const auto& [id, bonus] : additiveBonuses)
        if (bonus > 0.0f) total += bonus;
    return total;
}

// Bonuses add up before they multiply: a manual 2 with bonuses of 0.25 and 0.25 gives 2 * 1.5 = 3.
void FastForward::Reapply() { ApplyTimeScale(std::max(MinFactor, manualFactor * (1.0f + GetTotalAdditiveBonus()))); }

void FastForward::ApplyTimeScale(float factor) {
    if (ApproximatelyEqual(factor, currentAppliedFactor)) return;
    const float previous = currentAppliedFactor;
    currentAppliedFactor = factor;
    TimeScaleArbiter::SetGameSpeed(factor);
    engine::Time::SetFixedDeltaTime(baseFixed);
    if (boostCCD) {
        // Record the bodies' own modes only on the way up from normal speed: a change
        // between two fast factors would otherwise record the continuous mode itself.
        if (factor > kNormalCeiling) {
            if (previous <= kNormalCeiling) SwitchToContinuous();
        } else {
            RestoreCollisionModes();
        }
    }
    OnSpeedChanged.Raise();
}

void FastForward::SwitchToContinuous() {
    rb2D.clear();
    if (!collectBodies) return;
    bodyScratch.clear();
    collectBodies(bodyScratch);
    for (engine::Rigidbody2D* body : bodyScratch) {
        if (!body) continue;
        // The body's own mode has to be recorded before the next line overwrites it.
        rb2D.emplace_back(body, body->collisionDetectionMode);
        body->collisionDetectionMode = engine::CollisionDetectionMode2D::Continuous;
    }
}

void FastForward::RestoreCollisionModes() {
    for (auto& [body, mode] : rb2D)
        if (body) body->collisionDetectionMode = mode;
}
