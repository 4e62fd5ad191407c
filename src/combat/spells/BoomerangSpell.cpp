/*
 * Moves the boomerang with one coroutine and settles its hits in a trigger callback. Initialize
 * resets the state, borrows two trails and starts MainRoutine, which alternates a swerve with a
 * homing flight until the bounces are spent or no target is left, then flies home and gives the
 * object back. The two sides meet in hitRegistered_: the callback sets it, and the flight sees it
 * on its next pass and counts the bounce. The collider is on only in the last stretch of a flight,
 * so swerving and returning deal no damage.
 */
#include "combat/spells/BoomerangSpell.h"

#include <algorithm>
#include <cmath>

#include "app/boot/SafeRoutineRunner.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/TrailPoolHelper.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer2D.h"
#include "app/pools/PoolUtils.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/SpellManager.h"

// One buffer serves every boomerang, which spares a new list for each query. Its contents last
// only until the next query, so use them at once and never hold them across a co_await.
std::vector<EnemyMovement*>& BoomerangSpell::EnemyBuffer() {
    static std::vector<EnemyMovement*> buffer = [] {
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    return buffer;
}

// An object can still exist while it is switched off, so a non-null pointer alone does not mean
// that it is on the field.
bool BoomerangSpell::Present(engine::GameObject* g) { return g && g->activeInHierarchy(); }

engine::Transform* BoomerangSpell::currentTarget() const {
    engine::GameObject* g = currentTarget_.get();
    return g ? &g->transform() : nullptr;
}

void BoomerangSpell::Awake() {
    col_ = GetComponent<engine::Collider2D>();
    if (col_) col_->SetEnabled(false);
    sr_ = GetComponent<engine::SpriteRenderer>();
}

// Runs on enabling and again in Initialize, because a reused object keeps the fields of its last
// throw. A leftover poolReturnQueued_ would make DestroySelf return early, and a leftover
// forceReturn_ would send the boomerang straight home.
void BoomerangSpell::ResetCounters() {
    bouncesDone_ = enemiesHit_ = 0;
    hitRegistered_ = forceReturn_ = poolReturnQueued_ = returning_ = false;
}

void BoomerangSpell::StartSpin() {
    // OnEnable and Initialize both start a spin; without this, two endless tweens would drive the
    // same rotation.
    engine::Tween::Kill(gameObject());
    transform().SetRotationZ(0);
    engine::Tweens::RotateZ(transform(), 360, 0.33f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart);
}

void BoomerangSpell::OnEnable() {
    ResetCounters();
    momentumDamageBonus_ = 0;
    if (col_) col_->SetEnabled(false);
    StartSpin();
}

void BoomerangSpell::OnDisable() {
    engine::Tween::Kill(gameObject());
    if (col_) col_->SetEnabled(false);
    StopAllRoutines();
    // After DestroySelf these calls find empty slots and do nothing; they matter when the object
    // is switched off in mid-flight.
    ReleaseTrail(trailA_, trailHelperA_, trailDestructionDelay);
    ReleaseTrail(trailB_, trailHelperB_, trailDestructionDelay);
}

void BoomerangSpell::Launch(const SpellEffectLaunch& launch) {
    Initialize(launch.origin, launch.target.get(), launch.damage, launch.bounces, launch.sourceId, launch.rarity,
               launch.momentumBonus);
}

void BoomerangSpell::Initialize(engine::Vector3 archerPos, engine::Transform* firstTarget, const engine::BigDouble& dmg,
                                int scaledMaxBounces, std::string sourceId, std::optional<SpellRarity> rarity,
                                float momentumBonus) {
    archerPosition_ = archerPos;
    transform().SetPosition(archerPos);
    currentTarget_ = firstTarget ? firstTarget->gameObject() : nullptr;
    // A first target that cannot be hit is dropped here. MainRoutine then skips the opening swerve
    // and looks for another enemy at once.
    if (EnemyMovement* e = spellfx::EnemyOn(currentTarget_.get()); e && !e->IsTargetable()) currentTarget_ = nullptr;
    damageAmount = dmg / engine::BigDouble(3.0);
    // A cast that asks for 0 bounces or fewer still gets one hit.
    maxBounces = std::max(1, scaledMaxBounces);
    momentumDamageBonus_ = std::clamp(momentumBonus, 0.0f, 1.0f);
    sourceId_ = std::move(sourceId);
    rarity_ = rarity;
    ResetCounters();
    if (!col_) col_ = GetComponent<engine::Collider2D>();
    if (col_) col_->SetEnabled(false);
    if (!sr_) sr_ = GetComponent<engine::SpriteRenderer>();
    SetLayers(false);
    StartSpin();
    AcquireTrail(trailA_, trailHelperA_, boomerangTrailTemplate.get(), trailPoolTagFallback, trailALocalOffset);
    // Without a second template both trails are made from the first one.
    engine::GameObject* second = boomerangTrailTemplate2.get() ? boomerangTrailTemplate2.get() : boomerangTrailTemplate.get();
    AcquireTrail(trailB_, trailHelperB_, second, trailPoolTagFallback2, trailBLocalOffset);
    // Comes last because the routine reads the target, the limit and the flags set above.
    StartRoutine(MainRoutine());
}

// The bonus grows with the hits already landed and is full on the last permitted one. With
// maxBounces 3 and a bonus of 0.5, the three hits deal 1, 1.25 and 1.5 times the damage. A limit
// of 1 leaves early, which also avoids a division by zero.
float BoomerangSpell::GetMomentumDamageMultiplier() const {
    if (momentumDamageBonus_ <= 0 || maxBounces <= 1) return 1;
    const float f = std::clamp(static_cast<float>(enemiesHit_) / static_cast<float>(maxBounces - 1), 0.0f, 1.0f);
    return 1 + momentumDamageBonus_ * f;
}

bool BoomerangSpell::AnyEnemiesLeft() {
    auto& buffer = EnemyBuffer();
    EnemyRegistry::GetActiveEnemies(&buffer, true);
    for (EnemyMovement* e : buffer)
        if (e && e->IsTargetable()) return true;
    return false;
}

// The TargetManager's current target wins over distance, so the same enemy can be chosen again
// after each swerve. Otherwise the nearest targetable enemy in the x-y plane is taken. Null ends
// the main loop.
engine::Transform* BoomerangSpell::FindNextEnemy() {
    if (TargetManager* tm = TargetManager::Instance) {
        EnemyMovement* marked = tm->CurrentTarget.get();
        if (marked && marked->IsTargetable()) return &marked->transform();
    }
    auto& buffer = EnemyBuffer();
    EnemyRegistry::GetActiveEnemies(&buffer, true);
    const engine::Vector3 here = transform().position();
    EnemyMovement* best = nullptr;
    float bestD = 0;
    for (EnemyMovement* e : buffer) {
        if (!e || !e->IsTargetable()) continue;
        const engine::Vector3 p = e->transform().position();
        const float d = std::hypot(p.x - here.x, p.y - here.y);
        if (!best || d < bestD) {
            best = e;
            bestD = d;
        }
    }
    return best ? &best->transform() : nullptr;
}

void BoomerangSpell::SetLayers(bool toBack) {
    currentLayer_ = toBack ? backLayerName : frontLayerName;
    // The renderers are looked up on each call, since the trails come and go as children.
    for (engine::Renderer2D* r : gameObject()->GetComponentsInChildren<engine::Renderer2D>(true))
        r->sortingLayerName = currentLayer_;
}

engine::Routine BoomerangSpell::MainRoutine() {
    while (true) {
        if (forceReturn_ || bouncesDone_ >= maxBounces || !AnyEnemiesLeft()) break;
        if (engine::GameObject* t = currentTarget_.get(); Present(t)) {
            EnemyMovement* e = spellfx::EnemyOn(t);
            // Swerves only off something that can still be hit; once the last enemy has fallen,
            // the boomerang goes straight for the next one.
            if (!e || e->IsTargetable()) co_await DoRandomBounceAway();
        }
        // Chosen after the swerve and from the new position, so the nearest enemy may differ from
        // the one just hit.
        engine::Transform* next = FindNextEnemy();
        currentTarget_ = next ? next->gameObject() : nullptr;
        if (!next) break;
        co_await DoFlightTowardsEnemy(currentTarget_);
    }
    co_await ReturnToArcher();
    DestroySelf();
}

// Drifts along one random straight line for randomBounceTime and stops early when the target is
// lost. Only the speed changes on the way.
engine::Routine BoomerangSpell::DoRandomBounceAway() {
    const auto lost = [this] {
        engine::GameObject* t = currentTarget_.get();
        if (!Present(t)) return true;
        EnemyMovement* e = spellfx::EnemyOn(t);
        return e && !e->IsTargetable();
    };
    if (lost()) co_return;
    if (col_) col_->SetEnabled(false);
    float elapsed = 0;
    engine::Vector2 dir{};
    // Draws points in a square and keeps the first one inside the unit circle, which makes all
    // directions equally likely. Points almost at zero are refused because they give no reliable
    // direction; after 16 misses it settles for {1, 0}.
    for (int tries = 0; tries < 16 && dir == engine::Vector2{}; ++tries) {
        const engine::Vector2 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1 && p.SqrMagnitude() > 1e-8f) dir = p.Normalized();
    }
    if (dir == engine::Vector2{}) dir = {1, 0};
    SetLayers(dir.y > 0);
    // lost() is tested again after each frame's wait; this is what lets the body use
    // currentTarget_ without a null check.
    while (elapsed < randomBounceTime && !lost()) {
        const float dt = engine::Time::deltaTime();
        elapsed += dt;
        const engine::Vector3 here = transform().position();
        const engine::Vector3 tp = currentTarget_.get()->transform().position();
        const engine::Vector2 toT{tp.x - here.x, tp.y - here.y};
        const float d = toT.Magnitude();
        const engine::Vector2 toN = toT.Normalized();
        // A negative dot product means the heading leads away from the target. Moving away slows
        // with distance, down to 0.5 at least, and moving closer speeds up. With the default
        // fields at distance 2, that is 5 - 1 = 4 going away and 5 + 0.25 = 5.25 coming closer.
        const bool away = dir.x * toN.x + dir.y * toN.y < 0;
        const float speed = away ? std::max(baseSpeed - d * speedVariationFactor, 0.5f)
                                 : baseSpeed + speedVariationFactor / std::max(d, 0.1f);
        transform().SetPosition({here.x + dir.x * speed * dt, here.y + dir.y * speed * dt, here.z});
        co_await engine::NextFrame{};
    }
}

// The reference is taken by value, so the coroutine keeps its own copy and its aim does not depend
// on later changes to currentTarget_.
engine::Routine BoomerangSpell::DoFlightTowardsEnemy(engine::Ref<engine::GameObject> enemyObject) {
    if (!Present(enemyObject.get())) co_return;
    // A hit left over from the previous flight would end this one at once and count a second
    // bounce.
    hitRegistered_ = false;
    if (col_) col_->SetEnabled(false);
    if (EnemyMovement* e = spellfx::EnemyOn(enemyObject.get()); e && !e->IsTargetable()) co_return;
    while (true) {
        // Tested before the target's state, because a hit that killed the enemy must still count
        // as a bounce.
        if (hitRegistered_) {
            ++bouncesDone_;
            if (col_) col_->SetEnabled(false);
            co_return;
        }
        engine::GameObject* g = enemyObject.get();
        EnemyMovement* e = spellfx::EnemyOn(g);
        // Losing the target ends the flight without counting a bounce, and the main loop picks
        // another enemy.
        if (!Present(g) || (e && (e->isDead || !e->IsTargetable()))) break;
        const engine::Vector3 here = transform().position();
        const engine::Vector3 tp = g->transform().position();
        const engine::Vector2 to{tp.x - here.x, tp.y - here.y};
        const float d = to.Magnitude();
        if (col_ && !col_->enabled() && d <= colliderActivationDistance) col_->SetEnabled(true);
        // The floor of 0.1 caps the boost close to the target: with the default fields the speed
        // is 5.5 at distance 1 and never above 10.
        const float speed = baseSpeed + speedVariationFactor / std::max(d, 0.1f);
        const engine::Vector2 n = to.Normalized();
        const float dt = engine::Time::deltaTime();
        transform().SetPosition({here.x + n.x * speed * dt, here.y + n.y * speed * dt, here.z});
        co_await engine::NextFrame{};
    }
    if (col_) col_->SetEnabled(false);
}

// Interpolates by time rather than speed, so the way back takes returnToArcherTime from any
// distance.
engine::Routine BoomerangSpell::ReturnToArcher() {
    returning_ = true;
    SetLayers(false);
    if (col_) col_->SetEnabled(false);
    const engine::Vector3 start = transform().position();
    float t = 0;
    while (t < returnToArcherTime) {
        t += engine::Time::deltaTime();
        const float f = std::clamp(t / returnToArcherTime, 0.0f, 1.0f);
        transform().SetPosition(start + (archerPosition_ - start) * f);
        if (t < returnToArcherTime) co_await engine::NextFrame{};
    }
}

void BoomerangSpell::OnTriggerEnter2D(engine::Collider2D* other) {
    if (forceReturn_ || !currentTarget_.get() || !other) return;
    EnemyMovement* hit = spellfx::EnemyInParents(other->gameObject());
    EnemyMovement* aimed = spellfx::EnemyInParents(currentTarget_.get());
    // Only the enemy aimed at can be hit; others that touch the collider on the way are ignored.
    // Both sides are looked up through their parents, so a collider on a child object still counts
    // for its enemy.
    if (!hit || hit != aimed || !hit->IsTargetable()) return;
    // Worked out before enemiesHit_ goes up, so the first hit carries no momentum bonus.
    const engine::BigDouble damage = damageAmount * engine::BigDouble(GetMomentumDamageMultiplier());
    hit->TakeDamage(damage, sourceId_, rarity_, false, transform().position());
    ++enemiesHit_;
    SpellManager* spells = SpellManager::Instance;
    if (spells && spells->WornPrefixTotals().boomerangCanApplyBurn) {
        const Archer* archer = Archer::Instance;
        const float chance = archer ? archer->TotalBurnChance() : 0;
        // The test for a chance above 0 is needed because a roll of exactly 0 would otherwise pass
        // the <= comparison.
        if (chance > 0 && engine::Random::value() <= chance) hit->TryAddBurnStack(1, true);
    }
    hitRegistered_ = true;
    // Switched off at once, so the same contact cannot deal damage again before the flight
    // resumes.
    if (col_) col_->SetEnabled(false);
    if (enemiesHit_ >= maxBounces) forceReturn_ = true;
}

void BoomerangSpell::DestroySelf() {
    // A second call in the same throw must not queue a second return to the pool.
    if (poolReturnQueued_) return;
    poolReturnQueued_ = true;
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::Boomerang, gameObject());
    ReleaseTrail(trailA_, trailHelperA_, trailDestructionDelay);
    ReleaseTrail(trailB_, trailHelperB_, trailDestructionDelay);
    // MainRoutine is still running when it calls this, so the return waits a frame. The reference
    // is read again then, because the object may be gone.
    engine::Ref<engine::GameObject> self = gameObject();
    SafeRoutineRunner::CallNextFrame([self] {
        if (engine::GameObject* g = self.get()) spellfx::ReturnToPoolOrDestroy(g);
    });
}

// Leaves both references empty when there is no template, no pool manager or no trail to be had;
// the boomerang then flies without that trail.
void BoomerangSpell::AcquireTrail(engine::Ref<engine::GameObject>& slot, engine::Ref<TrailPoolHelper>& helper,
                                  engine::GameObject* templ, const std::string& fallbackTag, engine::Vector2 offset) {
    slot = nullptr;
    helper = nullptr;
    PoolManager* pools = PoolManager::Instance;
    if (!templ || !pools) return;
    const PooledId* id = templ->GetComponent<PooledId>();
    // The template's own tag is preferred, and the fallback serves when it has no PooledId or a
    // blank tag.
    const std::string tag = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : fallbackTag;
    const int size = std::max(id ? id->prewarm : 0, 8);
    pools->EnsurePool(tag, templ, size, id ? id->expandable : true);
    engine::GameObject* trail = pools->BorrowFromPool(tag);
    // An empty pool leads to a fresh copy unless the performance settings forbid it for mere
    // decoration.
    if (!trail && !PerformanceRuntime::ShouldSuppressCosmeticInstantiateFallback()) trail = engine::Instantiate(templ);
    if (!trail) return;
    trail->transform().SetParent(&transform(), false);
    trail->transform().SetLocalPosition({offset.x, offset.y, 0});
    trail->transform().SetLocalRotationZ(0);
    trail->SetActive(true);
    slot = trail;
    helper = trail->GetComponent<TrailPoolHelper>();
}

// Empties the slots before releasing, so a repeated call has nothing left to release. A helper
// does the detaching itself; without one, the trail is detached and despawned on the next frame.
void BoomerangSpell::ReleaseTrail(engine::Ref<engine::GameObject>& slot, engine::Ref<TrailPoolHelper>& helper,
                                  float delay) {
    engine::GameObject* trail = slot.get();
    TrailPoolHelper* h = helper.get();
    slot = nullptr;
    helper = nullptr;
    if (!trail) return;
    if (h) return h->DetachAndRelease(delay);
    engine::Ref<engine::GameObject> keep = trail;
    SafeRoutineRunner::CallNextFrame([keep, delay] {
        engine::GameObject* g = keep.get();
        if (!g) return;
        // Keeps its world position when detached, so the trail fades where it was instead of
        // leaving with the boomerang.
        g->transform().SetParent(nullptr, true);
        PoolUtils::DespawnOrDestroy(g, delay);
    });
}
