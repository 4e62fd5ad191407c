/*
 * Throws a grenade at one enemy and, when it goes off, spawns a blast that damages enemies inside
 * an ellipse. Launch fills in the cast data and throws; after that nearness to the aimed point, a
 * collision or the fuse leads to Explode, which fills in the blast and activates it. The flags
 * thrown_ and hasExploded_ keep this to one throw and one blast per use, and OnEnable resets them.
 */
#include "combat/spells/GrenadeProjectile.h"

#include <algorithm>
#include <cmath>

#include "app/pools/PoolUtils.h"
#include "combat/archer/TargetHelper.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManager.h"

// ---- explosion -------------------------------------------------------------------------

void GrenadeExplosion::Awake() { baseExplosionSize_ = explosionSize; }

// Explode enlarges explosionSize in place, so a reused blast must start from its base size.
// Otherwise a 20% bonus would grow to 44% on the second use.
void GrenadeExplosion::OnEnable() {
    activated_ = false;
    explosionSize = baseExplosionSize_;
}

// Damage is dealt once, immediately, so all fields must be filled in beforehand. The object then
// stays for its duration and removes itself.
void GrenadeExplosion::Activate() {
    if (activated_) return;
    activated_ = true;
    lastHits_ = 0;
    const engine::Vector3 c = transform().position();
    // explosionSize holds half extents, hence the doubling for the box query. The floor prevents
    // division by zero.
    const float hw = std::max(explosionSize.x, 0.0001f), hh = std::max(explosionSize.y, 0.0001f);
    const int n = engine::Physics2D::OverlapBox({c.x, c.y}, {hw * 2, hh * 2}, 0, overlapBuffer_, enemyLayerMask);
    for (int i = 0; i < n; ++i) {
        engine::Collider2D* col = overlapBuffer_[i];
        EnemyMovement* enemy = col ? spellfx::EnemyOn(col->gameObject()) : nullptr;
        if (!enemy) continue;
        const engine::Vector3 p = enemy->transform().position();
        const float dx = (p.x - c.x) / hw, dy = (p.y - c.y) / hh;
        // The box query also finds its corners; this keeps only positions inside the ellipse. With
        // half extents 2 and 1, an enemy offset by (1.5, 0.8) scores 0.5625 + 0.64 = 1.2025 and is
        // spared.
        if (dx * dx + dy * dy > 1) continue;
        enemy->TakeDamage(baseDamage, sourceId, rarity, false, c);
        ++lastHits_;
    }
    StartRoutine(LeaveAfter(duration));
}

engine::Routine GrenadeExplosion::LeaveAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    PoolUtils::DespawnOrDestroy(gameObject());
}

// ---- grenade ---------------------------------------------------------------------------

void GrenadeProjectile::Awake() { rb_ = GetComponent<engine::Rigidbody2D>(); }

engine::Transform* GrenadeProjectile::target() const {
    engine::GameObject* g = target_.get();
    return g ? &g->transform() : nullptr;
}

void GrenadeProjectile::OnEnable() { SpawnReset(); }

void GrenadeProjectile::SpawnReset() {
    hasExploded_ = false;
    timer_ = explosionDelay;
    wasLaunchedTowardsTarget_ = false;
    thrown_ = false;
    target_ = nullptr;
    intendedImpactPosition_ = {};
    FinalDamage = 0;
    spellLevel = 0;
    sourceId.clear();
    rarity.reset();
    // Explode leaves the body kinematic, so a reused grenade must become dynamic again to fly.
    if (rb_) {
        rb_->bodyType = engine::RigidbodyType2D::Dynamic;
        rb_->gravityScale = gravityScale;
        rb_->velocity = {};
    }
}

void GrenadeProjectile::Launch(const SpellEffectLaunch& launch) {
    Initialize(launch.damage, launch.level, launch.sourceId, launch.rarity);
}

// The data is stored before the throw because a target at point-blank range makes the grenade
// explode within this call. A later call updates the data without throwing again.
void GrenadeProjectile::Initialize(const engine::BigDouble& damage, int level, std::string source,
                                   std::optional<SpellRarity> r) {
    FinalDamage = damage;
    spellLevel = level;
    sourceId = std::move(source);
    rarity = r;
    if (!thrown_ && !hasExploded_) PickTargetAndThrow();
}

// Prefers a targetable marked enemy, then the nearest by squared distance. thrown_ is set even if
// nothing is found, so the search isn't repeated each frame.
void GrenadeProjectile::PickTargetAndThrow() {
    thrown_ = true;
    const engine::Vector3 here = transform().position();
    EnemyMovement* marked = TargetHelper::GetMarkedEnemy(enemySearchRadius, here);
    engine::GameObject* chosen = spellfx::Targetable(marked) ? marked->gameObject() : nullptr;
    if (!chosen) {
        const int n = engine::Physics2D::OverlapCircle({here.x, here.y}, enemySearchRadius, targetBuffer_, enemyLayerMask);
        float best = 0;
        for (int i = 0; i < n; ++i) {
            engine::Collider2D* c = targetBuffer_[i];
            if (!c || !spellfx::EnemyOn(c->gameObject())) continue;
            const engine::Vector3 p = c->transform().position();
            const float d = (p.x - here.x) * (p.x - here.x) + (p.y - here.y) * (p.y - here.y);
            if (!chosen || d < best) {
                chosen = c->gameObject();
                best = d;
            }
        }
    }
    target_ = chosen;
    if (!chosen) return;  // falls where it was spawned
    wasLaunchedTowardsTarget_ = true;
    Throw();
}

// Aims at the collider's centre where there is one, lowered by targetYOffset. Without a target the
// last aimed point stands.
engine::Vector2 GrenadeProjectile::AimPoint() const {
    engine::Transform* t = target();
    if (!t) return intendedImpactPosition_;
    engine::Vector3 p = t->position();
    if (EnemyMovement* e = spellfx::EnemyOn(t->gameObject()); e && spellfx::OwnCollider(t->gameObject()))
        p = spellfx::ColliderCentre(*t);
    return {p.x, p.y - targetYOffset};
}

void GrenadeProjectile::Throw() {
    const engine::Vector3 here = transform().position();
    const engine::Vector2 a = AimPoint();
    intendedImpactPosition_ = a;
    const engine::Vector2 d{a.x - here.x, a.y - here.y};
    // The squared limit of 0.01 means within 0.1 units: no arc is needed, so it goes off on the
    // spot.
    if (d.SqrMagnitude() < 0.01f) return Explode();
    const float g = rb_ ? spellfx::GravityFor(rb_->gravityScale) : 0;
    const engine::Vector2 v = spellfx::BallisticVelocity(d, launchAngle, g, fallbackThrowSpeed, true);
    if (rb_) rb_->velocity = v;
}

void GrenadeProjectile::Update() {
    if (hasExploded_) return;
    // Spawned by hand without a cast: it goes off on its own after a frame.
    if (!thrown_) PickTargetAndThrow();
    // Checked again because the throw above may already have exploded the grenade.
    if (hasExploded_) return;
    if (wasLaunchedTowardsTarget_) {
        const engine::Vector3 p = transform().position();
        const float dx = p.x - intendedImpactPosition_.x, dy = p.y - intendedImpactPosition_.y;
        // Measured against the point fixed at the throw, so an enemy that walks away doesn't take
        // the blast with it.
        if (std::sqrt(dx * dx + dy * dy) <= explosionProximity) return Explode();
    }
    // The fuse also covers grenades that had no target or missed their point.
    timer_ -= engine::Time::deltaTime();
    if (timer_ <= 0) Explode();
}

void GrenadeProjectile::OnCollisionEnter2D(engine::Collider2D*) {
    // Contacts before the throw are ignored, so touching something at the spawn point doesn't set
    // it off.
    if (!hasExploded_ && thrown_) Explode();
}

void GrenadeProjectile::Explode() {
    if (hasExploded_) return;
    hasExploded_ = true;
    if (rb_) {
        rb_->velocity = {};
        rb_->bodyType = engine::RigidbodyType2D::Kinematic;
    }
    if (engine::GameObject* templ = explosionEffectTemplate.get()) {
        float bonus = SpellExtensions::GetGrenadeSizeBonus(spellLevel);
        SpellManager* spells = SpellManager::Instance;
        engine::Transform* parent = spells ? spells->ResolveWorldParent() : nullptr;
        if (engine::GameObject* fx = PoolUtils::Spawn(templ, transform().position(), 0, parent)) {
            // A bonus of 0.25 scales both the visuals and the damage area by 1.25, so half extents
            // of 2 become 2.5. This has to come after the spawn, since enabling the blast resets
            // its size.
            fx->transform().SetLocalScale({1 + bonus, 1 + bonus, 1 + bonus});
            if (auto* blast = fx->GetComponent<GrenadeExplosion>()) {
                blast->baseDamage = FinalDamage;
                blast->sourceId = sourceId;
                blast->rarity = rarity;
                blast->explosionSize = blast->explosionSize * (1 + bonus);
                blast->Activate();
            } else {
                // Without the blast component nothing would remove this effect later.
                PoolUtils::DespawnOrDestroy(fx);
            }
        }
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}

