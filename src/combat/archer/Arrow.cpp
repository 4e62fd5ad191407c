/*
 * Carries one arrow from launch to its return to the pool. OnEnable wipes the last flight, then
 * the shooter sets the aim and the values of the shot. A trigger contact leads to ResolveHit,
 * which deals damage and effects and starts the embedding that Update ends with Despawn; a miss is
 * ended by FixedUpdate instead. The hasHit flag divides these two paths and lets an arrow strike
 * once. Arrow damage travels with the arrow, but chain lightning and the ice area ask
 * Archer::Instance for damage at impact.
 */
#include "combat/archer/Arrow.h"

#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/archer/SpellCL.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/TrailFader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellManager.h"

using engine::BigDouble;
using engine::GameObject;
using engine::Vector3;

namespace {

// The bounds give a flat centre, so the depth is taken from the object's own position.
Vector3 BoundsCentre(const engine::Collider2D* c) {
    engine::Vector2 centre = c->bounds().center;
    return {centre.x, centre.y, c->transform().position().z};
}

}  // namespace

std::vector<engine::Collider2D*>& Arrow::FreezingAoeHitBuffer() {
    static std::vector<engine::Collider2D*> buffer(FreezingAoeHitBufferSize, nullptr);
    return buffer;
}

void Arrow::Awake() {
    rb = GetComponent<engine::Rigidbody2D>();
    myCol = GetComponent<engine::Collider2D>();
}

// Runs each time the arrow is switched on, so whatever the shooter sets for a shot must come after
// it. Damage, critical, burn and chain values are not touched here and keep their last setting
// until written again.
void Arrow::OnEnable() {
    hasHit = false;
    priorityTarget.reset();
    // Lifts the filter of the previous aim; with it still on, a reused arrow would pair only with
    // that old enemy.
    if (engine::Collider2D* tip = myCol.get()) tip->SetPairsOnlyWith(nullptr);
    if (engine::Rigidbody2D* body = rb.get()) {
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        body->velocity = {};
        body->angularVelocity = 0;
    }
    // BeginEmbed switched the collider off at the last hit.
    if (myCol) myCol->SetEnabled(true);
    isFreezingArrow = false;
    freezingAoeRadius = 0;
    suppressOnHitEffects = false;
    freezingSlowDuration = 0;
    freezingSlowMultiplier = 1;
    shatteredGuardArmorPenOnHit = 0;
    flightTime = 0;
    embedding_ = false;
    embedT_ = 0;
}

void Arrow::SetPriorityTarget(GameObject* enemy) {
    priorityTarget = enemy;
    // Only the aim counts while it lives (see OnTriggerEnter2D), so the crowd the
    // arrow flies through need not pair with it at all.
    if (engine::Collider2D* tip = myCol.get()) tip->SetPairsOnlyWith(enemy);
}

// The clone must move its own body and collider, not those of its source. The trail is dropped
// because it belongs to the source, and the clone would otherwise detach it.
void Arrow::OnCloned(const engine::CloneMap& map) {
    rb = map.Map(rb);
    myCol = map.Map(myCol);
    trailGO.reset();
    trailFader.reset();
}

// --- flight ---------------------------------------------------------------------

void Arrow::FixedUpdate() {
    // After a hit the embedding owns the return; going on here could despawn the arrow before it
    // has sunk in.
    if (hasHit) return;
    flightTime += engine::Time::fixedDeltaTime();
    Vector3 p = transform().position();
    if (p.y < FieldBottomY || std::fabs(p.x) > FieldHalfWidth || flightTime >= MaxFlightSeconds) Despawn();
}

void Arrow::OnTriggerEnter2D(engine::Collider2D* other) {
    if (hasHit || !other || !other->gameObject()) return;
    // Aimed arrows fly through every enemy but their own, also while it waits in
    // its pool; once it is destroyed the arrow takes the first enemy it meets.
    // (The aim is checked first: a crowd gives many enters, few of them the aim.)
    GameObject* aimed = priorityTarget.get();
    if (aimed && other->gameObject() != aimed) return;
    if (!other->gameObject()->CompareTag("Enemy")) return;
    auto* enemy = other->gameObject()->GetComponent<EnemyMovement>();
    if (!enemy) return;
    ResolveHit(other, enemy);
}

// The order matters: the marked-target bonus and the armour penetration come before the damage,
// the life gain and area effects after it. A split arrow takes the short way and brings only its
// damage.
void Arrow::ResolveHit(engine::Collider2D* other, EnemyMovement* enemy) {
    GameObject* struckObject = other->gameObject();
    const bool split = suppressOnHitEffects;
    if (split) {
        hasHit = true;
    } else {
        TargetManager* marks = TargetManager::Instance;
        EnemyMovement* marked = marks ? marks->CurrentTarget.get() : nullptr;
        GameObject* aimed = priorityTarget.get();
        // An arrow whose aim is gone counts as aimed at whatever it struck.
        bool aimedHere = !aimed || aimed == struckObject;
        if (marked && marked->gameObject() == struckObject && aimedHere && Archer::Instance)
            Archer::Instance->OnMarkedTargetHit();
        hasHit = true;
        if (shatteredGuardArmorPenOnHit > 0.0f) enemy->AddArmorPenetration(shatteredGuardArmorPenOnHit);
    }

    const bool crit = engine::Random::value() <= criticalChance;
    // The critical value is a bonus on top of the full hit: damage 10 with 0.2 gives 12.
    const BigDouble hit = crit ? damage * BigDouble(1.0f + criticalDamage) : damage;
    // Taken before any damage is dealt, so the effects and the embedding use the same point
    // whatever the hit does to the enemy.
    const Vector3 hitPoint = BoundsCentre(other);
    const char* source = split ? "Split Arrow" : "Arrow";
    if (!split && isFreezingArrow) enemy->TryApplyFreezingArrowDebuff(freezingSlowDuration, freezingSlowMultiplier, hitPoint);
    enemy->TakeDamage(hit, source, std::nullopt, crit, transform().position());

    // Split arrows stop here, so they cannot give life, freeze, chain or burn.
    if (!split) {
        if (Archer::Instance) Archer::Instance->TriggerLifeOnHitOnSuccessfulHit();
        if (isFreezingArrow) FreezingArea(hitPoint, enemy);
        if (chainLightningEffect && engine::Random::value() <= chainLightningChance) TriggerChainLightning(enemy);
        if (archerAppliedBurnChance > 0.0f && engine::Random::value() <= archerAppliedBurnChance)
            enemy->TryAddBurnStack(1, true);
    }
    BeginEmbed(hitPoint);
}

// --- on-hit effects ----------------------------------------------------------------

void Arrow::FreezingArea(Vector3 hitPoint, EnemyMovement* struck) {
    if (GameObject* impact = freezingImpactEffectPrefab.get()) {
        GameObject* effect = PoolUtils::Spawn(impact, hitPoint, 0.0f, nullptr, 0, std::nullopt, true);
        if (effect && freezingImpactEffectLifetime > 0.0f) PoolUtils::DespawnOrDestroy(effect, freezingImpactEffectLifetime);
    }
    auto& buffer = FreezingAoeHitBuffer();
    // An arrow with no radius set still gets a small circle of 0.05.
    float radius = std::max(MinFreezingAoeRadius, freezingAoeRadius);
    int count = engine::Physics2D::OverlapCircle({hitPoint.x, hitPoint.y}, radius, buffer);

    std::optional<SpellRarity> rarity;
    // The archer's final damage is the starting value. A spell owned above level 0 replaces it and
    // gives its rarity; one that is merely listed gives the rarity alone.
    BigDouble areaDamage = Archer::Instance ? Archer::Instance->CalculateFinalDamage() : damage;
    if (SpellManager* spells = SpellManager::Instance) {
        SpellInstanceRef owned = spells->FindInstanceByName(FreezingArrowSpellName);
        if (owned && owned->level > 0) {
            rarity = owned->spell->rarity;
            areaDamage = spells->CalculateFinalSpellDamage(
                *owned, Archer::Instance ? Archer::Instance->CalculateFinalDamage() : engine::BigDouble::Zero);
        } else if (SpellRef listed = spells->GetSpellByName(FreezingArrowSpellName)) {
            rarity = listed->rarity;
        }
    }

    freezingAoeEnemies.clear();
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* c = buffer[static_cast<size_t>(i)];
        // Emptied as it is read, so the shared buffer keeps no pointer to a collider that may be
        // destroyed later.
        buffer[static_cast<size_t>(i)] = nullptr;
        if (!c || !c->gameObject() || !c->gameObject()->CompareTag("Enemy")) continue;
        auto* enemy = c->gameObject()->GetComponent<EnemyMovement>();
        // The set lets an enemy with several colliders be struck once.
        if (!enemy || !freezingAoeEnemies.insert(enemy).second) continue;
        StrikeWithFreezingArea(enemy, hitPoint, areaDamage, rarity);
    }
    // Covers a struck enemy the circle query did not return; if it was already in the set, nothing
    // happens.
    if (struck && freezingAoeEnemies.insert(struck).second) StrikeWithFreezingArea(struck, hitPoint, areaDamage, rarity);
}

void Arrow::StrikeWithFreezingArea(EnemyMovement* enemy, Vector3 hitPoint, const BigDouble& areaDamage,
                                   std::optional<SpellRarity> rarity) {
    enemy->TryApplyFreezingArrowDebuff(freezingSlowDuration, freezingSlowMultiplier, hitPoint);
    enemy->TakeDamage(areaDamage, FreezingArrowSpellName, rarity, false, hitPoint);
}

// Needs chainLightningEffect to be set, as ResolveHit checks before the roll: the prefab is used
// here without a test.
void Arrow::TriggerChainLightning(EnemyMovement* struck) {
    GameObject* bolt = chainLightningEffect.get();
    std::string tag = DefaultChainLightningPoolTag;
    // The prefab's own pool tag wins over the default unless it is blank.
    if (auto* id = bolt->GetComponent<PooledId>(); id && !PoolManager::IsBlankTag(id->tag)) tag = id->tag;
    Vector3 at = struck->transform().position();
    GameObject* copy = nullptr;
    if (PoolManager* pools = PoolManager::Instance) {
        if (!pools->HasPool(tag)) pools->EnsurePool(tag, bolt, ChainLightningPoolSize, true);
        copy = pools->SpawnFromPool(tag, at, 0.0f);
    }
    // Without a pool manager, or when the pool yields nothing, a plain copy is made.
    if (!copy) copy = engine::Instantiate(bolt, at, 0.0f);
    if (copy && Archer::Instance) {
        if (auto* chain = copy->GetComponent<SpellCL>())
            chain->Arm(&struck->transform(), std::nullopt, Archer::Instance->CalculateFinalDamage(), "Chain Lightning",
                       std::nullopt);
    }
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayChainlightningSound();
}

// --- embedding and return -------------------------------------------------------------

void Arrow::BeginEmbed(Vector3 into) {
    embedStart_ = transform().position();
    embedEnd_ = into;
    embedT_ = 0;
    embedding_ = true;
    if (engine::Rigidbody2D* body = rb.get()) {
        body->velocity = {};
        body->angularVelocity = 0;
        body->bodyType = engine::RigidbodyType2D::Kinematic;
    }
    // Stops further contacts while the arrow sits in the enemy; OnEnable switches it on again.
    if (myCol) myCol->SetEnabled(false);
}

void Arrow::Update() {
    if (!embedding_) return;
    // Tested before the step, so the end position lasts a frame. At 60 frames a second the steps
    // reach about 0.40, 0.79 and 1.19, and the fourth Update returns the arrow.
    if (embedT_ >= 1.0f) {
        embedding_ = false;
        Despawn();
        return;
    }
    embedT_ += engine::Time::deltaTime() / EmbedSeconds;
    transform().SetPosition(Vector3::Lerp(embedStart_, embedEnd_, embedT_));
}

void Arrow::AttachTrail() {
    // A trail is only drawn: the headless step flies the arrow without one (taking one
    // from its pool, parenting it and fading it back cost more than the whole flight).
    if (engine::Engine::headlessStep()) return;
    PoolManager* pools = PoolManager::Instance;
    GameObject* prefab = trailPrefab.get();
    // A trail already held is kept, so a second call takes no other from the pool.
    if (trailGO || !pools || !prefab) return;
    if (!pools->HasPool(trailPoolTag)) {
        auto* id = prefab->GetComponent<PooledId>();
        // A prefab without a PooledId gets a pool that starts empty and may grow.
        pools->EnsurePool(trailPoolTag, prefab, id ? std::max(0, id->prewarm) : 0, id ? id->expandable : true);
    }
    GameObject* trail = pools->SpawnFromPool(trailPoolTag, transform().position(), transform().rotationZ());
    if (!trail) return;
    trail->transform().SetParent(&transform(), true);
    trailGO = trail;
    trailFader = trail->GetComponent<TrailFader>();
}

void Arrow::DetachTrail() {
    GameObject* trail = trailGO.get();
    TrailFader* fader = trailFader.get();
    // Cleared before anything else happens. Despawn detaches the trail and OnDespawnedToPool does
    // so again; the second call finds nothing and leaves.
    trailGO.reset();
    trailFader.reset();
    if (!trail) return;
    // Straight under the pools, where it stays as it fades: its return is then only the
    // switch-off, not a second move. (World position, turn and scale stay as they are.)
    PoolManager* pools = PoolManager::Instance;
    // Under an inactive parent the trail would be switched off instead of fading, so it then goes
    // to the scene root.
    const bool home = pools && !PoolManager::IsShuttingDown && pools->gameObject()->activeInHierarchy();
    trail->transform().SetParent(home ? &pools->transform() : nullptr, true);
    if (fader) fader->BeginFadeAndReturn(-1.0f);
}

void Arrow::Despawn() {
    // The trail leaves first, or it would be switched off together with the arrow.
    DetachTrail();
    if (PoolManager* pools = PoolManager::Instance) pools->Despawn(gameObject());
}
