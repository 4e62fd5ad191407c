/*
 * Drives the wisp's flight as one coroutine and turns trigger contacts into hits while it lasts.
 * RunOrbit needs a castle from Configure; it records the resting place, fixes the centre, then
 * runs approach, laps and return in that order. The trigger callbacks arrive independently of it
 * and meet it through canApplyEffect_, which RunOrbit raises for the whole flight and
 * ResetImmediate and OnDisable drop. lastEffectTimes_ holds each enemy's latest successful hit.
 */
#include "combat/pets/WispAgent.h"

#include <algorithm>
#include <cmath>

#include "app/data/TextTrim.h"
#include "combat/archer/Archer.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "pets/PetManager.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDeg = 0.01745329252f;
}  // namespace

void WispAgent::Configure(const AgentConfig& newConfig, engine::Transform* castle) {
    config_ = newConfig;
    castle_ = castle ? castle->gameObject() : nullptr;
    EnsureCollider();
}

void WispAgent::EnsureCollider() {
    if (!trigger_) {
        trigger_ = gameObject()->GetComponent<engine::CircleCollider2D>();
        if (!trigger_) trigger_ = gameObject()->AddComponent<engine::CircleCollider2D>();
    }
    trigger_->isTrigger = true;
    trigger_->radius = std::max(0.01f, config_.colliderRadius);
    // Pairs only with the enemies' layers when the passive names them.
    SetTriggerLayers(config_.enemyLayer != 0 ? config_.enemyLayer : engine::LayerMask::Everything);
}

// Routines stop first, so a suspended flight cannot move the wisp again after it is put home.
// homePosition_ starts at the origin, so SetHomePosition or a started RunOrbit must have set it
// before.
void WispAgent::ResetImmediate() {
    StopAllRoutines();
    canApplyEffect_ = false;
    isOrbiting_ = false;
    transform().SetPosition(homePosition_);
    lastEffectTimes_.clear();
}

void WispAgent::OnDisable() {
    canApplyEffect_ = false;
    lastEffectTimes_.clear();
}

// The depth comes from homePosition_, not from the castle, so the home must be set before this is
// called.
engine::Vector3 WispAgent::ResolveCenter() const {
    const engine::Vector3 base = castle_ ? castle_->transform().position() : transform().position();
    return {base.x + config_.centerOffset.x, base.y + config_.centerOffset.y, homePosition_.z};
}

// Takes a point on an upright ellipse and turns it by phi about k. The angle is the ellipse's
// parameter, not the direction seen from the centre; with radii 1.2 and 0.7 and no rotation, 0
// gives 1.2 to the right and a quarter turn gives 0.7 up.
engine::Vector3 WispAgent::EvaluateEllipse(engine::Vector3 k, float a) const {
    const float rx = std::max(0.01f, config_.ellipseRadii.x), ry = std::max(0.01f, config_.ellipseRadii.y);
    const float phi = config_.rotationDegrees * kDeg;
    return {k.x + rx * std::cos(a) * std::cos(phi) - ry * std::sin(a) * std::sin(phi),
            k.y + rx * std::cos(a) * std::sin(phi) + ry * std::sin(a) * std::cos(phi), k.z};
}

// The derivative of EvaluateEllipse by its angle: it points the way the wisp travels as the angle
// grows, and it is not normalised.
engine::Vector3 WispAgent::EvaluateEllipseTangent(float a) const {
    const float rx = std::max(0.01f, config_.ellipseRadii.x), ry = std::max(0.01f, config_.ellipseRadii.y);
    const float phi = config_.rotationDegrees * kDeg;
    const float tx = -rx * std::sin(a), ty = ry * std::cos(a);
    return {tx * std::cos(phi) - ty * std::sin(phi), tx * std::sin(phi) + ty * std::cos(phi), 0};
}

// Dividing by the radii undoes the stretch and gives the parameter EvaluateEllipse expects. With
// no rotation, a home 1.2 right and 0.7 up of the centre gives atan2(1, 1), an eighth of a turn.
float WispAgent::ComputeHomeAngle(engine::Vector3 k) const {
    const float rx = std::max(0.01f, config_.ellipseRadii.x), ry = std::max(0.01f, config_.ellipseRadii.y);
    return std::atan2((homePosition_.y - k.y) / ry, (homePosition_.x - k.x) / rx);
}

engine::Routine WispAgent::RunOrbit() {
    if (!castle_) co_return;
    // Must come before ResolveCenter and ComputeHomeAngle, which both read it.
    homePosition_ = transform().position();
    const engine::Vector3 k = ResolveCenter();
    const int laps = std::max(1, config_.laps);
    const float lap = std::max(0.05f, config_.secondsPerLap);
    const float orbit = lap * static_cast<float>(laps);
    const float omega = kTwoPi / lap;
    float theta0, entry;
    // Phase lock takes the angle from the game clock instead of the flight's own time, so wisps
    // with the same lap time keep their spacing whenever each one started: offsets of 0 and 180
    // degrees, without home angles, stay half a turn apart.
    if (config_.usePhaseLock) {
        theta0 = (config_.phaseLockUsesHomeAngle ? ComputeHomeAngle(k) : 0.0f) + config_.phaseOffsetDegrees * kDeg;
        // Aims where the clock will have the angle when the approach ends. With 2 s per lap, a
        // 0.15 s approach leads by 0.15 * pi, about 27 degrees.
        entry = config_.approachDuration > 0
                    ? theta0 + omega * static_cast<float>(engine::Time::timeAsDouble() + config_.approachDuration)
                    : theta0;
    } else {
        theta0 = config_.useHomeAngle ? ComputeHomeAngle(k) : 0.0f;
        entry = theta0;
    }
    // Raised before the approach and lowered after the return, so enemies met on those legs are
    // hit too.
    canApplyEffect_ = true;
    isOrbiting_ = true;
    if (config_.approachDuration > 0)
        co_await MoveToOrbitEntry(k, entry, config_.approachDuration);
    else
        transform().SetPosition(EvaluateEllipse(k, entry));
    float elapsed = 0;
    while (elapsed < orbit) {
        elapsed += engine::Time::deltaTime();
        // Without phase lock the clamp stops a long last frame from running past the final lap.
        // Three laps of 2 s last 6 s; at 1.5 s the angle has grown by three quarters of a turn.
        lastAngle_ = config_.usePhaseLock ? theta0 + omega * engine::Time::time() : theta0 + omega * std::min(elapsed, orbit);
        transform().SetPosition(EvaluateEllipse(k, lastAngle_));
        co_await engine::NextFrame{};
    }
    lastAngle_ = config_.usePhaseLock ? theta0 + omega * engine::Time::time() : theta0 + static_cast<float>(laps) * kTwoPi;
    transform().SetPosition(EvaluateEllipse(k, lastAngle_));
    if (config_.returnDuration > 0)
        co_await MoveTo(homePosition_, config_.returnDuration);
    else
        transform().SetPosition(homePosition_);
    canApplyEffect_ = false;
    lastEffectTimes_.clear();
    isOrbiting_ = false;
}

engine::Routine WispAgent::MoveTo(engine::Vector3 target, float duration) {
    if (duration <= 0) {
        transform().SetPosition(target);
        co_return;
    }
    const engine::Vector3 from = transform().position();
    for (float e = 0; e < duration;) {
        e += engine::Time::deltaTime();
        const float t = std::clamp(e / duration, 0.0f, 1.0f);
        transform().SetPosition(from + (target - from) * t);
        if (e < duration) co_await engine::NextFrame{};
    }
    transform().SetPosition(target);
}

// Flies a cubic Bezier curve that leaves towards the centre and arrives along the ellipse's
// tangent, so the laps continue from it without a corner.
engine::Routine WispAgent::MoveToOrbitEntry(engine::Vector3 k, float angle, float duration) {
    const engine::Vector3 start = transform().position();
    const engine::Vector3 end = EvaluateEllipse(k, angle);
    const engine::Vector3 span = end - start;
    const float dist = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    if (duration <= 0 || dist <= 0.0001f) {
        transform().SetPosition(end);
        co_return;
    }
    engine::Vector3 tangent = EvaluateEllipseTangent(angle);
    const float tl = tangent.x * tangent.x + tangent.y * tangent.y;
    engine::Vector3 inward{k.x - start.x, k.y - start.y, 0};
    float il = inward.x * inward.x + inward.y * inward.y;
    if (il <= 0.000001f) {
        // Resting on the centre: bend towards the entry point instead.
        inward = {end.x - start.x, end.y - start.y, 0};
        il = inward.x * inward.x + inward.y * inward.y;
    }
    if (tl <= 0.000001f || il <= 0.000001f) {
        co_await MoveTo(end, duration);
        co_return;
    }
    tangent = tangent * (1.0f / std::sqrt(tl));
    inward = inward * (1.0f / std::sqrt(il));
    // The handle length is 35% of the distance, at least 0.05 but capped at 60% of it: a distance
    // of 1 gives 0.35, one of 0.05 gives 0.03.
    const float h = std::min(std::max(dist * 0.35f, 0.05f), dist * 0.6f);
    const engine::Vector3 a = start + inward * h, b = end - tangent * h;
    for (float e = 0; e < duration;) {
        e += engine::Time::deltaTime();
        const float t0 = std::clamp(e / duration, 0.0f, 1.0f);
        const float t = t0 * t0 * (3 - 2 * t0);
        const float u = 1 - t;
        transform().SetPosition(start * (u * u * u) + a * (3 * u * u * t) + b * (3 * u * t * t) + end * (t * t * t));
        if (e < duration) co_await engine::NextFrame{};
    }
    transform().SetPosition(end);
}

bool WispAgent::TryApplyHitEffect(engine::Collider2D* other) {
    if (!canApplyEffect_ || !other || transform().localPosition().y > HitCeilingLocalY) return false;
    if (config_.enemyLayer != 0 && !engine::LayerMask(config_.enemyLayer).Contains(other->gameObject()->layer())) return false;
    EnemyMovement* enemy = other->gameObject()->GetComponent<EnemyMovement>();
    if (!enemy || enemy->isDead) return false;
    const double now = engine::Time::timeAsDouble();
    auto it = lastEffectTimes_.find(enemy);
    if (it != lastEffectTimes_.end() && now - it->second < std::max(0.01f, config_.effectRefreshSeconds)) return false;
    if (!ApplyHitEffect(enemy)) return false;
    // Stamped only after a success, so an effect the enemy refused is tried again at the next
    // contact instead of waiting out the refresh.
    lastEffectTimes_[enemy] = now;
    return true;
}

bool WispAgent::ApplyHitEffect(EnemyMovement* enemy) {
    if (!enemy || enemy->isDead) return false;
    if (config_.hitEffectType == HitEffectType::Burn) {
        bool dealt = false;
        const PetManager* m = config_.manager.get();
        const Archer* archer = Archer::Instance && Archer::Instance->IsAlive() ? Archer::Instance : nullptr;
        if (config_.directDamagePercent > 0 && m && archer) {
            const engine::BigDouble damage =
                m->CalculatePetPassiveDamage(config_.passiveContext, config_.directDamagePercent, archer->CalculateFinalDamage());
            if (damage > engine::BigDouble::Zero) {
                const std::string& id = MyGame::text::IsBlank(config_.directDamageSourceId)
                                            ? std::string("Wisp")
                                            : config_.directDamageSourceId;
                enemy->TakeDamageNoText(damage, id);
                dealt = true;
            }
        }
        const bool burned = enemy->TryAddBurnStack(std::max(1, config_.burnStacksPerApplication), true);
        // Either part landing counts as a hit and starts the refresh time.
        return dealt || burned;
    }
    return enemy->TryApplyMovementSlow(config_.slowDuration, config_.slowMultiplier, config_.slowTint,
                                       enemy->transform().position());
}
