/*
 * Runs an ice cast in three stages: a bolt flies to a start point, a routine on the hidden bolt
 * drops a row of craters, and each crater damages, snares and overlays the enemies it touches. The
 * bolt draws one cast id and passes it to its craters, which share two static lists keyed by that
 * id: enemies hit, and craters still alive. The last crater to leave erases both records. Objects
 * may be reused from pools, so OnEnable clears the previous use, and Initialize or Activate must
 * follow it.
 */
#include "combat/spells/Froststrike.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/spells/SpellActorSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/SpellManager.h"

namespace {
// One below the largest 32-bit int. After handing out this id the counter goes back to 1, so it
// can't overflow, and it skips 0, which craters read as belonging to no cast.
constexpr int kLastCastId = 2147483646;
}

// ---- overlay ---------------------------------------------------------------------------

void FroststrikeFreezeFx::Awake() { spriteRenderer_ = GetComponent<engine::SpriteRenderer>(); }

// Leaves attached_ alone: Initialize sets it just before SetActive, which can bring control here,
// and clearing it would stop OnDisable from giving the overlay back.
void FroststrikeFreezeFx::OnEnable() { isReturning_ = false; }

// Ends the freeze early when the enemy carrying the overlay is switched off, since the child is
// disabled with it. Return clears attached_ before handing the object over, so the disabling that
// follows stops at the first check.
void FroststrikeFreezeFx::OnDisable() {
    // Only an overlay sitting on an enemy goes back (not one the pool is just putting away).
    if (attaching_ || !attached_) return;
    StopRoutine(returnRoutine_);
    if (!isReturning_) Return();
}

// Binds the overlay to one enemy for the given seconds. usePooling_ and isReturning_ are set first
// because the rejection path calls Return, which reads both. A null or inactive enemy, or a
// duration of zero or less, gives the overlay straight back.
void FroststrikeFreezeFx::Initialize(EnemyMovement* enemy, float duration, bool usePooling) {
    usePooling_ = usePooling;
    isReturning_ = false;
    // A timer left from an earlier call would otherwise cut the new freeze short.
    StopRoutine(returnRoutine_);
    if (!enemy || !enemy->gameObject()->activeInHierarchy() || duration <= 0) return Return();
    // Raised before SetParent and SetActive, so a disable caused by moving the object isn't taken
    // for the enemy going away.
    attaching_ = attached_ = true;
    transform().SetParent(&enemy->transform(), false);
    transform().SetLocalRotationZ(0);
    gameObject()->SetActive(true);
    attaching_ = false;
    if (!gameObject()->activeInHierarchy()) return;
    engine::Collider2D* c = spellfx::OwnCollider(enemy->gameObject());
    // As a child of the enemy, the overlay can use the collider's local offset to sit on the body;
    // without a collider it sits on the pivot.
    const engine::Vector2 base = c ? c->offset : engine::Vector2{};
    transform().SetLocalPosition({base.x + offset.x, base.y + offset.y, 0});
    if (c && spriteRenderer_ && spriteRenderer_->sprite) {
        const engine::Vector3 ls = transform().lossyScale();
        const engine::Rect b = spriteRenderer_->bounds();
        // Dividing the world bounds by the world scale gives the sprite's size at scale 1,
        // whatever scale the overlay has now. A sprite 3 wide at scale 1.5 counts as 2.
        const float spriteSize = std::max(b.width / std::max(std::fabs(ls.x), 0.0001f),
                                          b.height / std::max(std::fabs(ls.y), 0.0001f));
        // A sprite with almost no size would blow up the division below, so the scale is left as
        // it was.
        if (spriteSize >= 0.01f) {
            const engine::Vector2 size = c->bounds().size();
            // The longer side plus padding decides the scale. An enemy 1 by 1.6 with padding 0.2
            // needs 1.8; a sprite of size 0.9 then gets s = 2.
            const float s = (std::max(size.x, size.y) + padding) / spriteSize;
            const engine::Vector3 es = enemy->transform().lossyScale();
            // The enemy's scale multiplies its child's, so it is divided out: s = 2 on an enemy of
            // scale 2 becomes a local scale of 1. The absolute value handles mirrored enemies, the
            // floor a scale of zero.
            transform().SetLocalScale(
                {s / std::max(std::fabs(es.x), 0.0001f), s / std::max(std::fabs(es.y), 0.0001f), 1});
        }
    }
    if (spriteRenderer_)
        if (auto* enemySprite = enemy->GetComponent<engine::SpriteRenderer>()) {
            // Same layer and, by default, one order higher, so the ice draws over the enemy.
            spriteRenderer_->sortingLayerName = enemySprite->sortingLayerName;
            spriteRenderer_->sortingOrder = enemySprite->sortingOrder + sortingOrderOffset;
        }
    returnRoutine_ = StartRoutine(ReturnAfter(duration));
}

engine::Routine FroststrikeFreezeFx::ReturnAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    Return();
}

// The flag is set before the object is handed over, because that can disable it and lead back here
// through OnDisable. Without a usable pool the overlay is destroyed.
void FroststrikeFreezeFx::Return() {
    if (isReturning_) return;
    isReturning_ = true;
    attached_ = false;
    if (usePooling_ && PoolManager::Instance && !PoolManager::IsShuttingDown)
        PoolManager::Instance->ReturnToPool(gameObject());
    else
        engine::Destroy(gameObject());
}

// ---- crater ----------------------------------------------------------------------------

std::vector<std::pair<int, int>>& FroststrikeCraterDamage::CastHits() {
    // Created on first use with room for 512 pairs; a longer list still works but has to
    // reallocate.
    static std::vector<std::pair<int, int>> hits = [] {
        std::vector<std::pair<int, int>> v;
        v.reserve(512);
        return v;
    }();
    return hits;
}

// Holds one entry per live cast, added by the first crater to register and removed by the last to
// leave.
std::vector<std::pair<int, int>>& FroststrikeCraterDamage::CastCounts() {
    static std::vector<std::pair<int, int>> counts = [] {
        std::vector<std::pair<int, int>> v;
        v.reserve(64);
        return v;
    }();
    return counts;
}

// Linear search for the exact pair. The answer turns false again once the cast's last crater has
// left, because its hits are erased then.
bool FroststrikeCraterDamage::CastHit(int cast, int objectId) {
    const auto& hits = CastHits();
    return std::find(hits.begin(), hits.end(), std::pair{cast, objectId}) != hits.end();
}

// Craters still alive cope with this: LeaveCast accepts a missing count entry. The bolt's id
// counter is not reset here.
void FroststrikeCraterDamage::ResetStatics() {
    CastHits().clear();
    CastCounts().clear();
}

// The scale is recorded before Activate can multiply it, which gives OnDisable a true base to
// restore.
void FroststrikeCraterDamage::Awake() {
    craterCollider_ = GetComponent<engine::Collider2D>();
    particles_ = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true);
    anim_ = GetComponent<engine::Animator>();
    light_ = gameObject()->GetComponentInChildren<engine::Light2D>(true);
    baseScale_ = transform().localScale();
    damagedEnemies_.reserve(32);
}

// Prepares a reused crater. The collider must be switched back on because Life turned it off, and
// castId 0 keeps hits local to this crater until Initialize assigns a cast.
void FroststrikeCraterDamage::OnEnable() {
    damagedEnemies_.clear();
    if (craterCollider_) craterCollider_->SetEnabled(true);
    castId = 0;
    registeredWithCast_ = false;
    firstFrameDone_ = false;
    if (autoControlParticles)
        for (auto* p : particles_) {
            p->Clear(true);
            // Sits inside the autoControlParticles branch, so autoTintParticles has no effect when
            // that is off.
            if (autoTintParticles) p->main.startColor = particleTint;
        }
    if (autoControlAnimator && anim_) anim_->Evaluate(0);
    if (autoTintLight && light_) light_->color = lightTint;
}

// Covers every way out, including a crater disabled before its time is up. LeaveCast does nothing
// the second time, so it doesn't matter that Life may have called it already.
void FroststrikeCraterDamage::OnDisable() {
    StopRoutine(life_);
    LeaveCast();
    transform().SetLocalScale(baseScale_);
}

void FroststrikeCraterDamage::Initialize(const engine::BigDouble& dmg, std::string spellName, SpellRarity spellRarity,
                                         float freezeDurationOverride, int cast) {
    sourceId = std::move(spellName);
    finalDamage = dmg;
    rarity = spellRarity;
    // Zero or a negative override selects this crater's default.
    freezeDuration = freezeDurationOverride > 0 ? freezeDurationOverride : defaultFreezeDuration;
    castId = cast;
    // The flag makes a repeated call count the crater once. Five live craters of cast 7 give the
    // entry (7, 5). Craters must outlive the gap between eruptions: if the count fell to zero
    // mid-line, the cast's hits would be erased and later craters could hit the same enemies
    // again.
    if (castId > 0 && !registeredWithCast_) {
        registeredWithCast_ = true;
        auto& counts = CastCounts();
        auto it = std::find_if(counts.begin(), counts.end(), [this](const auto& c) { return c.first == castId; });
        if (it == counts.end()) counts.emplace_back(castId, 1);
        else ++it->second;
    }
}

// Starts the crater after it has been spawned. The scale is taken from baseScale_, not the current
// scale, so repeated calls don't compound, and an earlier lifetime routine is stopped before the
// new one starts.
void FroststrikeCraterDamage::Activate(const engine::BigDouble& dmg, std::string spellName, SpellRarity spellRarity,
                                       float freezeDurationOverride, float colliderActiveTime, float totalLifetime,
                                       float scaleMultiplier, int cast) {
    Initialize(dmg, std::move(spellName), spellRarity, freezeDurationOverride, cast);
    transform().SetLocalScale(baseScale_ * scaleMultiplier);
    spellfx::PlayCraterLook(particles_, anim_, autoControlParticles, autoControlAnimator);
    // The bolt passes -1 for both times, which by default gives 1.5 seconds of contact within 2
    // seconds of life.
    const float window = colliderActiveTime > 0 ? colliderActiveTime : defaultColliderActiveTime;
    const float lifetime = totalLifetime > 0 ? totalLifetime : defaultTotalLifetime;
    StopRoutine(life_);
    life_ = StartRoutine(Life(window, lifetime));
}

// With 1.5 and 2, the collider goes off at 1.5 seconds and the visuals run for the remaining 0.5.
// If the window is longer than the lifetime, the second wait is clamped to zero and the window
// decides.
engine::Routine FroststrikeCraterDamage::Life(float colliderTime, float lifetime) {
    co_await engine::WaitForSeconds{colliderTime};
    if (craterCollider_) craterCollider_->SetEnabled(false);
    co_await engine::WaitForSeconds{std::max(lifetime - colliderTime, 0.0f)};
    if (autoControlParticles) spellfx::StopCraterParticles(particles_);
    LeaveCast();
    spellfx::ReturnToPoolOrDestroy(gameObject());
}

// Safe to call repeatedly, as only a registered crater changes the counts. castId is cleared last
// because both the lookup and the erase need it.
void FroststrikeCraterDamage::LeaveCast() {
    if (!registeredWithCast_) return;
    registeredWithCast_ = false;
    auto& counts = CastCounts();
    auto it = std::find_if(counts.begin(), counts.end(), [this](const auto& c) { return c.first == castId; });
    if (it != counts.end() && --it->second <= 0) {
        counts.erase(it);
        const int gone = castId;
        std::erase_if(CastHits(), [gone](const auto& h) { return h.first == gone; });
    }
    castId = 0;
}

// Enemies already standing there when the crater erupts count on its first frame.
void FroststrikeCraterDamage::Update() {
    // One attempt per enable: the flag is set before the collider is checked, so a disabled
    // collider uses it up too.
    if (firstFrameDone_) return;
    firstFrameDone_ = true;
    if (!craterCollider_ || !craterCollider_->enabled()) return;
    // Shared by all craters, as it is filled and read within one call; at most 64 colliders are
    // considered.
    static std::array<engine::Collider2D*, 64> overlapping{};
    const int n = engine::Physics2D::OverlapCollider(*craterCollider_, overlapping, spellfx::EnemyMask());
    for (int i = 0; i < n; ++i) Hit(overlapping[i]);
}

// This path filters by tag, while the first-frame query filters by layer mask. An enemy found by
// both is counted once in Hit.
void FroststrikeCraterDamage::OnTriggerEnter2D(engine::Collider2D* other) {
    if (other && other->gameObject()->CompareTag("Enemy")) Hit(other);
}

// Two gates: this crater's own list, then the list of the whole cast. If cast 7 has hit object 42,
// the pair (7, 42) makes its other craters skip it. Ids belong to the game object, so several
// colliders on one object count once. With castId 0 only the first gate applies.
void FroststrikeCraterDamage::Hit(engine::Collider2D* other) {
    if (!other) return;
    const int id = other->gameObject()->GetInstanceID();
    if (std::find(damagedEnemies_.begin(), damagedEnemies_.end(), id) != damagedEnemies_.end()) return;
    if (castId > 0 && CastHit(castId, id)) return;
    // Recorded before the enemy lookup, so an object without an enemy isn't looked up again.
    damagedEnemies_.push_back(id);
    if (castId > 0) CastHits().emplace_back(castId, id);
    EnemyMovement* enemy = spellfx::EnemyOn(other->gameObject());
    if (!enemy) return;
    const engine::Vector3 here = transform().position();
    // The freeze goes on before the damage because the overlay refuses an inactive enemy, so it
    // mustn't depend on the state the damage leaves behind.
    if (freezeDuration > 0) {
        ShowOverlay(enemy);
        enemy->TryApplySnare(freezeDuration, here);
    }
    enemy->TakeDamage(finalDamage, sourceId, rarity, false, here);
}

// An overlay already showing is left as it is, so a second freeze doesn't restart its timer.
// Enemies without a health bar get none.
void FroststrikeCraterDamage::ShowOverlay(EnemyMovement* enemy) {
    engine::GameObject* templ = freezeFxTemplate.get();
    if (!templ || !enemy->healthBar.get()) return;
    if (auto* shown = enemy->GetComponentInChildren<FroststrikeFreezeFx>(false); shown && shown->isActiveAndEnabled())
        return;
    engine::GameObject* overlay = nullptr;
    bool pooled = false;
    const PooledId* id = templ->GetComponent<PooledId>();
    // Pooling needs a manager and a template with a non-blank tag. The pooled flag travels to
    // Initialize so that an instantiated overlay is later destroyed instead of returned.
    if (PoolManager* pools = PoolManager::Instance; pools && id && !PoolManager::IsBlankTag(id->tag)) {
        if (!pools->HasPool(id->tag)) pools->EnsurePool(id->tag, templ, std::max(id->prewarm, 0), id->expandable);
        overlay = pools->SpawnFromPool(id->tag, enemy->transform().position(), 0);
        pooled = true;
        // Without the component nothing would time this object out, so it goes back at once.
        if (overlay && !overlay->GetComponent<FroststrikeFreezeFx>()) {
            pools->ReturnToPool(overlay);
            return;
        }
    } else {
        overlay = engine::Instantiate(templ, enemy->transform().position(), 0);
    }
    if (auto* fx = overlay ? overlay->GetComponent<FroststrikeFreezeFx>() : nullptr)
        fx->Initialize(enemy, freezeDuration, pooled);
}

// ---- bolt ------------------------------------------------------------------------------

void FroststrikeProjectile::Awake() { sprite_ = GetComponent<engine::SpriteRenderer>(); }

// Clearing initialized_ keeps Update idle until a new target arrives. The sprite is shown again
// because the previous line hid it.
void FroststrikeProjectile::OnEnable() {
    spawnedLine_ = initialized_ = false;
    lifeTimer_ = 0;
    damage_ = 0;
    sourceId_.clear();
    rarity_ = SpellRarity::Common;
    resolvedFreezeDuration_ = freezeDuration;
    if (sprite_) sprite_->SetEnabled(true);
}

// Adapts a generic cast: a missing rarity becomes Common, and the lifetime bonus is used as extra
// freeze seconds. With no archer, Initialize gets null and removes the bolt.
void FroststrikeProjectile::Launch(const SpellEffectLaunch& launch) {
    engine::Transform* archer = Archer::Instance ? &Archer::Instance->transform() : nullptr;
    Initialize(launch.target.get(), archer, launch.damage, launch.sourceId, launch.rarity.value_or(SpellRarity::Common),
               launch.lifetimeBonus);
}

void FroststrikeProjectile::Initialize(engine::Transform* target, engine::Transform* archerTransform,
                                       const engine::BigDouble& dmg, std::string sourceId, SpellRarity rarity,
                                       float freezeDurationBonus) {
    // Rejected before a cast id is drawn.
    if (!target || !archerTransform) return PoolUtils::DespawnOrDestroy(gameObject());
    castId_ = nextCastId;
    nextCastId = nextCastId >= kLastCastId ? 1 : nextCastId + 1;
    damage_ = dmg;
    sourceId_ = std::move(sourceId);
    rarity_ = rarity;
    // A base of 1 and a bonus of 0.5 freeze for 1.5 seconds; a large negative bonus stops at zero.
    resolvedFreezeDuration_ = std::max(freezeDuration + freezeDurationBonus, 0.0f);
    engine::Vector3 origin = archerTransform->position();
    if (const Archer* a = archerTransform->gameObject()->GetComponent<Archer>()) {
        origin.x += a->rangeOffset.x;
        origin.y += a->rangeOffset.y;
    }
    engine::Vector3 ground = target->position();
    // The bottom of the collider stands for the feet; without one the target's own position is
    // used.
    if (engine::Collider2D* c = spellfx::OwnCollider(target->gameObject())) ground.y = c->bounds().min().y;
    engine::Vector3 dir{ground.x - origin.x, ground.y - (origin.y + startYOffset), 0};
    // Closer than 0.01 units there is no usable direction, so the line runs to the right. A zero
    // direction would stack all craters on one spot.
    if (dir.x * dir.x + dir.y * dir.y < 0.0001f) dir = {1, 0, 0};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    dir = len < 0.00001f ? engine::Vector3{} : engine::Vector3{dir.x / len, dir.y / len, 0};
    const engine::Vector3 archerPos = archerTransform->position();
    // With the origin at (0, 0), no Y offset and feet at (3, -4), the direction is (0.6, -0.8) and
    // an offset of 1.2 starts the line at (0.72, -0.96).
    startPoint_ = {origin.x + dir.x * startOffset, origin.y + startYOffset + dir.y * startOffset, archerPos.z};
    lineDirection_ = dir;
    const float vx = startPoint_.x - archerPos.x, vy = startPoint_.y - archerPos.y;
    // Faces the path actually flown, from the archer's position to the start point; the range
    // offset can make that differ from the line's direction.
    if (vx * vx + vy * vy > 0.0001f) transform().SetRotationZ(std::atan2(vy, vx) * engine::Mathf::Rad2Deg);
    transform().SetPosition(archerPos);
    initialized_ = true;
}

void FroststrikeProjectile::Update() {
    if (!initialized_ || spawnedLine_) return;
    const float dt = engine::Time::deltaTime();
    lifeTimer_ += dt;
    const float step = moveSpeed * dt;
    const engine::Vector3 p = transform().position();
    const float dx = startPoint_.x - p.x, dy = startPoint_.y - p.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Snaps to the goal instead of overshooting. It also catches a distance of zero, which the
    // division below could not take. At speed 12 and 60 frames a second a step is 0.2.
    if (d <= step) {
        transform().SetPosition(startPoint_);
        return BeginLineSpawn();
    }
    transform().SetPosition({p.x + dx / d * step, p.y + dy / d * step, p.z});
    // A time limit for slow bolts. The craters still begin at startPoint_, wherever the bolt has
    // got to.
    if (lifeTimer_ >= maxLifetime) BeginLineSpawn();
}

// Only the sprite is hidden: the object must stay active because the routine runs on it, and
// SpawnLine removes it at the end.
void FroststrikeProjectile::BeginLineSpawn() {
    if (spawnedLine_) return;
    spawnedLine_ = true;
    if (sprite_) sprite_->SetEnabled(false);
    StartRoutine(SpawnLine());
}

// Measures the template, as no crater exists yet, and takes the longer scaled side. A circle of
// radius 0.5 at scale 1.6 gives a spacing of 1.6. Without a template or collider the size counts
// as 1.
float FroststrikeProjectile::CraterSpacing() const {
    float size = 1;
    if (engine::GameObject* templ = craterTemplate.get()) {
        engine::Collider2D* c = templ->GetComponent<engine::Collider2D>();
        if (!c) c = templ->GetComponentInChildren<engine::Collider2D>(true);
        if (c) {
            engine::Vector2 s;
            if (auto* box = dynamic_cast<engine::BoxCollider2D*>(c)) s = box->size;
            else if (auto* cap = dynamic_cast<engine::CapsuleCollider2D*>(c)) s = cap->size;
            else if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(c)) s = {circle->radius * 2, circle->radius * 2};
            else s = c->bounds().size();
            const engine::Vector3 ls = c->transform().localScale();
            size = std::max(s.x * std::fabs(ls.x), s.y * std::fabs(ls.y));
        }
    }
    return std::max(size * spacingMultiplier, 0.1f);
}

// With spacing 1.6 and five craters they land 0, 1.6, 3.2, 4.8 and 6.4 along the line, over four
// waits of 0.1 seconds. A zero wait spawns them all at once, and a count of zero just removes the
// bolt.
engine::Routine FroststrikeProjectile::SpawnLine() {
    const float spacing = CraterSpacing();
    for (int i = 0; i < explosionCount; ++i) {
        SpawnCrater(startPoint_ + lineDirection_ * (static_cast<float>(i) * spacing));
        if (i + 1 < explosionCount && timeBetweenExplosions > 0) co_await engine::WaitForSeconds{timeBetweenExplosions};
    }
    PoolUtils::DespawnOrDestroy(gameObject());
}

engine::Transform* FroststrikeProjectile::ResolveWorldParent() {
    const SpellManager* spells = SpellManager::Instance;
    return spells ? spells->ResolveWorldParent() : nullptr;
}

void FroststrikeProjectile::EnsureParentedToWorld(engine::GameObject* object) {
    if (!object) return;
    engine::Transform* parent = ResolveWorldParent();
    // Without a world parent the object stays where it is in the hierarchy.
    if (parent && object->transform().parent() != parent) object->transform().SetParent(parent, true);
}

void FroststrikeProjectile::SpawnCrater(engine::Vector3 at) {
    engine::GameObject* templ = craterTemplate.get();
    if (!templ) return;
    engine::GameObject* crater = nullptr;
    if (PoolManager* pools = PoolManager::Instance) {
        const PooledId* id = templ->GetComponent<PooledId>();
        // A template without a usable tag still gets pooled, under a fixed name.
        const std::string_view tag = id && !PoolManager::IsBlankTag(id->tag) ? std::string_view(id->tag) : "FroststrikeCrater";
        // Prewarms at least 8, enough for a default line of five.
        pools->EnsurePool(tag, templ, std::max(id ? id->prewarm : 0, 8), id ? id->expandable : true);
        crater = pools->SpawnFromPool(tag, at, 0);
        EnsureParentedToWorld(crater);
    } else {
        crater = engine::Instantiate(templ, at, 0, ResolveWorldParent());
    }
    // The -1 values select the crater's default times, and 1 keeps its base scale.
    if (auto* damage = crater ? crater->GetComponent<FroststrikeCraterDamage>() : nullptr)
        damage->Activate(damage_, sourceId_, rarity_, resolvedFreezeDuration_, -1, -1, 1, castId_);
}
