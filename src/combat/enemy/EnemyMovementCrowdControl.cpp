// Crowd control on an enemy: the one exemption rule, snares and stuns (both
// immobilise), the black-hole soak, knockback, the freezing-arrow debuff, the
// timed movement slow and the sprite tint that shows them. The physics step
// reads the flags and factors set here.
#include <algorithm>

#include "combat/enemy/EnemyBody.h"
#include "combat/feedback/DamageText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

using engine::Vector3;

// --- exemption ------------------------------------------------------------------

bool EnemyBody::IsCrowdControlBlocked(CrowdControlType) const {
    // The type is not looked at: an enraged boss in an eternal wave is exempt from every kind that
    // asks here.
    return isBoss && eternalEnrageActive && IsEternalWaveActive();
}

bool EnemyBody::CanApplyCrowdControl(CrowdControlType type, Vector3 hitPosition, bool showImmuneText) {
    // The dead are refused silently; the immune text is only for a living enemy that is exempt.
    if (isDead) return false;
    if (!IsCrowdControlBlocked(type)) return true;
    if (showImmuneText) ShowCrowdControlImmuneText(hitPosition);
    return false;
}

bool EnemyBody::CanApplyCrowdControl(CrowdControlType type, bool showImmuneText) {
    return CanApplyCrowdControl(type, transform().position(), showImmuneText);
}

void EnemyBody::ShowCrowdControlImmuneText(Vector3 hitPosition) {
    if (!showDamageText) return;
    // Looked up once and kept. Without a canvas no text is tried, and the cooldown is not used up.
    if (!mainCanvas) mainCanvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!mainCanvas) return;
    float now = engine::Time::time();
    if (now - lastCrowdControlImmuneTextTime < CrowdControlImmuneTextCooldown) return;
    // Stamped before the spawn, so a failed attempt also waits out the cooldown.
    lastCrowdControlImmuneTextTime = now;
    engine::GameObject* number = TrySpawnDamageTextObject(hitPosition);
    if (auto* text = number ? number->GetComponent<DamageText>() : nullptr) text->ShowImmune();
}

// --- snare and stun ------------------------------------------------------------------

bool EnemyBody::TryApplyStun(float seconds) { return TryImmobilize(seconds, transform().position(), CrowdControlType::Stun); }

bool EnemyBody::TryApplyStun(float seconds, Vector3 hitPosition) {
    return TryImmobilize(seconds, hitPosition, CrowdControlType::Stun);
}

bool EnemyBody::TryApplySnare(float seconds) {
    return TryImmobilize(seconds, transform().position(), CrowdControlType::Snare);
}

bool EnemyBody::TryApplySnare(float seconds, Vector3 hitPosition) {
    return TryImmobilize(seconds, hitPosition, CrowdControlType::Snare);
}

// All four stun and snare calls end here. The result tells whether this call had an effect, so a
// snare on an enemy already held returns false.
bool EnemyBody::TryImmobilize(float seconds, Vector3 hitPosition, CrowdControlType type) {
    if (!(seconds > 0.0f) || isDead || !CanApplyCrowdControl(type, hitPosition, true)) return false;
    if (isSnaredOrStunned) {
        // Only stuns stack, and only on a stun.
        if (type != CrowdControlType::Stun || activeImmobilizeType != CrowdControlType::Stun) return false;
        // Extends the running stun: one ending at second 10 and hit with 2 more ends at 12. The
        // routine compares with this field every frame, so no second one is needed.
        immobilizeEndTime += seconds;
        return true;
    }
    activeImmobilizeType = type;
    // Set before the start, because the routine reads it to know when to end.
    immobilizeEndTime = engine::Time::time() + seconds;
    TryStart(ImmobilizeRoutine());
    return true;
}

engine::Routine EnemyBody::ImmobilizeRoutine() {
    // Each run keeps its own number. Whoever raises the counter afterwards makes this run give up
    // without touching the state.
    const int generation = ++immobilizeGeneration_;
    isSnaredOrStunned = true;
    RefreshCrowdControlTint();
    // Stored before the zeroing below; the other way round the enemy would get a speed of 0 back.
    snareStoredSpeed = speed;
    snareStoredAnimSpeed = AnimatorSpeed();
    hasStoredSnareValues = true;
    speed = 0;
    if (!(isSpecialEnemy && isMovingAway)) SetAnimatorSpeed(0);  // a fleeing thief keeps running on the spot
    SetVelocity({});
    while (generation == immobilizeGeneration_ && !isDead && engine::Time::time() < immobilizeEndTime)
        co_await engine::NextFrame{};
    if (generation != immobilizeGeneration_) co_return;  // cleared or replaced meanwhile
    if (!isDead) {
        if (IsCrowdControlBlocked(activeImmobilizeType)) {
            ApplyEternalEnrageSpeed();
        } else {
            speed = snareStoredSpeed;
            SetAnimatorSpeed(snareStoredAnimSpeed);
        }
    }
    EndSnareState();
}

// Ends a hold at once, giving back the stored speeds itself.
void EnemyBody::ClearSnareImmediate() {
    if (!isSnaredOrStunned) return;
    if (hasStoredSnareValues) {
        speed = snareStoredSpeed;
        SetAnimatorSpeed(snareStoredAnimSpeed);
    }
    // Makes the waiting routine leave at its next check. Otherwise it could later write old speeds
    // over newer ones.
    ++immobilizeGeneration_;
    EndSnareState();
}

void EnemyBody::EndSnareState() {
    hasStoredSnareValues = false;
    isSnaredOrStunned = false;
    immobilizeEndTime = 0;
    activeImmobilizeType = CrowdControlType::Snare;
    // Last, because the tint is chosen from the flag cleared above.
    RefreshCrowdControlTint();
}

// --- soak and knockback -----------------------------------------------------------------

void EnemyBody::SetSoakedState(bool soaked) {
    // A soak that is refused falls through to the release below, so an exempt enemy ends up free
    // to move.
    if (soaked && CanApplyCrowdControl(CrowdControlType::Soak, true)) {
        isSoaked = true;
        canMove = false;
        SetVelocity({});
        ExitAttackState();
        return;
    }
    isSoaked = false;
    canMove = true;
}

void EnemyBody::ApplyKnockback(engine::Vector2 direction, float knockbackSpeed, float seconds) {
    if (isDead || !GetComponent<engine::Rigidbody2D>()) return;
    // A direction shorter than 0.01 (0.0001 squared) has no usable heading to normalize.
    if (!(knockbackSpeed > 0.0f) || !(seconds > 0.0f) || direction.SqrMagnitude() <= 0.0001f) return;
    // Only the heading is taken from the direction; the strength comes from knockbackSpeed. A new
    // push replaces the running one.
    knockbackVelocity = direction.Normalized() * knockbackSpeed;
    isKnockbackActive = true;
    knockbackEndTime = engine::Time::time() + seconds;
}

// --- slows ----------------------------------------------------------------------------

bool EnemyBody::TryApplyFreezingArrowDebuff(float seconds, float multiplier) {
    return TryApplyFreezingArrowDebuff(seconds, multiplier, transform().position());
}

bool EnemyBody::TryApplyFreezingArrowDebuff(float seconds, float multiplier, Vector3 hitPosition) {
    if (!(seconds > 0.0f) || isDead || !CanApplyCrowdControl(CrowdControlType::Slow, hitPosition, true)) return false;
    // A new debuff replaces multiplier and end time, even when the old one was stronger or longer.
    freezingArrowSlowMultiplier = engine::Mathf::Clamp01(multiplier);
    freezingArrowSlowUntil = engine::Time::time() + seconds;
    freezingDebuffActive = true;
    return true;
}

bool EnemyBody::TryApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint) {
    return TryApplyMovementSlow(seconds, speedMultiplier, tint, transform().position());
}

bool EnemyBody::TryApplyMovementSlow(float seconds, float speedMultiplier, engine::Color tint, Vector3 hitPosition) {
    if (!(seconds > 0.0f) || isDead || !CanApplyCrowdControl(CrowdControlType::Slow, hitPosition, true)) return false;
    float m = engine::Mathf::Clamp01(speedMultiplier);
    float now = engine::Time::time();
    // The start value is kept apart from the current one, because the recovery in
    // AdvanceMovementSlow is computed from it.
    movementSlowStartMultiplier = m;
    movementSlowMultiplier = m;
    movementSlowTint = tint;
    movementSlowDuration = seconds;
    // The slow holds full strength for this part and fades over the rest; the clamp keeps the hold
    // within the duration.
    movementSlowHoldDuration = engine::Mathf::Clamp(seconds * MovementSlowHoldFraction, 0.0f, seconds);
    movementSlowStartTime = now;
    movementSlowEndTime = now + seconds;
    isMovementSlowed = true;
    RefreshCrowdControlTint();
    return true;
}

void EnemyBody::ClearMovementSlow() {
    // Remembered before the clearing, so the sprite is repainted only if there was a slow to take
    // off.
    bool wasSlowed = isMovementSlowed;
    isMovementSlowed = false;
    movementSlowMultiplier = 1;
    movementSlowStartMultiplier = 1;
    movementSlowStartTime = movementSlowDuration = movementSlowHoldDuration = movementSlowEndTime = 0;
    movementSlowTint = engine::Color::White();
    if (wasSlowed) RefreshCrowdControlTint();
}

// Runs the clocks of slow, freezing debuff and knockback; none of them has a routine of its own,
// so their expiry depends on this being called.
void EnemyBody::AdvanceMovementSlow() {
    const float now = engine::Time::time();
    if (isMovementSlowed) {
        if (isDead || now >= movementSlowEndTime) {
            ClearMovementSlow();
        } else {
            float elapsed = now - movementSlowStartTime;
            float hold = movementSlowHoldDuration;
            float ramp = movementSlowDuration - hold;
            // Full strength during the hold. The same branch takes a hold of zero or of the whole
            // duration, where there is no fade, and keeps the division below from a zero ramp.
            if (hold <= 0.0f || hold >= movementSlowDuration || elapsed <= hold || ramp <= 0.0f) {
                movementSlowMultiplier = movementSlowStartMultiplier;
            } else {
                float t = engine::Mathf::Clamp01((elapsed - hold) / ramp);
                // Climbs evenly back to 1. For a start of 0.4, a duration of 4 and a hold of 3, at
                // 3.5 seconds t is 0.5 and the multiplier 0.7.
                movementSlowMultiplier = movementSlowStartMultiplier + (1.0f - movementSlowStartMultiplier) * t;
            }
        }
    }
    if (freezingDebuffActive && now >= freezingArrowSlowUntil) {
        freezingDebuffActive = false;
        freezingArrowSlowMultiplier = 1;
    }
    if (isKnockbackActive && (isDead || now >= knockbackEndTime)) {
        isKnockbackActive = false;
        knockbackVelocity = {};
        // Takes the push's remaining velocity off, so the enemy does not slide on.
        SetVelocity({});
    }
}

bool EnemyBody::HasFrozenDeathCrowdControl() const {
    // The time is compared here as well, since the flag stays up after expiry until
    // AdvanceMovementSlow next runs.
    bool freezing = freezingDebuffActive && engine::Time::time() < freezingArrowSlowUntil;
    return isSnaredOrStunned || isMovementSlowed || isSoaked || freezing;
}

// --- tint and the spawn's clean state ------------------------------------------------------

engine::SpriteRenderer* EnemyBody::CrowdControlSprite() const { return GetComponent<engine::SpriteRenderer>(); }

void EnemyBody::RefreshCrowdControlTint() {
    engine::SpriteRenderer* sprite = CrowdControlSprite();
    if (!sprite) return;
    // A hold hides a slow, and a slow hides the base colour. When one ends, the next in line shows
    // again.
    sprite->color = isSnaredOrStunned ? snareTint : isMovementSlowed ? movementSlowTint : baseSpriteColor;
    crowdControlTintApplied_ = true;
}

void EnemyBody::ClearCrowdControlState() {
    isMovementSlowed = false;
    movementSlowStartMultiplier = 1;
    movementSlowStartTime = movementSlowDuration = movementSlowHoldDuration = movementSlowEndTime = 0;
    movementSlowTint = engine::Color::White();
    activeImmobilizeType = CrowdControlType::Snare;
    immobilizeEndTime = 0;
    hasStoredSnareValues = false;
    // A hold routine left from the last life sees a foreign number and ends without changing the
    // new one.
    ++immobilizeGeneration_;
    knockbackEndTime = 0;
    freezingArrowSlowUntil = 0;
    // Far enough back that the first immune text of this life is not held up by the cooldown.
    lastCrowdControlImmuneTextTime = -999;
    if (engine::SpriteRenderer* sprite = CrowdControlSprite()) {
        // Undo a tint of the last life before taking the sprite's own colour.
        if (crowdControlTintApplied_) sprite->color = defaultSpriteColor;
        crowdControlTintApplied_ = false;
        engine::Color own = sprite->color;
        // Full opacity is forced, so a sprite that was faded out does not pass its transparency on
        // as the default colour.
        own.a = 1;
        defaultSpriteColor = baseSpriteColor = own;
        sprite->color = own;
    }
}
