/*
 * Moves a pooled whirl towards enemies, damaging and slowing those it touches and, when
 * SpellManager reports the lift affix, swinging nearby ones through the air. Enabling it resets
 * the per-use lists, takes a trail group and starts the life and target routines; Launch then
 * supplies the damage and restarts the life with the cast's bonus. Update handles movement,
 * lifting and fading, while trigger contacts fill enemiesInTornado_, which the damage routine
 * drains tick by tick. Target choice and lifting share lifts_ and liftAffectedEnemyIds_. At the
 * end of life the trails are let go before the object returns to its pool, and OnDisable undoes
 * whatever is still running.
 */
#include "combat/spells/TornadoMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/boot/SafeRoutineRunner.h"
#include "app/pools/PoolManager.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "combat/archer/TargetHelper.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "spells/SpellManager.h"

// Scratch space shared by all tornadoes and overwritten by each overlap query. One query yields at
// most 64 colliders; an enemy left out can still be found on a later frame, since the query
// repeats.
std::array<engine::Collider2D*, 64> TornadoMovement::LegendaryLiftCandidates{};

namespace {

// One buffer serves all tornadoes to spare an allocation per search. It holds raw pointers, so
// read it only straight after a refill and never across frames.
std::vector<EnemyMovement*>& EnemyBuffer() {
    static std::vector<EnemyMovement*> buffer = [] {
        std::vector<EnemyMovement*> b;
        b.reserve(256);
        return b;
    }();
    return buffer;
}

// Accepts null, so the result of a Ref whose enemy is gone can be passed straight in.
bool Usable(const EnemyMovement* e) { return e && e->isActiveAndEnabled() && !e->isDead; }

// The pool is static and outlives the tornadoes, so it is emptied in this startup phase rather
// than by any one of them.
engine::StartupHook resetTrailGroups(engine::StartupPhase::SubsystemRegistration, "TornadoMovement.TrailGroups",
                                     [] { TornadoMovement::DetachedTrailContainerPool().clear(); });

}  // namespace

// Being a function-local static, the pool exists on first use, whatever order other static objects
// are built in.
std::vector<engine::Ref<engine::GameObject>>& TornadoMovement::DetachedTrailContainerPool() {
    static std::vector<engine::Ref<engine::GameObject>> pool;
    return pool;
}

// Points the clone's references at its own copied children; otherwise it would go on using the
// source object's collider and trail container.
void TornadoMovement::OnCloned(const engine::CloneMap& map) {
    hitCollider = map.Map(hitCollider);
    trailContainerTemplate = map.Map(trailContainerTemplate);
}

void TornadoMovement::Awake() {
    sprite_ = GetComponent<engine::SpriteRenderer>();
    // The fade overwrites the sprite's alpha, so the starting value is kept here to scale from and
    // to restore.
    rootSpriteBaseAlpha_ = sprite_ ? sprite_->color.a : 1;
    rootCollider_ = GetComponent<engine::Collider2D>();
    // Falls back from the assigned collider to a child named HitCollider, then to the root's own.
    // Ending on the root makes CountsContact accept every contact.
    if (!hitCollider.get()) {
        engine::Transform* child = transform().Find("HitCollider");
        engine::Collider2D* c = child ? child->gameObject()->GetComponent<engine::Collider2D>() : nullptr;
        hitCollider = c ? c : rootCollider_;
    }
    // RestartLifetime overwrites lifetime, so the unextended value has to be saved before the
    // first restart.
    baseLifetime_ = lifetime;
    enemiesInTornado_.reserve(64);
    tickScratch_.reserve(64);
    liftAffectedEnemyIds_.reserve(64);
    lifts_.reserve(32);
    PrepareTrailTemplate();
}

// Finds the trail container in three steps: the assigned one, a child of the known name, then the
// branch holding the first trail. Finding none is valid, and the tornado then runs without trails.
void TornadoMovement::PrepareTrailTemplate() {
    if (trailTemplateReady_) return;
    trailTemplateReady_ = true;
    engine::GameObject* t = trailContainerTemplate.get();
    if (!t)
        if (engine::Transform* c = transform().Find("TrailrendererContainer")) t = c->gameObject();
    if (!t)
        if (auto* trail = gameObject()->GetComponentInChildren<engine::TrailRenderer>(true)) {
            // The direct child of the tornado that holds the first trail.
            engine::Transform* step = &trail->transform();
            while (step && step->parent() && step->parent() != &transform()) step = step->parent();
            if (step && step != &transform()) t = step->gameObject();
        }
    trailTemplate_ = t;
    if (!t) return;
    // The pose is remembered because groups are reparented when released, and AcquireTrailGroup
    // must put them back exactly here.
    trailLocalPos_ = t->transform().localPosition();
    trailLocalRot_ = t->transform().localEulerAngles();
    trailLocalScale_ = t->transform().localScale();
    // The container serves only as a source for copies, so it stays switched off itself.
    t->SetActive(false);
}

// The lists must be cleared before FindNewTarget, which reads them to tell who was already lifted.
// The life started here has no cast bonus unless Initialise ran while the object was inactive.
void TornadoMovement::OnEnable() {
    enemiesInTornado_.clear();
    liftAffectedEnemyIds_.clear();
    lifts_.clear();
    isDamaging_ = false;
    currentTarget_ = nullptr;
    AcquireTrailGroup();
    if (sprite_) sprite_->color.a = rootSpriteBaseAlpha_;
    RestartLifetime();
    FindNewTarget();
    targetRoutine_ = StartRoutine(UpdateTargetPeriodically());
}

void TornadoMovement::OnDisable() {
    StopRoutine(lifeTimer_);
    StopRoutine(targetRoutine_);
    StopRoutine(damageRoutine_);
    // Whoever is still in the air comes down where it was lifted from.
    for (Lift& l : lifts_) {
        // The routine must stop first, or it could move the enemy again after it is set down.
        StopRoutine(l.routine);
        if (EnemyMovement* e = l.enemy.get(); Usable(e)) {
            engine::Vector3 p = e->transform().position();
            // Only the height is put back; x stays wherever the orbit carried the enemy.
            p.y = l.baseY;
            e->transform().SetPosition(p);
        }
    }
    lifts_.clear();
    liftAffectedEnemyIds_.clear();
    // A negative end time means no life is running, and UpdateFade then leaves the alpha alone.
    lifetimeEndAt_ = -1;
    if (sprite_) sprite_->color.a = rootSpriteBaseAlpha_;
    ReleaseTrailGroup(false);
    enemiesInTornado_.clear();
    isDamaging_ = false;
    // Cleared so that the next use from the pool doesn't inherit this cast's extra time.
    pendingLifetimeBonus_ = 0;
}

void TornadoMovement::Launch(const SpellEffectLaunch& launch) {
    Initialise(launch.damage, launch.lifetimeBonus, launch.sourceId, launch.rarity);
}

void TornadoMovement::Initialise(const engine::BigDouble& finalDamageDps100, float lifetimeBonus, std::string spellName,
                                 std::optional<SpellRarity> spellRarity) {
    dpsAt100_ = finalDamageDps100;
    pendingLifetimeBonus_ = lifetimeBonus;
    sourceId_ = std::move(spellName);
    rarity_ = spellRarity;
    RecalculatePerTick();
    RestartLifetime();
}

// The damage routine reads damagePerTick_ afresh at each hit, so a change takes effect from the
// next one without touching the remaining life.
void TornadoMovement::SetDamageFromManager(const engine::BigDouble& newDpsAt100) {
    dpsAt100_ = newDpsAt100;
    RecalculatePerTick();
}

void TornadoMovement::SetDamagePercent(float newPercent) {
    damagePercent = newPercent;
    RecalculatePerTick();
}

// damagePercent is a plain factor, with 1 meaning full damage. At 200 damage per second, a factor
// of 0.5 and a tick of 0.25 s, one tick deals 200 * 0.125 = 25.
void TornadoMovement::RecalculatePerTick() {
    damagePerTick_ = dpsAt100_ * engine::BigDouble(static_cast<double>(damagePercent * tickInterval));
}

// Always counts from the saved base, so bonuses never pile up: base 5 with bonus 2 gives 7, and a
// later use with bonus 0 gives 5 again. The old timer is stopped first, or it would end the new
// life early.
void TornadoMovement::RestartLifetime() {
    StopRoutine(lifeTimer_);
    lifetime = baseLifetime_ + pendingLifetimeBonus_;
    lifetimeEndAt_ = engine::Time::time() + std::max(0.0f, lifetime);
    // No routine is started on an inactive object; OnEnable calls this again and picks up the
    // pending bonus.
    if (!isActiveAndEnabled()) return;
    lifeTimer_ = StartRoutine(DisableAfterLifetime(lifetime));
}

engine::Routine TornadoMovement::DisableAfterLifetime(float seconds) {
    // A life of 0 or less still ends on the next frame, never inside the call that set it.
    if (seconds > 0) co_await engine::WaitForSeconds{seconds};
    else co_await engine::NextFrame{};
    if (SpellManager* m = SpellManager::Instance) m->Unregister(SpellManager::FieldKind::Tornado, gameObject());
    // Must come before the return to the pool: the trails are detached while the tornado is still
    // active, and OnDisable then finds no group left to release.
    ReleaseTrailGroup(true);
    spellfx::ReturnToPoolOrDestroy(gameObject());
}

// Searches again every second even while the current target lives, so a marked or nearer enemy can
// take over. OnDisable ends the loop.
engine::Routine TornadoMovement::UpdateTargetPeriodically() {
    while (true) {
        co_await engine::WaitForSeconds{1};
        FindNewTarget();
    }
}

engine::Transform* TornadoMovement::currentTarget() const {
    engine::GameObject* g = currentTarget_.get();
    return g ? &g->transform() : nullptr;
}

// Ids stay listed after a lift has ended, which limits an enemy to one lift per tornado life.
bool TornadoMovement::HasLifted(const EnemyMovement* enemy) const {
    if (!enemy) return false;
    const int id = enemy->gameObject()->GetInstanceID();
    return std::find(liftAffectedEnemyIds_.begin(), liftAffectedEnemyIds_.end(), id) != liftAffectedEnemyIds_.end();
}

// A marked enemy wins at any distance. Otherwise the nearest is taken, but with the lift affix one
// not yet lifted comes first: with a lifted enemy at 2 units and a fresh one at 3, the fresh one
// is chosen. With no enemy the target becomes null.
void TornadoMovement::FindNewTarget() {
    if (EnemyMovement* marked = TargetHelper::GetMarkedEnemy(std::numeric_limits<float>::infinity())) {
        currentTarget_ = marked->gameObject();
        return;
    }
    auto& enemies = EnemyBuffer();
    EnemyRegistry::GetActiveEnemies(&enemies, false);
    const SpellManager* m = SpellManager::Instance;
    const bool preferUnlifted = m && m->HasTornadoLiftAffix();
    const engine::Vector3 here = transform().position();
    EnemyMovement *nearest = nullptr, *nearestUnlifted = nullptr;
    float best = 0, bestUnlifted = 0;
    for (EnemyMovement* e : enemies) {
        if (!e || e->isDead || !e->gameObject()->CompareTag("Enemy")) continue;
        const float d = (e->transform().position() - here).SqrMagnitude();
        // Squared distances are enough for comparing. The null test lets the first candidate in,
        // so the starting 0 in best is never compared against.
        if (!nearest || d < best) {
            nearest = e;
            best = d;
        }
        if (!preferUnlifted || HasLifted(e)) continue;
        if (std::any_of(lifts_.begin(), lifts_.end(), [e](const Lift& l) { return l.enemy.get() == e; })) continue;
        if (!nearestUnlifted || d < bestUnlifted) {
            nearestUnlifted = e;
            bestUnlifted = d;
        }
    }
    EnemyMovement* pick = nearestUnlifted ? nearestUnlifted : nearest;
    currentTarget_ = pick ? pick->gameObject() : nullptr;
}

void TornadoMovement::Chase() {
    engine::GameObject* target = currentTarget_.get();
    if (target && !target->activeInHierarchy()) {
        currentTarget_ = nullptr;
        target = nullptr;
    }
    // This frame only searches; movement towards the new target begins with the next Update.
    if (!target) return FindNewTarget();
    engine::Vector3 aim = spellfx::ColliderCentre(target->transform());
    aim.y += verticalOffset;
    const engine::Vector3 here = transform().position();
    const engine::Vector3 to = aim - here;
    const float d = to.Magnitude();
    // Arriving drops the target, so the next frame searches again instead of hovering over the
    // same spot until the periodic search.
    if (d <= 0.05f) {
        currentTarget_ = nullptr;
        return;
    }
    const engine::Vector3 dir = d > 1e-5f ? to / d : engine::Vector3{};
    transform().SetPosition(here + dir * (moveSpeed * engine::Time::deltaTime()));
}

// The chase runs first so that the lift circle and the sorting order use this frame's position.
void TornadoMovement::Update() {
    Chase();
    TryLegendaryLift();
    UpdateFade();
    // Things lower on the screen draw in front: y = 2.5 gives -250, while y = -1.5 gives 150.
    if (sprite_) sprite_->sortingOrder = -static_cast<int>(std::trunc(transform().position().y * 100));
}

void TornadoMovement::UpdateFade() {
    if (!sprite_ || lifetimeEndAt_ < 0) return;
    const float now = engine::Time::time();
    float k = 1;
    // Falls from 1 to 0 over the last fadeOutDuration seconds. With a fade of 0.5 s and 0.2 s
    // left, k is 0.4, so a base alpha of 0.8 shows as 0.32.
    if (fadeOutDuration > 0 && now >= lifetimeEndAt_ - fadeOutDuration) k = (lifetimeEndAt_ - now) / fadeOutDuration;
    sprite_->color.a = rootSpriteBaseAlpha_ * std::clamp(k, 0.0f, 1.0f);
}

// Trigger events can also come from the root collider. When a separate hit collider exists, only
// enemies it really touches count.
bool TornadoMovement::CountsContact(engine::Collider2D* other) const {
    engine::Collider2D* hit = hitCollider.get();
    return !hit || hit == rootCollider_ || hit->IsTouching(*other);
}

void TornadoMovement::ApplySlow(EnemyMovement* enemy) const {
    const SpellManager* m = SpellManager::Instance;
    if (!m || !enemy || enemy->isDead || m->GetEffectiveTornadoSlowPercent() <= 0) return;
    // The slow outlasts the tick by a quarter so it doesn't lapse between refreshes: a 0.4 s tick
    // asks for 0.5 s, unless the minimum is longer.
    enemy->TryApplyMovementSlow(std::max(MinSlowRefreshDuration, tickInterval * 1.25f), m->GetTornadoSlowSpeedMultiplier(),
                                TornadoSlowTint, enemy->transform().position());
}

void TornadoMovement::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy") || !CountsContact(other)) return;
    EnemyMovement* enemy = spellfx::EnemyInParents(other->gameObject());
    if (!enemy) return;
    // An enemy with several colliders enters more than once; it is listed and hit on entry only
    // the first time.
    for (const auto& r : enemiesInTornado_)
        if (r.get() == enemy) return;
    enemiesInTornado_.emplace_back(enemy);
    const engine::Bounds b = other->bounds();
    const engine::Vector3 here = transform().position();
    // The tornado's centre clamped into the enemy's bounds gives the nearest point on them: centre
    // (0, 0) against x 1 to 2 and y -1 to 1 gives (1, 0).
    const engine::Vector3 hitPoint{std::clamp(here.x, b.min().x, b.max().x), std::clamp(here.y, b.min().y, b.max().y),
                                   here.z};
    ApplySlow(enemy);
    enemy->TakeDamage(damagePerTick_, sourceId_, rarity_, false, hitPoint);
    // One routine serves all enemies inside. It waits before its first tick, so the entry hit
    // above is not doubled.
    if (!isDamaging_) {
        isDamaging_ = true;
        damageRoutine_ = StartRoutine(DamageEnemiesOverTime());
    }
}

void TornadoMovement::OnTriggerExit2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Enemy")) return;
    engine::Collider2D* hit = hitCollider.get();
    // Another collider left while the hit collider still touches the enemy, so it stays listed.
    if (hit && hit != rootCollider_ && hit->IsTouching(*other)) return;
    EnemyMovement* enemy = spellfx::EnemyInParents(other->gameObject());
    auto it = std::find_if(enemiesInTornado_.begin(), enemiesInTornado_.end(),
                           [enemy](const engine::Ref<EnemyMovement>& r) { return r.get() == enemy; });
    if (it != enemiesInTornado_.end()) enemiesInTornado_.erase(it);
}

engine::Routine TornadoMovement::DamageEnemiesOverTime() {
    while (!enemiesInTornado_.empty()) {
        co_await engine::WaitForSeconds{tickInterval};
        // Works on a copy because this loop erases from the list, and damage may change it through
        // trigger events as well.
        tickScratch_.assign(enemiesInTornado_.begin(), enemiesInTornado_.end());
        for (const auto& r : tickScratch_) {
            EnemyMovement* e = r.get();
            if (!e || e->isDead) {
                // A destroyed enemy reads as null, so the search matches an entry that also reads
                // null; one stale entry goes for each one met.
                auto it = std::find_if(enemiesInTornado_.begin(), enemiesInTornado_.end(),
                                       [e](const engine::Ref<EnemyMovement>& x) { return x.get() == e; });
                if (it != enemiesInTornado_.end()) enemiesInTornado_.erase(it);
                continue;
            }
            ApplySlow(e);
            e->TakeDamageNoText(damagePerTick_, sourceId_, rarity_);
        }
    }
    // Lets the next enemy that enters start a new routine.
    isDamaging_ = false;
}

void TornadoMovement::TryLegendaryLift() {
    SpellManager* m = SpellManager::Instance;
    if (!m || !m->HasTornadoLiftAffix() || legendaryLiftRange <= 0) return;
    const float duration = m->GetTornadoLiftDuration();
    if (duration <= 0) return;
    const engine::Vector3 here = transform().position();
    const int n = engine::Physics2D::OverlapCircle({here.x, here.y}, legendaryLiftRange, LegendaryLiftCandidates,
                                                   spellfx::EnemyMask());
    for (int i = 0; i < n; ++i) {
        engine::Collider2D* c = LegendaryLiftCandidates[i];
        if (!c || !c->gameObject()->CompareTag("Enemy")) continue;
        EnemyMovement* e = spellfx::EnemyInParents(c->gameObject());
        if (!Usable(e) || e->isBoss || e->isPortal || HasLifted(e)) continue;
        if (std::any_of(lifts_.begin(), lifts_.end(), [e](const Lift& l) { return l.enemy.get() == e; })) continue;
        // A refused stun leaves no record, so the enemy is tried again on a later frame.
        if (!e->TryApplyStun(duration, e->transform().position())) continue;
        liftAffectedEnemyIds_.push_back(e->gameObject()->GetInstanceID());
        // Recorded before the routine starts, since the routine removes this entry when it ends
        // and OnDisable needs the height from before the lift.
        lifts_.push_back(Lift{e, {}, e->transform().position().y});
        engine::RoutineHandle h = StartRoutine(LiftEnemyRoutine(e, duration));
        // The entry is looked up again by enemy instead of through a kept reference, which a
        // change to the vector could invalidate.
        for (Lift& l : lifts_)
            if (l.enemy.get() == e) l.routine = h;
        // A lifted enemy is no longer worth chasing, so the next Chase looks for another.
        if (currentTarget_.get() == e->gameObject()) currentTarget_ = nullptr;
    }
}

// Holds a Ref because the enemy may be destroyed between frames; the loop checks it anew on each
// pass.
engine::Routine TornadoMovement::LiftEnemyRoutine(engine::Ref<EnemyMovement> enemy, float liftDuration) {
    // The floor keeps t / T from dividing by zero.
    const float T = std::max(0.01f, liftDuration);
    const float strength = std::max(0.0f, legendaryLiftStrength);
    const float r = BaseLegendaryLiftOrbitRadius * strength, h = BaseLegendaryLiftHeight * strength;
    const float s = std::max(0.01f, legendaryLiftSuctionSpeed);
    const float w = std::max(0.0f, legendaryLiftSpinSpeed) * BaseLegendaryLiftOrbitAngularSpeed;
    const float theta0 = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
    float t = 0;
    while (t < T && Usable(enemy.get())) {
        EnemyMovement* e = enemy.get();
        const float p = std::clamp(t / T, 0.0f, 1.0f);
        const float theta = theta0 + t * w;
        const engine::Vector3 c = transform().position();
        const engine::Vector3 at = e->transform().position();
        // The orbit is an ellipse around the moving tornado, flattened to 0.55 in height. The sine
        // term adds an arc: nothing at the start, the full h halfway (t = 1 of T = 2) and nothing
        // again at the end.
        const engine::Vector2 orbit{c.x + std::cos(theta) * r,
                                    c.y + std::sin(theta) * r * 0.55f + std::sin(engine::Mathf::PI * p) * h};
        // The enemy is drawn towards the orbit point at a limited speed rather than snapped to it:
        // at s = 6 and a 0.02 s frame it moves at most 0.12 units.
        const engine::Vector2 next = engine::Vector2::MoveTowards({at.x, at.y}, orbit, s * engine::Time::deltaTime());
        e->transform().SetPosition({next.x, next.y, at.z});
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    RemoveLift(enemy.get());
}

void TornadoMovement::RemoveLift(const EnemyMovement* enemy) {
    auto it = std::find_if(lifts_.begin(), lifts_.end(), [enemy](const Lift& l) { return l.enemy.get() == enemy; });
    if (it != lifts_.end()) lifts_.erase(it);
}

void TornadoMovement::AcquireTrailGroup() {
    engine::GameObject* templ = trailTemplate_.get();
    if (!templ || trailGroup_.get()) return;
    auto& pool = DetachedTrailContainerPool();
    engine::GameObject* group = nullptr;
    // Groups in the pool may have been destroyed meanwhile, so dead entries are thrown away until
    // a live one turns up or the pool is empty.
    while (!pool.empty() && !group) {
        group = pool.back().get();
        pool.pop_back();
    }
    if (!group) {
        group = engine::Instantiate(templ);
        group->SetName(templ->name());
    }
    TrailGroupPoolHelper* helper = group->GetComponent<TrailGroupPoolHelper>();
    if (!helper) helper = group->AddComponent<TrailGroupPoolHelper>();
    group->transform().SetParent(&transform(), false);
    group->transform().SetLocalPosition(trailLocalPos_);
    group->transform().SetLocalEulerAngles(trailLocalRot_);
    group->transform().SetLocalScale(trailLocalScale_);
    group->SetActive(true);
    // Called only once the group is placed and active, so the trails start from the tornado's
    // position and not from where the group was parked.
    helper->ResetAndStart();
    trailGroup_ = group;
    trailHelper_ = helper;
}

// Parks a faded group for reuse by any tornado. A group destroyed during the delay arrives as null
// and is ignored.
void TornadoMovement::CacheTrailGroup(engine::GameObject* group) {
    if (!group) return;
    group->SetActive(false);
    PoolManager* pools = PoolManager::Instance;
    group->transform().SetParent(pools ? &pools->transform() : nullptr, false);
    auto& pool = DetachedTrailContainerPool();
    // Listing a group twice would hand the same one to two tornadoes.
    if (std::none_of(pool.begin(), pool.end(), [group](const auto& r) { return r.get() == group; }))
        pool.emplace_back(group);
}

void TornadoMovement::ReleaseTrailGroup(bool detachNow) {
    engine::GameObject* group = trailGroup_.get();
    TrailGroupPoolHelper* helper = trailHelper_.get();
    // Forgetting the group before anything else makes a second release harmless, as when OnDisable
    // follows the end of life.
    trailGroup_ = nullptr;
    trailHelper_ = nullptr;
    if (!group) return;
    // At the end of its life the group leaves at once, so the trails stay in view while the
    // tornado goes back to its pool; from OnDisable the hierarchy may be switching off around
    // it, so the helper moves it on the next frame.
    if (detachNow) group->transform().SetParent(TrailGroupPoolHelper::DetachParent(), true);
    // The callbacks capture this Ref and not the tornado, which may be reused or gone before the
    // delay has passed.
    engine::Ref<engine::GameObject> keep = group;
    if (helper) {
        helper->DetachAndRelease(
            trailFadeExtraDelay, [keep] { CacheTrailGroup(keep.get()); }, trailFadeUseUnscaledTime);
        return;
    }
    // Without a helper the group simply waits out the extra delay before it is parked.
    SafeRoutineRunner::Delay(
        std::max(0.0f, trailFadeExtraDelay), [keep] { CacheTrailGroup(keep.get()); }, trailFadeUseUnscaledTime);
}
