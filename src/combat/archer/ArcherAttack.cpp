// The archer's attack side: target finding on the range ellipse, facing, the
// attack timer that drives the attack animation, the release of pooled arrows
// (with split arrows and ice arrows), the range circle and life on hit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "combat/archer/Archer.h"
#include "combat/archer/Arrow.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/SpellManager.h"
#include "state/StatLedger.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr const char* AttackingFlag = "isAttacking";

EnemyMovement* EnemyOf(const GameObject* object) {
    return object ? object->GetComponentInParent<EnemyMovement>() : nullptr;
}

// Aims at the middle of the collider's bounds, since the transform may sit elsewhere on the enemy;
// without a collider of its own the enemy is aimed at by position.
Vector3 AimPoint(const GameObject* enemy) {
    Vector3 p = enemy->transform().position();
    if (auto* collider = enemy->GetComponent<engine::Collider2D>()) {
        engine::Vector2 c = collider->bounds().center;
        return {c.x, c.y, p.z};
    }
    return p;
}

}  // namespace

// --- start ---------------------------------------------------------------------

void Archer::SetUpAttackBeforeStats() {
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource && shotSoundClip) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        audioSource = source;
    }
    if (!spriteRenderer) spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
    if (!lineRenderer) lineRenderer = GetComponentInChildren<engine::LineRenderer>(true);
    if (!lifeManager) lifeManager = LifeManager::Instance;
    if (engine::LineRenderer* line = lineRenderer.get()) {
        line->SetEnabled(true);
        line->loop = false;  // the last point repeats the first: the ring closes itself
        // DrawRangeCircle computes world positions, so the ring does not follow the archer by
        // itself: UpdateAttackLoop redraws it when the origin moves.
        line->useWorldSpace = true;
        line->startWidth = line->endWidth = lineWidth;
        line->startColor = line->endColor = rangeColor;
        if (engine::SortingLayers::Exists(rangeSortingLayerName)) line->sortingLayerName = rangeSortingLayerName;
        DrawRangeCircle();
    }
}

void Archer::SetUpAttackAfterStats() {
    // SetFacingLeft mirrors this stored position, so it must be captured before the first turn
    // moves the fire point.
    if (firePoint) originalFirePointLocalPos = firePoint->transform().localPosition();
}

// --- every frame ------------------------------------------------------------------

void Archer::UpdateAttackLoop() {
    if (!target && !facingLocked) UpdateFacingWithoutTarget();
    if (animator) animator->speed = totalFireRate;
    if (shadowAnimator) shadowAnimator->speed = totalFireRate;
    if (target) {
        // The arrow leaves later, when the animation's release event reaches FireArrow. At a
        // totalFireRate of 2 the wait is 0.5 s, less this frame's time; the rate must be above
        // zero.
        if (fireCooldown <= 0.0f) {
            StartAttack();
            fireCooldown = 1.0f / totalFireRate;
        }
        fireCooldown -= engine::Time::deltaTime();
    } else {
        // Losing the target ends the attack, and the zero cooldown lets the next target be
        // attacked without waiting out the old interval.
        SetAttackingFlag(false);
        fireCooldown = 0;
        facingLocked = false;
    }
    Vector3 origin = GetRangeOriginPosition();
    Vector3 moved = origin - previousRangeOriginPos;
    float range = GetEffectiveRange();
    // The threshold is a squared length, 1e-10 standing for a move of 0.00001 units, so a still
    // archer with an unchanged range costs no redraw.
    if (range != previousRange || yScale != previousYScale || moved.SqrMagnitude() >= 1e-10f) DrawRangeCircle();
    UpdateAttackSpeedText();
    RefreshExpiredUpgradeDeltas();
}

float Archer::EllipseDistanceSquared(Vector3 p) const {
    return EllipseDistanceSquared(p, GetRangeOriginPosition() + rangeOffset);
}

// Undoes the vertical squash of the ellipse so that one radius fits every direction. With yScale
// 0.5, an enemy 2 units above the centre counts as 4 away and one 2 units to the side as 2. yScale
// must not be zero.
float Archer::EllipseDistanceSquared(Vector3 p, Vector3 o) const {
    float dx = p.x - o.x;
    float dy = (p.y - o.y) / yScale;
    float dz = p.z - o.z;
    return dx * dx + dy * dy + dz * dz;
}

// attackRangeOffset counts here and in FindTarget but not in DrawRangeCircle, so the attack limit
// can differ from the drawn ring. An enemy exactly on the limit is in range.
bool Archer::IsInRange(Vector3 position) const {
    return std::sqrt(EllipseDistanceSquared(position)) <= GetEffectiveRange() + attackRangeOffset;
}

bool Archer::IsInRange(const GameObject* enemy) const { return enemy && IsInRange(enemy->transform().position()); }

// Range tests and the ring share this origin, while facing and the nearest-first order of split
// arrows are measured from the archer's own transform.
Vector3 Archer::GetRangeOriginPosition() const {
    return rangeOrigin ? rangeOrigin->transform().position() : transform().position();
}

void Archer::FindTarget() {
    if (TargetManager* marks = TargetManager::Instance) {
        EnemyMovement* marked = marks->CurrentTarget.get();
        // A mark that is untargetable or out of range falls through to the nearest-enemy search,
        // so it does not leave the archer idle.
        if (marked && marked->IsTargetable() && IsInRange(marked->gameObject())) {
            target = marked->gameObject();
            return;
        }
    }
    // One walk of the registry, nothing gathered: the archer asks every frame, over the
    // whole crowd. The square root is taken only for an enemy nearer than the best so far.
    struct Search {
        const Archer* archer;
        Vector3 centre;
        float reach;
        float bestDistance = std::numeric_limits<float>::infinity();
        EnemyMovement* best = nullptr;
    } search{this, GetRangeOriginPosition() + rangeOffset, GetEffectiveRange() + attackRangeOffset};
    EnemyRegistry::VisitTargetable(
        [](void* context, EnemyMovement* enemy) {
            Search& s = *static_cast<Search*>(context);
            const float d = s.archer->EllipseDistanceSquared(enemy->transform().position(), s.centre);
            // The negated test also drops a NaN distance, and a tie keeps the enemy visited first.
            // With a reach of 5 and enemies at 7, 4 and 6, the first fails on reach without
            // becoming the best, the second is taken, and the third is dropped before any square
            // root.
            if (!(d < s.bestDistance) || std::sqrt(d) > s.reach) return;
            s.bestDistance = d;
            s.best = enemy;
        },
        &search);
    EnemyMovement* best = search.best;
    if (best) target = best->gameObject();
    else target.reset();
}

bool Archer::IsAttackTargetReady(const GameObject* candidate) {
    EnemyMovement* enemy = EnemyOf(candidate);
    return enemy && enemy->IsTargetable();
}

// A target that is still ready and in range is kept, even if a nearer enemy or a mark has
// appeared. The tests are repeated after FindTarget because the search may leave target empty.
bool Archer::HasAttackReadyTarget() {
    if (!IsAttackTargetReady(target.get()) || !IsInRange(target.get())) FindTarget();
    return IsAttackTargetReady(target.get()) && IsInRange(target.get());
}

void Archer::TryApplyMarkedASOnShot() {
    TargetManager* marks = TargetManager::Instance;
    EnemyMovement* marked = marks ? marks->CurrentTarget.get() : nullptr;
    if (marked && target && target.get() == marked->gameObject()) OnMarkedTargetHit();
}

// --- facing -----------------------------------------------------------------------

void Archer::UpdateFacingWithoutTarget() {
    float now = engine::Time::time();
    if (now < nextFacingTime) return;
    nextFacingTime = now + facingRefresh;
    Vector3 here = transform().position();
    // sensed is shared with SelectSplitArrowTargets, and its first count entries hold until the
    // next query. The circle uses awarenessRadius, not the attack ellipse, so the archer can turn
    // towards an enemy it cannot shoot yet.
    int count = engine::Physics2D::OverlapCircle({here.x, here.y}, awarenessRadius, sensed, enemyLayer);
    engine::Collider2D* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* c = sensed[static_cast<size_t>(i)];
        EnemyMovement* enemy = c ? EnemyOf(c->gameObject()) : nullptr;
        if (!enemy || !enemy->IsTargetable()) continue;
        float d = Vector3::Distance(c->transform().position(), here);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = c;
        }
    }
    if (nearest) SetFacingLeft(nearest->transform().position().x < here.x);
}

// Mirrors the stored start position rather than the current one, so repeated turns do not drift. A
// stored x of 0.4 or -0.4 gives -0.4 facing left and 0.4 facing right.
void Archer::SetFacingLeft(bool left) {
    facingLeft = left;
    if (spriteRenderer) spriteRenderer->flipX = left;
    if (shadowSpriteRenderer) shadowSpriteRenderer->flipX = left;
    if (firePoint) {
        Vector3 p = originalFirePointLocalPos;
        p.x = left ? -std::fabs(p.x) : std::fabs(p.x);
        firePoint->transform().SetLocalPosition(p);
    }
}

void Archer::SetAttackingFlag(bool attacking) {
    // By index: the name's look-up ran every frame the archer stood without a target. The
    // controller is held so its index cannot go stale; a controller without the bool keeps
    // the by-name call (and its one warning).
    auto set = [attacking](engine::Animator& a, AttackFlagId& kept) {
        const std::shared_ptr<const engine::AnimatorController>& controller = a.controller();
        // True on the first call and after a controller swap; in between the stored index is
        // reused.
        if (kept.controller != controller) {
            kept.controller = controller;
            const int id = a.ParameterId(AttackingFlag);
            const bool isBool = id >= 0 && controller->parameters()[static_cast<size_t>(id)].type ==
                                               engine::AnimatorParameterType::Bool;
            kept.id = isBool ? id : -1;
        }
        if (kept.id >= 0) a.SetBool(kept.id, attacking);
        else a.SetBool(AttackingFlag, attacking);
    };
    if (animator && animator->HasController()) set(*animator, attackFlagId_);
    if (shadowAnimator && shadowAnimator->HasController()) set(*shadowAnimator, shadowAttackFlagId_);
}

void Archer::StartAttack() {
    if (target) SetFacingLeft(target->transform().position().x < transform().position().x);
    // FireArrow lifts the lock shortly after an arrow has left, or at once when the target was
    // lost or the spawn failed.
    facingLocked = true;
    SetAttackingFlag(true);
}

engine::Routine Archer::UnlockFacingAfterShot(float delay) {
    co_await engine::WaitForSeconds(delay);
    facingLocked = false;
}

// --- the shot -------------------------------------------------------------------------

void Archer::FireArrow() {
    if (!PoolManager::Instance) return;
    // The target may have died or become untargetable since StartAttack; the shot is then dropped
    // without arrow, sound or proc. Range is not tested again, so a target that has just stepped
    // out is still shot at.
    if (!IsAttackTargetReady(target.get())) {
        target.reset();
        facingLocked = false;
        SetAttackingFlag(false);
        return;
    }
    GameObject* shotTarget = target.get();
    SetFacingLeft(shotTarget->transform().position().x < transform().position().x);
    const bool ice = IsFreezingArrowBuffActive();
    if (!TrySpawnArrowAtTarget(shotTarget, ice, false)) {
        facingLocked = false;
        return;
    }
    const StatLedger& ledger = StatLedger::Game();
    const float splitChance =
        engine::Mathf::Clamp(ledger.Sum(Stat::SplitArrowChance, SourceKind::EternalStats), 0.0f, SplitArrowChanceCap);
    const float volleyChance =
        engine::Mathf::Clamp(ledger.Sum(Stat::SplitVolley, SourceKind::EternalStats), 0.0f, SplitVolleyChanceCap);
    // The test against zero keeps a roll of exactly 0 from passing a chance of 0. The volley roll
    // is made after the split roll succeeds: with chances of 0.2 and 0.5, one shot in ten asks for
    // three extra arrows and another one in ten for SplitArrowCountPerProc.
    if (splitChance > 0.0f && engine::Random::value() <= splitChance) {
        int count = volleyChance > 0.0f && engine::Random::value() <= volleyChance ? 3 : SplitArrowCountPerProc;
        for (GameObject* other : SelectSplitArrowTargets(shotTarget, count)) TrySpawnArrowAtTarget(other, ice, true);
    }
    if (shotSoundClip && audioSource) {
        audioSource->pitch = engine::Random::Range(0.9f, 1.1f);
        audioSource->volume = DualVolumeControl::shotVolume;
        audioSource->PlayOneShot(shotSoundClip);
    }
    StartRoutine(UnlockFacingAfterShot(0.1f));
    if (arrowHasteProcChance > 0.0f && SpellManager::Instance)
        SpellManager::Instance->TryReduceRandomSpellCooldown(arrowHasteProcChance);
}

bool Archer::TrySpawnArrowAtTarget(GameObject* shotTarget, bool freezingBuffActive, bool suppressOnHitEffects) {
    PoolManager* pools = PoolManager::Instance;
    if (!IsAttackTargetReady(shotTarget) || !firePoint || !pools) return false;
    SyncStats();
    Vector3 from = firePoint->transform().position();
    Vector3 d = AimPoint(shotTarget) - from;
    float length = d.Magnitude();
    // A target on top of the fire point gives no direction: at 0.00001 units or less the vector
    // stays zero and the next test refuses the shot before the pool is touched.
    engine::Vector2 direction = length > 1e-5f ? engine::Vector2{d.x / length, d.y / length} : engine::Vector2{};
    if (!(direction.x * direction.x + direction.y * direction.y > std::numeric_limits<float>::denorm_min())) return false;
    // Turns the flight angle into the rotation of an arrow that points up when unrotated: a shot
    // straight up is 90 degrees and becomes 0, a shot to the right is 0 and becomes -90.
    float rotation = std::atan2(direction.y, direction.x) * engine::Mathf::Rad2Deg - 90.0f;

    std::string tag = ArrowPoolTag;
    GameObject* prefab = ArrowPrefab.get();
    // Without an ice prefab the ordinary arrow flies, though it is still marked as freezing below.
    if (freezingBuffActive && freezingArrowPrefab) {
        tag = PoolManager::IsBlankTag(freezingArrowPoolTag) ? std::string(DefaultIceArrowPoolTag) : freezingArrowPoolTag;
        prefab = freezingArrowPrefab.get();
        if (!pools->HasPool(tag)) pools->EnsurePool(tag, prefab, 3, true);
    }
    GameObject* shot = pools->SpawnFromPool(tag, from, rotation);
    if (!shot && prefab) shot = engine::Instantiate(prefab, from, rotation);
    if (!shot) return false;
    ++arrowsReleased;

    // The arrow keeps its body and collider (the object's first of each, found as it woke):
    // a look through the copy's components for each cost more than the rest of the set-up.
    Arrow* arrow = shot->GetComponent<Arrow>();
    engine::Rigidbody2D* body = arrow && arrow->rb ? arrow->rb.get() : shot->GetComponent<engine::Rigidbody2D>();
    if (body) {
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        body->velocity = direction * arrowSpeed;
        body->angularVelocity = 0;
    }
    engine::Collider2D* collider = arrow && arrow->myCol ? arrow->myCol.get() : shot->GetComponent<engine::Collider2D>();
    if (collider) collider->SetEnabled(true);
    if (arrow) {
        // Pooled arrows are reused, so a field left out here could carry over from an earlier
        // flight.
        arrow->damage = ArrowDamage();
        arrow->chainLightningChance = chainLightningChance;
        arrow->SetPriorityTarget(shotTarget);
        arrow->criticalChance = totalCriticalChance;
        arrow->criticalDamage = totalCriticalDamage;
        arrow->archerAppliedBurnChance = totalBurnChance;
        arrow->shatteredGuardArmorPenOnHit = std::max(0.0f, shatteredGuardArmorPenOnHitPercent) / 100.0f;
        arrow->isFreezingArrow = freezingBuffActive;
        arrow->suppressOnHitEffects = suppressOnHitEffects;
        arrow->freezingSlowDuration = activeFreezingArrowSlowDuration;
        arrow->freezingSlowMultiplier = activeFreezingArrowSlowMultiplier;
        arrow->freezingAoeRadius = std::max(Arrow::MinFreezingAoeRadius, activeFreezingArrowAoeRadius);
        arrow->AttachTrail();
    }
    return true;
}

// The reference points into keptArrowDamage_, whose value changes when a later call sees new
// factors, so callers should copy it, as TrySpawnArrowAtTarget does. With an attack of 1000 and a
// factor of 1.5, the first arrow computes 1500 and the rest of the volley reuses it.
const engine::BigDouble& Archer::ArrowDamage() {
    // The factor first: reading it brings the totals, the attack among them, up to date.
    const float factor = GetCombinedFinalDamageMultiplier();
    const uint64_t mantissa = std::bit_cast<uint64_t>(attackDamage.Mantissa());
    const int64_t exponent = attackDamage.Exponent();
    const uint32_t factorBits = std::bit_cast<uint32_t>(factor);
    KeptArrowDamage& kept = keptArrowDamage_;
    if (!kept.known || kept.attackMantissa != mantissa || kept.attackExponent != exponent || kept.factor != factorBits) {
        kept.value = attackDamage * engine::BigDouble(factor);
        kept.attackMantissa = mantissa;
        kept.attackExponent = exponent;
        kept.factor = factorBits;
        kept.known = true;
    }
    return kept.value;
}

std::vector<GameObject*> Archer::SelectSplitArrowTargets(const GameObject* primary, int maxCount) {
    std::vector<GameObject*> candidates;
    std::vector<GameObject*> chosen;
    if (maxCount < 1) return chosen;
    Vector3 here = transform().position();
    int count = engine::Physics2D::OverlapCircle({here.x, here.y}, awarenessRadius, sensed, enemyLayer);
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* c = sensed[static_cast<size_t>(i)];
        EnemyMovement* enemy = c ? EnemyOf(c->gameObject()) : nullptr;
        if (!enemy || !enemy->IsTargetable()) continue;
        GameObject* object = enemy->gameObject();
        if (object == primary || !IsInRange(object)) continue;
        // An enemy with several colliders can be reported several times; one entry per enemy is
        // enough for the passes below.
        if (std::find(candidates.begin(), candidates.end(), object) != candidates.end()) continue;
        candidates.push_back(object);
    }
    // One pass per pick, taking the nearest candidate not chosen yet: distances 3, 1 and 2 with
    // maxCount 2 give 1, then 2. When the candidates run out, the result is shorter than maxCount.
    while (static_cast<int>(chosen.size()) < maxCount) {
        GameObject* nearest = nullptr;
        float nearestDistance = std::numeric_limits<float>::infinity();
        for (GameObject* candidate : candidates) {
            if (std::find(chosen.begin(), chosen.end(), candidate) != chosen.end()) continue;
            float d = Vector3::Distance(candidate->transform().position(), here);
            if (d < nearestDistance) {
                nearestDistance = d;
                nearest = candidate;
            }
        }
        if (!nearest) break;
        chosen.push_back(nearest);
    }
    return chosen;
}

// --- the ice-arrow buff ------------------------------------------------------------------

void Archer::ApplyFreezingArrowBuff(float durationSeconds) { ApplyFreezingArrowBuff(durationSeconds, 1.0f, 0.0f); }

void Archer::ApplyFreezingArrowBuff(float durationSeconds, float slowDurationSeconds, float aoeRadiusBonus) {
    ApplyFreezingArrowBuff(durationSeconds, slowDurationSeconds, aoeRadiusBonus, 0.8f);
}

// A new call replaces the slow and the radius, even with weaker values, but cannot shorten the
// time: with an end at 10 s, a 1 s buff applied at 8 s leaves 10, while a 5 s one moves it to 13.
void Archer::ApplyFreezingArrowBuff(float durationSeconds, float slowDurationSeconds, float aoeRadiusBonus,
                                    float slowMultiplier) {
    if (!(durationSeconds > 0.0f)) return;
    activeFreezingArrowSlowDuration = std::max(0.0f, slowDurationSeconds);
    activeFreezingArrowSlowMultiplier = engine::Mathf::Clamp01(slowMultiplier);
    activeFreezingArrowAoeRadius = std::max(Arrow::MinFreezingAoeRadius, freezingArrowAoeRadius + aoeRadiusBonus);
    freezingArrowBuffEndTime = std::max(freezingArrowBuffEndTime, engine::Time::time() + durationSeconds);
}

bool Archer::IsFreezingArrowBuffActive() const { return engine::Time::time() < freezingArrowBuffEndTime; }

// --- life on hit ----------------------------------------------------------------------------

void Archer::TriggerLifeOnHitOnSuccessfulHit() {
    if (!lifeManager) lifeManager = LifeManager::Instance;
    LifeManager* life = lifeManager.get();
    if (!life) return;
    engine::BigDouble amount = life->GetLifeOnHit();
    if (amount > engine::BigDouble::Zero) life->Heal(amount);
}

// --- range circle and spotlight -------------------------------------------------------------

void Archer::DrawRangeCircle() {
    float range = GetEffectiveRange();
    Vector3 origin = GetRangeOriginPosition();
    // Recorded before the renderer check, so that an archer without a line does not return here
    // every frame through the change test in UpdateAttackLoop.
    previousRange = range;
    previousYScale = yScale;
    previousRangeOriginPos = origin;
    engine::LineRenderer* line = lineRenderer.get();
    if (!line) return;
    int n = std::max(1, segments);
    std::vector<Vector3> points;
    points.reserve(static_cast<size_t>(n) + 1);
    Vector3 centre = origin + rangeOffset;
    // Closing the ring takes n + 1 points. With 4 segments, a range of 5 and yScale 0.5, the
    // offsets from the centre are (5, 0), (0, 2.5), (-5, 0), (0, -2.5) and (5, 0) again.
    for (int i = 0; i <= n; ++i) {
        float a = (360.0f / static_cast<float>(n) * static_cast<float>(i)) * engine::Mathf::Deg2Rad;
        points.push_back({centre.x + range * std::cos(a), centre.y + range * std::sin(a) * yScale, centre.z});
    }
    line->SetPositions(std::move(points));
    ++rangeCircleDraws;
}

void Archer::UpdateRangeSpotlight() {
    if (!archerSpotlight) return;
    // Scales from the stored base, so repeated calls do not compound: a base range of 5 and an
    // effective range of 6 give 1.2 times the base scale.
    archerSpotlight->transform().SetLocalScale(baseSpotlightScale * (GetEffectiveRange() / baseArcherRange));
}

// Points the copy's references at its own parts; left alone they would still name the original's,
// and the copy would turn and animate the original archer.
void Archer::OnCloned(const engine::CloneMap& map) {
    firePoint = map.Map(firePoint);
    animator = map.Map(animator);
    shadowAnimator = map.Map(shadowAnimator);
    audioSource = map.Map(audioSource);
    spriteRenderer = map.Map(spriteRenderer);
    shadowSpriteRenderer = map.Map(shadowSpriteRenderer);
    lineRenderer = map.Map(lineRenderer);
    rangeOrigin = map.Map(rangeOrigin);
    archerSpotlight = map.Map(archerSpotlight);
}
