// Special roles the run loop and the loot boxes give ordinary enemies right after
// spawning: the overflow portal and its releases, the one-shot event enemy, the
// intro dummy, the passive patroller and the loot-box thief.
#include <algorithm>
#include <cmath>

#include "combat/enemy/EnemyBody.h"
#include "rewards/LootBoxManager.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "state/RunRequests.h"

using engine::BigDouble;
using engine::Vector2;
using engine::Vector3;

namespace {

// Anything not above 1 becomes 1, so 0.4 or a negative amount gives 1 while 250 stays 250; each
// role that takes a health value passes it through here.
BigDouble AtLeastOne(const BigDouble& h) { return h > BigDouble::One ? h : BigDouble::One; }

constexpr float PatrolY = 1.42f;
constexpr float PatrolHalfWidth = 3;
// Distance from a patrol end that already counts as arrived, so the turn can come up to 0.1 units
// early.
constexpr float PatrolArriveDistance = 0.1f;
constexpr float CastleGraceSeconds = 3;

}  // namespace

void EnemyBody::ResetSpecialRoleState() {
    isMovingAway = false;
    moveAwayTimer = 0;
    ignoreCastleForGraceTime = false;
    // Tested before the flag is cleared below: only a body that went through the escape gets its
    // collider switched on here.
    if (specialEnemyEscapeHandled) {
        // The escape switched the body off; a new spawn needs it again.
        if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
    }
    specialEnemyEscapeHandled = false;
    specialEnemySpawnStreakSnapshot = 0;
    lastEscapeFallbackCount = 0;
}

// --- portal ----------------------------------------------------------------------------

void EnemyBody::ConfigureAsOverflowPortal(const BigDouble& health) {
    // One floored value feeds the override, the maximum and the current health, so the portal
    // starts full and the three agree.
    BigDouble h = AtLeastOne(health);
    SetHealthOverrideForCurrentSpawn(h);
    isElite = false;
    isPortal = true;
    isDead = false;
    ExitAttackState();
    canMove = false;
    suppressRewardsAndProgress = false;
    isBoss = false;
    isBigEnemy = false;
    canSplit = false;
    useDeathAnimationSequence = true;
    isInvincible = false;
    // A portal stands still: zero speed, no leftover velocity and canMove off.
    speed = 0;
    SetVelocity({});
    SetAnimatorSpeed(baseAnimSpeed);
    SetAnimatorIsDead(false);
    SetAnimatorCanAttack(false);
    maxHealth = h;
    currentHealth = h;
    healthInitializedThisSpawn = true;
    RefreshHealthBar(true);
}

// Resizes a portal while keeping the damage dealt, not the percentage. At 60 of 100, a new maximum
// of 150 gives 150 - 40 = 110; without keepMissingHealth it is refilled to 150.
void EnemyBody::SetOverflowPortalMaxHealth(const BigDouble& newMaxHealth, bool keepMissingHealth) {
    BigDouble m = AtLeastOne(newMaxHealth);  // a maximum below 1 would leave a portal of 1 over 0
    BigDouble old = maxHealth > BigDouble::One ? maxHealth : m;
    // Health above the old maximum counts as nothing missing, so it never turns into extra health.
    BigDouble missing = keepMissingHealth ? BigDouble::Max(BigDouble::Zero, old - currentHealth) : BigDouble::Zero;
    maxHealth = m;
    SetHealthOverrideForCurrentSpawn(m);
    // Shrinking cannot kill the portal: with 40 missing and a new maximum of 30, the result of -10
    // is raised to 1.
    currentHealth = AtLeastOne(m - missing);
    healthInitializedThisSpawn = true;
    RefreshHealthBar(false);
}

// Makes the release an elite that moves and pays rewards. The event and reward flags are cleared
// too, so nothing set by another role carries over.
void EnemyBody::ConfigureAsOverflowPortalSpawn(const BigDouble& health) {
    BigDouble h = AtLeastOne(health);
    isBoss = false;
    isElite = true;
    isPortal = false;
    isBigEnemy = false;
    canSplit = false;
    isEventEnemy = false;
    isPassiveEventEnemy = false;
    suppressGoldRewardOnDeath = false;
    grantFullFlaskChargeOnDeath = false;
    SetHealthOverrideForCurrentSpawn(h);
    isDead = false;
    ExitAttackState();
    canMove = true;
    suppressRewardsAndProgress = false;
    isInvincible = false;
    // Comes after the role flags, so health written by type lands on the elite and not on an
    // earlier role.
    ApplyHealthOverrideToCurrentType(h);
    currentHealth = h;
    healthInitializedThisSpawn = true;
    RefreshHealthBar(true);
}

// --- event enemies and the dummy -----------------------------------------------------

void EnemyBody::ConfigureAsOneShotEventEnemy() {
    SetHealthOverrideForCurrentSpawn(BigDouble::One);
    isEventEnemy = true;
    ApplyHealthOverrideToCurrentType(BigDouble::One);
    currentHealth = BigDouble::One;
    // The bar is redrawn only if this spawn's health was already set up; the override above is
    // stored either way.
    if (healthInitializedThisSpawn) RefreshHealthBar(true);
}

// A stationary target that can be hit and killed; the caller decides whether its death counts.
// Speed and the boss, elite and portal flags keep their values.
void EnemyBody::ConfigureAsEternalIntroDummy(const BigDouble& health, bool suppressRewards) {
    BigDouble h = AtLeastOne(health);
    SetHealthOverrideForCurrentSpawn(h);
    isDead = false;
    ExitAttackState();
    suppressRewardsAndProgress = suppressRewards;
    useDeathAnimationSequence = true;
    canMove = false;
    isInvincible = false;
    SetVelocity({});
    SetAnimatorIsDead(false);
    SetAnimatorCanAttack(false);
    maxHealth = h;
    currentHealth = h;
    RefreshHealthBar(true);
}

// --- patrol ------------------------------------------------------------------------------

void EnemyBody::ConfigurePassiveEventPatrol() {
    isEventEnemy = true;
    isPassiveEventEnemy = true;
    leftPosition = {-PatrolHalfWidth, PatrolY};
    rightPosition = {PatrolHalfWidth, PatrolY};
    // The first leg crosses the middle: a start at x = -2 heads for 3, a start at x = 2 heads for
    // -3, and x = 0 goes right.
    movingRight = transform().position().x <= 0.0f;
    currentTarget = movingRight ? rightPosition : leftPosition;
    SetFacing(movingRight);
    ExitAttackState();
}

void EnemyBody::StepPassiveEventPatrol() {
    if (isDead || isSpawning) return;
    SetWalkAnimatorSpeed(false);
    // The patrol sets its position directly, so any velocity left over would add to the step.
    SetVelocity({});
    Vector3 here = transform().position();
    Vector2 to{currentTarget.x - here.x, currentTarget.y - here.y};
    float distance = to.Magnitude();
    float step = speed * GetMovementSpeedMultiplier() * engine::Time::fixedDeltaTime();
    // The last step lands on the target instead of passing it. Otherwise it covers step / distance
    // of the way: speed 2 over 0.02 seconds is 0.04 units, or 4% of a distance of 1. The zero test
    // keeps the division from running on no distance.
    Vector2 next = distance <= step || distance <= 0.0f
                       ? currentTarget
                       : Vector2{here.x, here.y} + to * (step / distance);
    transform().SetPosition({next.x, next.y, 0});
    // Measured from the new position, so the enemy turns in the same step in which it arrives.
    Vector2 left{currentTarget.x - next.x, currentTarget.y - next.y};
    if (left.Magnitude() <= PatrolArriveDistance) {
        movingRight = !movingRight;
        currentTarget = movingRight ? rightPosition : leftPosition;
        SetFacing(movingRight);
    }
}

// --- the thief -----------------------------------------------------------------------------

void EnemyBody::BeginSpecialEnemyFlee() {
    isMovingAway = true;
    moveAwayTimer = 0;
    Vector3 start = specialEnemyStartScale;
    // A negative x scale mirrors the body, so both scales take over the current sign; otherwise
    // the growth would flip the thief around.
    if (transform().localScale().x < 0) start.x = -start.x;
    Vector3 target = specialEnemyTargetScale;
    if (start.x < 0) target.x = -target.x;
    transform().SetLocalScale(start);
    auto* t = &transform();
    auto scaleTo = [this, t](Vector3 to, float seconds, engine::Ease ease) {
        return engine::Tweens::Scale(*t, to, seconds).SetEase(ease).SetTarget(this);
    };
    auto seq = engine::Sequence::Create();
    // Grows to 120% of the target size and settles back to 100%, 0.26 seconds in all.
    seq.Append(scaleTo(target * 1.2f, 0.18f, engine::Ease::OutBack)).Append(scaleTo(target, 0.08f, engine::Ease::InOutSine));
    // Set before the routine starts, since the routine only clears it. The grace lasts its own 3
    // seconds, whatever moveAwayDuration is.
    ignoreCastleForGraceTime = true;
    TryStart(EndCastleGracePeriod(CastleGraceSeconds));
}

engine::Routine EnemyBody::EndCastleGracePeriod(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    ignoreCastleForGraceTime = false;
}

// Before the flee begins the thief walks to the castle like the others; while fleeing it runs
// straight away from it; once escaped it does nothing.
void EnemyBody::StepSpecialEnemyFlee() {
    if (!isMovingAway) {
        if (!specialEnemyEscapeHandled) MoveTowardsCastle();
        return;
    }
    moveAwayTimer += engine::Time::fixedDeltaTime();
    // Checked before moving, so the step that reaches the limit ends in the escape and sets no new
    // velocity.
    if (moveAwayTimer >= moveAwayDuration) {
        HandleSpecialEnemyEscape();
        return;
    }
    Vector3 here = transform().position();
    Vector3 castle = CastlePosition();
    Vector2 away = Vector2{here.x - castle.x, here.y - castle.y}.Normalized();
    SetVelocity(away * (speed * GetMovementSpeedMultiplier()));
    SetWalkAnimatorSpeed(false);
    // Directly above or below the castle x is 0 and the facing stays, which avoids a needless
    // flip.
    if (away.x > 0) SetFacing(true);
    else if (away.x < 0) SetFacing(false);
}

void EnemyBody::HandleSpecialEnemyEscape() {
    // The escape pays out once: a second call would spawn another batch or refund again.
    if (specialEnemyEscapeHandled) return;
    specialEnemyEscapeHandled = true;
    isDead = true;  // no more hits and no death rewards
    isMovingAway = false;
    canMove = false;
    SetVelocity({});
    if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    ExitAttackState();

    // May still be null; then no batch is spawned and the refund below takes its place.
    RunRequests* spawner = enemySpawner ? enemySpawner.get() : RunRequests::Current();
    lastEscapeFallbackCount = 0;
    engine::GameObject* fallback = specialEnemyEscapeFallbackPrefab.get();
    if (fallback && spawner) {
        float lo = std::max(0.0f, specialEnemyEscapeRewardFraction);
        float hi = std::max(0.0f, specialEnemyEscapeRewardFractionMax);
        // The two fractions may be set in either order; negative ones already count as 0.
        if (lo > hi) std::swap(lo, hi);
        int amount = std::max(0, specialEnemyCurrencyAmount);
        // Both ends round down: 25 currency with fractions 0.25 and 0.5 gives 6 and 12, and the
        // upper + 1 lets 12 itself be drawn.
        int upper = static_cast<int>(std::floor(hi * static_cast<float>(amount)));
        int lower = static_cast<int>(std::floor(lo * static_cast<float>(amount)));
        int count = upper > 0 ? engine::Random::Range(lower, upper + 1) : 0;
        if (count > 0) {
            Vector2 delays = specialEnemyEscapeSpawnDelayRange;
            Vector2 speeds = specialEnemyEscapeMoveSpeedMultiplierRange;
            // Held between 0 and count, so no more enemies are asked for at once than the batch
            // holds.
            int immediate = std::min(count, std::max(0, specialEnemyEscapeImmediateFallbackCount));
            lastEscapeFallbackCount = spawner->SpawnEnemyBatchFromSpawnPanelStaggered(
                fallback, count, immediate, std::min(delays.x, delays.y), std::max(delays.x, delays.y),
                std::min(speeds.x, speeds.y), std::max(speeds.x, speeds.y), false, true);
        }
    }
    // Follows the batch, so the replacements are already requested when the thief leaves the
    // spawner.
    if (spawner) spawner->RemoveEnemyWithoutKill(gameObject());
    // Covers each way to end up with no replacements: no prefab, no spawner, a count of 0 or a
    // batch that returned none.
    if (lastEscapeFallbackCount <= 0 && LootBoxManager::Instance)
        LootBoxManager::Instance->RefundSpecialEnemySpawn(specialEnemySpawnStreakSnapshot);
    // Last, because the steps above still use this enemy's fields and game object.
    Despawn();
}
