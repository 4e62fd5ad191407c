/*
 * Throws a trap from its spawn point and plants it as a field object. Launch or Initialise stores
 * the damage data and starts the throw; if neither has come by the first Update, the throw starts
 * there without them. With a target it flies a ballistic arc to a fixed aim point, otherwise in a
 * random direction. Proximity, height, a collision or the timer all end in PlantTrap, which spawns
 * the trap, passes on the bonuses and gives the projectile back.
 */
#include "combat/spells/FireTrapProjectile.h"

#include <cmath>

#include "app/pools/PoolUtils.h"
#include "combat/archer/TargetHelper.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/FireTrap.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellManager.h"

void FireTrapProjectile::Awake() {
    rb_ = GetComponent<engine::Rigidbody2D>();
    collider_ = GetComponent<engine::Collider2D>();
}

void FireTrapProjectile::OnEnable() { SpawnReset(); }

// Runs on every enable, so a reused projectile carries nothing over from its last flight.
// Initialise has to come after enabling, or its damage and rarity would be wiped here.
void FireTrapProjectile::SpawnReset() {
    spawnInitialized_ = true;
    hasPlanted_ = hasLaunched_ = wasLaunchedTowardsTarget_ = false;
    timer_ = autoPlantDelay;
    targetY_ = 0;
    target_ = nullptr;
    planted_ = nullptr;
    intendedImpactPosition_ = {};
    finalDamage = 0;
    durationBonus = 0;
    sourceId.clear();
    rarity.reset();
    if (rb_) {
        rb_->bodyType = engine::RigidbodyType2D::Dynamic;
        rb_->gravityScale = gravityScale;
        rb_->velocity = {};
        rb_->angularVelocity = 0;
    }
    if (collider_) collider_->SetEnabled(true);
}

engine::Transform* FireTrapProjectile::CastleTransform() {
    if (engine::GameObject* g = cachedCastle_.get()) return &g->transform();
    engine::GameObject* castle = engine::GameObject::FindWithTag("castle");
    if (!castle)
        if (LifeManager* life = LifeManager::Instance) castle = life->gameObject();
    // A failed search stores null, so the next call looks again; a castle that has been destroyed
    // is replaced the same way.
    cachedCastle_ = castle;
    return castle ? &castle->transform() : nullptr;
}

void FireTrapProjectile::Launch(const SpellEffectLaunch& launch) {
    Initialise(launch.damage, launch.lifetimeBonus, launch.sourceId, launch.rarity.value_or(SpellRarity::Common),
               launch.target.get());
}

void FireTrapProjectile::Initialise(const engine::BigDouble& dmg, float durBonus, std::string spellName,
                                    SpellRarity spellRarity, engine::Transform* targetOverride) {
    finalDamage = dmg;
    durationBonus = durBonus;
    sourceId = std::move(spellName);
    rarity = spellRarity;
    BeginThrow(targetOverride);
}

// Picks the target in order: the caller's choice if it can still be targeted, then the marked
// enemy in range, then the nearest targetable one. The flags make it a one-time step, so a later
// call can't redirect a trap in flight.
void FireTrapProjectile::BeginThrow(engine::Transform* targetOverride) {
    if (hasLaunched_ || hasPlanted_) return;
    hasLaunched_ = true;
    engine::GameObject* chosen = targetOverride ? targetOverride->gameObject() : nullptr;
    if (chosen && !spellfx::Targetable(spellfx::EnemyInParents(chosen))) chosen = nullptr;
    const engine::Vector3 here = transform().position();
    if (!chosen)
        if (EnemyMovement* m = TargetHelper::GetMarkedEnemy(enemySearchRadius, here)) chosen = m->gameObject();
    if (!chosen) {
        const int n = engine::Physics2D::OverlapCircle({here.x, here.y}, enemySearchRadius, targetBuffer_, enemyLayerMask);
        float best = 0;
        for (int i = 0; i < n; ++i) {
            EnemyMovement* e = targetBuffer_[i] ? spellfx::EnemyInParents(targetBuffer_[i]->gameObject()) : nullptr;
            if (!spellfx::Targetable(e)) continue;
            const engine::Vector3 p = targetBuffer_[i]->transform().position();
            const float d = std::hypot(p.x - here.x, p.y - here.y);
            // The first candidate is taken whatever its distance, which is why best can start at
            // 0.
            if (!chosen || d < best) {
                chosen = targetBuffer_[i]->gameObject();
                best = d;
            }
        }
    }
    target_ = chosen;
    if (chosen) {
        wasLaunchedTowardsTarget_ = true;
        ThrowTowardsTarget();
    } else {
        ThrowTrap();
    }
}

// Moves a point that lies too near the castle straight outward to the minimum distance: with the
// castle at (0, 0) and a minimum of 2, (0.5, 0) becomes (2, 0). A point practically on the castle
// has no direction of its own, so the fallback point gives one, then the projectile's position,
// and at last plain right.
engine::Vector2 FireTrapProjectile::KeepAwayFromCastle(engine::Vector2 point, engine::Vector2 fallbackFrom) const {
    engine::Transform* castle = CastleTransform();
    if (!castle || minimumCastlePlantDistance <= 0) return point;
    const engine::Vector3 c3 = castle->position();
    const engine::Vector2 c{c3.x, c3.y};
    const engine::Vector2 d = point - c;
    if (d.Magnitude() >= minimumCastlePlantDistance) return point;
    engine::Vector2 dir{1, 0};
    const engine::Vector3 here = transform().position();
    if (d.Magnitude() > 0.001f) dir = d.Normalized();
    else if ((fallbackFrom - c).SqrMagnitude() > 1e-6f) dir = (fallbackFrom - c).Normalized();
    else if ((engine::Vector2{here.x, here.y} - c).SqrMagnitude() > 1e-6f) dir = (engine::Vector2{here.x, here.y} - c).Normalized();
    return c + dir * minimumCastlePlantDistance;
}

engine::Vector2 FireTrapProjectile::AimPointFor(engine::Transform* target) const {
    if (!target) return {};
    EnemyMovement* e = spellfx::EnemyInParents(target);
    engine::Transform& from = e ? e->transform() : *target;
    const engine::Vector3 centre = spellfx::ColliderCentre(from);
    engine::Vector2 p{centre.x, centre.y - targetYOffset};
    // The condition covers both parts, so a target without an EnemyMovement gets the non-boss
    // offset.
    p.y += e && e->isBoss ? bossTargetPlantYOffset : nonBossTargetPlantYOffset;
    const engine::Vector3 t3 = target->position();
    const engine::Vector2 targetPos{t3.x, t3.y};
    if (engine::Transform* castle = CastleTransform(); castle && targetedPlantPullTowardsCastle > 0) {
        const engine::Vector3 c3 = castle->position();
        const engine::Vector2 c{c3.x, c3.y};
        const float dist = (c - p).Magnitude();
        if (dist > 0.001f) {
            // The pull stops at the minimum distance: 5 away with a minimum of 2 leaves 3, so a
            // pull of 4 moves the point by 3 only.
            const float allowed = std::max(dist - std::max(minimumCastlePlantDistance, 0.0f), 0.0f);
            const float move = std::min(targetedPlantPullTowardsCastle, allowed);
            if (move > 0) p += (c - p).Normalized() * move;
        }
    }
    // Still needed after the pull, for an aim point that was inside the minimum distance from the
    // start.
    return KeepAwayFromCastle(p, targetPos);
}

void FireTrapProjectile::ThrowTowardsTarget() {
    engine::Transform* t = target_.get() ? &target_.get()->transform() : nullptr;
    const engine::Vector2 aim = AimPointFor(t);
    intendedImpactPosition_ = aim;
    const engine::Vector3 here = transform().position();
    const engine::Vector2 delta{aim.x - here.x, aim.y - here.y};
    // Compares squares, so this means closer than 0.1 units, where an arc makes no sense.
    if (delta.SqrMagnitude() < 0.01f) return PlantTrap();
    const float g = rb_ ? spellfx::GravityFor(rb_->gravityScale) : 0;
    const engine::Vector2 v = spellfx::BallisticVelocity(delta, launchAngle, g, fallbackThrowSpeed, true);
    if (rb_) rb_->velocity = v;
    float estimate = 0;
    // Gravity doesn't change the sideways speed, so distance over speed gives the flight time. A
    // nearly vertical throw has no such measure and uses the straight distance over the launch
    // speed.
    if (std::fabs(delta.x) > 0.01f && std::fabs(v.x) > 0.01f) estimate = std::fabs(delta.x / v.x);
    else if (v.SqrMagnitude() > 0.01f) estimate = delta.Magnitude() / v.Magnitude();
    // Only ever lengthens the timer, so a long throw isn't planted halfway: 6 units at a sideways
    // speed of 2 take 3 seconds, giving at least 3.25.
    if (estimate > 0) timer_ = std::max(timer_, estimate + 0.25f);
}

void FireTrapProjectile::ThrowTrap() {
    // Throws to the right or the left with equal chance; the gap from 75 to 105 degrees keeps it
    // from going almost straight up.
    const float deg = engine::Random::value() < 0.5f ? engine::Random::Range(35.0f, 75.0f)
                                                      : engine::Random::Range(105.0f, 145.0f);
    const float speed = engine::Random::Range(minThrowForce, maxThrowForce);
    const float r = deg * engine::Mathf::Deg2Rad;
    if (rb_) rb_->velocity = engine::Vector2{std::cos(r), std::sin(r)} * speed;
}

void FireTrapProjectile::Update() {
    if (hasPlanted_) return;
    if (!hasLaunched_) BeginThrow(nullptr);
    // Checked again because BeginThrow plants at once when the target is very close.
    if (hasPlanted_) return;
    timer_ -= engine::Time::deltaTime();
    if (timer_ <= 0) return PlantTrap();
    const engine::Vector3 p = transform().position();
    if (wasLaunchedTowardsTarget_) {
        if (std::hypot(p.x - intendedImpactPosition_.x, p.y - intendedImpactPosition_.y) <= plantProximity) PlantTrap();
        return;
    }
    if (p.y >= minPlantY && p.y <= maxPlantY) {
        // Zero stands for not drawn yet; the height is picked inside the band and kept, so it
        // doesn't jump from frame to frame.
        if (targetY_ == 0) targetY_ = engine::Random::Range(minPlantY, maxPlantY);
        if (p.y <= targetY_) PlantTrap();
    }
}

void FireTrapProjectile::OnCollisionEnter2D(engine::Collider2D*) {
    if (!hasPlanted_) PlantTrap();
}

void FireTrapProjectile::PlantTrap() {
    if (hasPlanted_) return;
    // Set before anything is spawned, so a collision arriving meanwhile can't plant a second trap.
    hasPlanted_ = true;
    if (rb_) {
        rb_->velocity = {};
        rb_->angularVelocity = 0;
    }
    if (engine::GameObject* templ = fireTrapTemplate.get()) {
        const engine::Vector3 here = transform().position();
        engine::Vector2 at{here.x, here.y};
        // A targeted trap lands on its aim point even if the timer or a collision ended the flight
        // elsewhere; that point has already been kept off the castle, while a free throw is
        // corrected here.
        at = wasLaunchedTowardsTarget_ ? intendedImpactPosition_ : KeepAwayFromCastle(at, at);
        SpellManager* spells = SpellManager::Instance;
        engine::Transform* parent = spells ? spells->ResolveWorldParent() : nullptr;
        if (engine::GameObject* g = PoolUtils::Spawn(templ, {at.x, at.y, here.z}, 0, parent)) {
            planted_ = g;
            if (auto* trap = g->GetComponent<FireTrap>())
                trap->ApplyBonuses(finalDamage, durationBonus, sourceId, rarity.value_or(SpellRarity::Common));
            if (spells) spells->Register(SpellManager::FieldKind::FireTrap, g);
        }
    }
    // Reached without a template as well, so the projectile never stays behind.
    PoolUtils::DespawnOrDestroy(gameObject());
}

