/*
 * Flies a tinted projectile along a curved, wobbling path from one portal to another, with a burst
 * at each end. Configure has to come first: it stores the endpoints, plays the start burst and
 * makes the projectile, and until then Update does nothing. Each Update follows the end portal
 * while it lives, moves and tints the projectile, and on arrival calls Complete, which plays the
 * impact burst and ends in StopAndDespawn. Projectile and bursts come from prefabs through
 * PoolUtils, or are built in code when there is no prefab or the pool gives nothing.
 */
#include "run/ElitePortalBurstFx.h"

#include <algorithm>
#include <cmath>

#include "app/pools/PoolUtils.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/PerlinNoise.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr const char* kWhiteSpriteName = "ElitePortalBurst_FallbackWhite";
constexpr const char* kMaterialName = "ElitePortalBurst_FallbackParticleMaterial";

bool IsPortalAlive(const engine::Ref<GameObject>& portal, const EnemyMovement* movement) {
    if (!portal || !portal->activeInHierarchy()) return false;
    // A portal without an EnemyMovement counts as alive for as long as its object is active.
    return !movement || (movement->isActiveAndEnabled() && !movement->isDead);
}

}  // namespace

// --- set-up -------------------------------------------------------------------------------

void ElitePortalBurstFx::Configure(GameObject* fromPortal, GameObject* toPortal, engine::Transform* parent,
                                   GameObject* projectilePrefab, GameObject* startPrefab, GameObject* impactPrefab,
                                   const std::string& targetSortingLayer, float targetTravelDuration,
                                   float targetArcHeight, float targetJitter, float targetScale, Color sourceColor,
                                   Color targetColor, int targetSortingOrder) {
    if (!fromPortal || !toPortal) {
        // Marks the effect as over too, so a later StopAndDespawn returns at once instead of
        // destroying the object again.
        finished = true;
        engine::Destroy(gameObject());
        return;
    }
    startTarget = fromPortal;
    endTarget = toPortal;
    endMovement = toPortal->GetComponent<EnemyMovement>();
    fxParent = parent ? parent->gameObject() : nullptr;
    projectileFxPrefab = projectilePrefab;
    startBurstPrefab = startPrefab;
    impactBurstPrefab = impactPrefab;
    startColor = sourceColor;
    endColor = targetColor;
    sortingLayer = targetSortingLayer;
    sortingOrder = targetSortingOrder;
    // Update divides by this duration, so it is held at MinTravelDuration or above.
    travelDuration = std::max(MinTravelDuration, targetTravelDuration);
    arcHeight = std::max(0.0f, targetArcHeight);
    jitter = std::max(0.0f, targetJitter);
    scale = std::max(0.05f, targetScale);

    startPosition = GetEndpointPosition(fromPortal->transform());
    lastKnownEndPosition = GetEndpointPosition(toPortal->transform());
    // The sideways bend grows with the arc: a height of 1 allows up to 0.35 to either side, and a
    // flat arc still gets 0.02. The offset is drawn once per flight, so the path keeps its side
    // when the curve is rebuilt.
    const float m = std::max(0.02f, arcHeight * 0.35f);
    controlLateralOffset = engine::Random::Range(-m, m);
    // Separate random places in the noise keep projectiles launched together from wobbling in
    // step.
    noiseSeedA = 100.0f * engine::Random::value();
    noiseSeedB = 100.0f * engine::Random::value();
    RebuildCurve();

    // Parenting keeps the local transform, so it comes before the world position is set;
    // afterwards it would shift the object away from the start.
    if (parent) transform().SetParent(parent, false);
    transform().SetPosition(startPosition);
    SpawnStartBurst(startPosition);
    SpawnProjectile();
    // Follows SpawnProjectile, which fills the lists of particles and sprites that the tint runs
    // through.
    UpdateProjectileTint(startColor, 0);
    configured = true;
}

Vector3 ElitePortalBurstFx::GetEndpointPosition(const engine::Transform& t) {
    return t.position() + Vector3{0, EndpointYOffset, 0};
}

bool ElitePortalBurstFx::HasEndpoint(const GameObject* portal) const {
    // The null test comes first, since an endpoint that is gone would otherwise match a null
    // portal.
    return portal && (startTarget.get() == portal || endTarget.get() == portal);
}

// --- flight -------------------------------------------------------------------------------

void ElitePortalBurstFx::Update() {
    if (!configured || finished) return;
    elapsed += engine::Time::deltaTime();
    UpdateEndPositionCache();
    // Rebuilt each frame because the end may have moved. The start stays where it was at launch,
    // even if that portal moves on.
    RebuildCurve();
    const float t = std::clamp(elapsed / travelDuration, 0.0f, 1.0f);
    const Vector3 p = EvaluatePosition(t);
    transform().SetPosition(p);
    if (projectileInstance) projectileInstance->transform().SetPosition(p);
    UpdateProjectileTint(Color::Lerp(startColor, endColor, t), t);
    const Vector3 d = lastKnownEndPosition - p;
    // Coming close enough also counts as arrival, so a flight can end before its full duration,
    // for instance when the end portal moves toward the projectile.
    if (t >= 1.0f || d.x * d.x + d.y * d.y + d.z * d.z <= CompletionSqrDistance) Complete();
}

void ElitePortalBurstFx::UpdateEndPositionCache() {
    // A portal that died mid-flight keeps its last place: the projectile still lands there.
    if (IsPortalAlive(endTarget, endMovement.get())) lastKnownEndPosition = GetEndpointPosition(endTarget->transform());
}

void ElitePortalBurstFx::RebuildCurve() {
    const Vector3 d = lastKnownEndPosition - startPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.00001f) {
        const float l = std::sqrt(d.x * d.x + d.y * d.y);
        // The flight direction turned by 90 degrees in the XY plane. A path that runs along Z
        // alone has no such side and gets a zero vector, which avoids a division by zero.
        lateralDirection = l > 0.00001f ? Vector3{-d.y / l, d.x / l, 0} : Vector3{0, 0, 0};
    } else {
        lateralDirection = {1, 0, 0};
    }
    // From (0, 0) to (4, 0) with arc height 1 and offset 0.2, the side is (0, 1) and the control
    // point (2, 1.2).
    controlPoint = (startPosition + lastKnownEndPosition) * 0.5f + Vector3{0, arcHeight, 0} +
                   lateralDirection * controlLateralOffset;
}

Vector3 ElitePortalBurstFx::EvaluatePosition(float t) const {
    const float u = 1.0f - t;
    // A quadratic Bezier curve: it starts and ends on the two positions but is only drawn toward
    // the control point. For a control point of (2, 1.2) between (0, 0) and (4, 0), the middle of
    // the flight is at (2, 0.6).
    Vector3 p = startPosition * (u * u) + controlPoint * (2.0f * u * t) + lastKnownEndPosition * (t * t);
    if (jitter > 0) {
        const float a = engine::Mathf::PerlinNoise(noiseSeedA, elapsed * FallbackJitterFrequency);
        // The slower second sample keeps the vertical wobble from repeating the sideways one.
        const float b = engine::Mathf::PerlinNoise(noiseSeedB, elapsed * FallbackJitterFrequency * 0.77f);
        // The wobble shrinks to 0.15 of its size by the end, so the projectile closes in on the
        // target: a jitter of 0.1 swings about 0.1 sideways at the start and 0.015 on arrival,
        // with 0.35 of that vertically.
        const float fade = 1.0f - 0.85f * t;
        p = p + lateralDirection * (fade * (a - 0.5f) * 2.0f * jitter) +
            Vector3{0, fade * (b - 0.5f) * 2.0f * jitter * 0.35f, 0};
    }
    return p;
}

void ElitePortalBurstFx::Complete() {
    if (finished) return;
    // Set on arrival only, which tells a landed flight from one cut short by calling
    // StopAndDespawn directly; that one plays no impact burst.
    landed = true;
    SpawnImpactBurst(lastKnownEndPosition);
    StopAndDespawn();
}

void ElitePortalBurstFx::StopAndDespawn() {
    if (finished) return;
    // Set before the clean-up, so neither Update nor another call acts on the effect once it is
    // ending.
    finished = true;
    CleanupProjectile();
    engine::Destroy(gameObject());
}

// --- the projectile -------------------------------------------------------------------------

void ElitePortalBurstFx::SpawnProjectile() {
    projectileInstance = nullptr;
    engine::Transform* parent = fxParent ? &fxParent->transform() : nullptr;
    GameObject* made = nullptr;
    if (projectileFxPrefab) made = PoolUtils::Spawn(projectileFxPrefab.get(), startPosition, 0.0f, parent);
    usingFallbackProjectile = false;
    // Reached both without a prefab and when the pool returns nothing, so the steps below have an
    // object to work on.
    if (!made) {
        made = CreateFallbackProjectile();
        usingFallbackProjectile = true;
    }
    projectileInstance = made;
    ApplySorting(made, sortingLayer, sortingOrder);
    CacheProjectileVisuals(made);
    // The fallback is left out because its particles and glow were already built with the scale.
    if (!usingFallbackProjectile && std::fabs(scale - 1.0f) > 0.0001f) {
        const Vector3 s = made->transform().localScale();
        made->transform().SetLocalScale(s * scale);
    }
}

GameObject* ElitePortalBurstFx::CreateFallbackProjectile() {
    auto* root = GameObject::Create("BurstProjectileFallback");
    // Parenting here keeps the world transform, unlike in Configure; the world position is then
    // set explicitly.
    if (fxParent) root->transform().SetParent(&fxParent->transform(), true);
    root->transform().SetPosition(startPosition);
    // The core does not move and lives briefly: 78 a second for 0.08 s keeps about 6 particles
    // alive in a tight dot. The sparks, 34 a second for 0.14 s, number about 5 and drift roughly
    // 0.04 outward.
    fallbackCore = CreateLoopingParticleEmitter(&root->transform(), "Core", scale * 0.16f, 0.08f, 78, 0, 0.01f);
    fallbackSparks = CreateLoopingParticleEmitter(&root->transform(), "Sparks", scale * 0.05f, 0.14f, 34, 0.26f, 0.03f);
    auto* glowObject = GameObject::Create("Glow", &root->transform());
    auto* glow = glowObject->AddComponent<engine::SpriteRenderer>();
    glow->sprite = ResolveFallbackWhiteSprite();
    glow->sortingLayerName = sortingLayer;
    glow->sortingOrder = sortingOrder + 1;
    glow->color = {startColor.r, startColor.g, startColor.b, 0.5f};
    glowObject->transform().SetLocalScale({scale * 0.14f, scale * 0.14f, 1});
    fallbackGlow = glow;
    return root;
}

void ElitePortalBurstFx::CacheProjectileVisuals(GameObject* root) {
    projectileParticles.clear();
    projectileSprites.clear();
    if (!root) return;
    for (auto* ps : root->GetComponentsInChildren<engine::ParticleSystem>(true)) projectileParticles.emplace_back(ps);
    for (auto* sr : root->GetComponentsInChildren<engine::SpriteRenderer>(true)) projectileSprites.emplace_back(sr);
}

void ElitePortalBurstFx::UpdateProjectileTint(Color tint, float t) {
    // These loops reach the fallback's own parts as well, so the special colours for its glow and
    // sparks have to be set after them. An entry whose object has gone is skipped.
    for (auto& ps : projectileParticles)
        if (ps) ps->main.startColor = tint;
    for (auto& sr : projectileSprites)
        if (sr) sr->color = {tint.r, tint.g, tint.b, std::clamp(tint.a, 0.0f, 1.0f)};
    if (!usingFallbackProjectile) return;
    t = std::clamp(t, 0.0f, 1.0f);
    if (fallbackGlow) {
        // Over the flight the glow fades from 0.55 to 0.22 alpha and shrinks to half its size.
        fallbackGlow->color = {tint.r, tint.g, tint.b, 0.55f - 0.33f * t};
        const float s = scale * (0.16f - 0.08f * t);
        fallbackGlow->transform().SetLocalScale({s, s, 1});
    }
    if (fallbackCore) fallbackCore->main.startColor = tint;
    // Sparks are moved 35 percent of the way to white, to stand out from the core: a channel of
    // 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48.
    if (fallbackSparks)
        fallbackSparks->main.startColor =
            Color{tint.r + (1 - tint.r) * 0.35f, tint.g + (1 - tint.g) * 0.35f, tint.b + (1 - tint.b) * 0.35f, 0.85f};
}

void ElitePortalBurstFx::CleanupProjectile() {
    if (projectileCleaned) return;
    // Set first, so the projectile is handed back once however often this is called.
    projectileCleaned = true;
    if (projectileInstance) PoolUtils::DespawnOrDestroy(projectileInstance.get());
    projectileInstance = nullptr;
    // The object may now belong to the pool, so no reference is kept through which a later tint
    // could reach it.
    projectileParticles.clear();
    projectileSprites.clear();
    fallbackCore = nullptr;
    fallbackSparks = nullptr;
    fallbackGlow = nullptr;
}

// --- puffs and fallbacks ----------------------------------------------------------------------

void ElitePortalBurstFx::SpawnStartBurst(Vector3 position) {
    lastStartBurst = SpawnBurstEffect(startBurstPrefab.get(), 14, position, startColor, 1.0f, 0.28f, 0.32f);
}

void ElitePortalBurstFx::SpawnImpactBurst(Vector3 position) {
    // More, larger, longer-lived and faster particles than the start burst, so the landing reads
    // as the stronger of the two.
    lastImpactBurst = SpawnBurstEffect(impactBurstPrefab.get(), 20, position, endColor, 1.35f, 0.4f, 0.44f);
}

GameObject* ElitePortalBurstFx::SpawnBurstEffect(GameObject* prefab, int count, Vector3 position, Color tint,
                                                 float sizeMultiplier, float lifetime, float speed) {
    // A prefab takes just the position, sorting and tint; count, size, lifetime and speed shape
    // the fallback pulse alone.
    if (prefab) {
        engine::Transform* parent = fxParent ? &fxParent->transform() : nullptr;
        if (GameObject* made = PoolUtils::Spawn(prefab, position, 0.0f, parent)) {
            ApplySorting(made, sortingLayer, sortingOrder);
            ApplyTint(made, tint);
            AutoDespawnEffect(made);
            return made;
        }
    }
    engine::ParticleSystem* ps = SpawnFallbackPulse(count, position, tint, sizeMultiplier, lifetime, speed);
    return ps ? ps->gameObject() : nullptr;
}

engine::ParticleSystem* ElitePortalBurstFx::SpawnFallbackPulse(int count, Vector3 position, Color tint,
                                                               float sizeMultiplier, float lifetime, float speed) {
    auto* go = GameObject::Create("ElitePortalBurstPulse");
    if (fxParent) go->transform().SetParent(&fxParent->transform(), true);
    go->transform().SetPosition(position);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    // Stopped and cleared before the settings change, so that no particle made with the defaults
    // is left in the pulse.
    ps->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    ps->main.loop = false;
    ps->main.duration = lifetime;
    ps->main.playOnAwake = false;
    // Particles live for three quarters of the pulse, so they have faded before it ends: 0.3 s of
    // the impact's 0.4 s.
    ps->main.startLifetime = lifetime * 0.75f;
    ps->main.startSpeed = speed;
    ps->main.startSize = sizeMultiplier * 0.18f * scale;
    ps->main.startColor = tint;
    // Leaves room for the whole burst at once: counts of 14 and 20 both give 24.
    ps->main.maxParticles = std::max(count, 20) + 4;
    ps->main.simulationSpace = engine::SimulationSpace::World;
    // No steady stream: all particles come in the single burst at time 0.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.type = engine::ParticleShape::Circle;
    ps->shape.radius = 0.02f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(tint.WithAlpha(1), tint.WithAlpha(0));
    ps->material = ResolveFallbackParticleMaterial();
    ps->sortingLayerName = sortingLayer;
    ps->sortingOrder = sortingOrder + 1;
    ps->Play();
    // Scheduled right away, as nothing else removes the pulse; the extra time lets the last
    // particles finish.
    PoolUtils::DespawnOrDestroy(go, lifetime + FallbackPulseExtraLifetime);
    return ps;
}

engine::ParticleSystem* ElitePortalBurstFx::CreateLoopingParticleEmitter(engine::Transform* parent,
                                                                         const std::string& name, float startSize,
                                                                         float startLifetime, float rateOverTime,
                                                                         float startSpeed, float radius) {
    auto* go = GameObject::Create(name, parent);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = startLifetime;
    ps->main.startSpeed = startSpeed;
    ps->main.startSize = startSize;
    ps->main.startColor = Color::White();
    ps->main.maxParticles = 128;
    // Local space carries the particles along with the moving projectile; the pulses use world
    // space and stay where they burst.
    ps->main.simulationSpace = engine::SimulationSpace::Local;
    ps->emission.rateOverTime = rateOverTime;
    ps->shape.type = engine::ParticleShape::Circle;
    ps->shape.radius = radius;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->material = ResolveFallbackParticleMaterial();
    ps->sortingLayerName = sortingLayer;
    ps->sortingOrder = sortingOrder;
    ps->Play(true);
    return ps;
}

void ElitePortalBurstFx::ApplySorting(GameObject* object, const std::string& layer, int order) {
    if (!object) return;
    for (auto* r : object->GetComponentsInChildren<engine::Renderer2D>(true)) {
        r->sortingLayerName = layer;
        r->sortingOrder = order;
    }
}

void ElitePortalBurstFx::ApplyTint(GameObject* object, Color tint) {
    if (!object) return;
    for (auto* ps : object->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->main.startColor = tint;
    for (auto* sr : object->GetComponentsInChildren<engine::SpriteRenderer>(true)) sr->color = tint;
}

void ElitePortalBurstFx::AutoDespawnEffect(GameObject* object) {
    if (!object) return;
    // The small margin keeps the effect from vanishing in the same moment as its last particle.
    PoolUtils::DespawnOrDestroy(object, EstimateEffectLifetime(object) + 0.08f);
}

float ElitePortalBurstFx::EstimateEffectLifetime(GameObject* object) {
    // The least time an effect stays, which also covers one made of sprites without any particle
    // system.
    float longest = 0.35f;
    if (!object) return longest;
    // The last particle can be born at the end of the duration, so its longest life is added: 1 s
    // plus 0.5 s at double speed takes 0.75 s. A looping system is counted for one cycle, and the
    // floor on the speed prevents a division by zero.
    for (auto* ps : object->GetComponentsInChildren<engine::ParticleSystem>(true))
        longest = std::max(longest, (ps->main.duration + ps->main.startLifetime.max) / std::max(0.01f, ps->main.simulationSpeed));
    return longest;
}

std::shared_ptr<engine::Sprite> ElitePortalBurstFx::ResolveFallbackWhiteSprite() {
    // Asked on each use instead of being kept, so the sprite is registered again if the registry
    // has been emptied since.
    if (!engine::SpriteRegistry::Has(kWhiteSpriteName))
        engine::SpriteRegistry::RegisterGenerated(kWhiteSpriteName, engine::ShapeSpec::SoftCircle(Color::White(), 32));
    return engine::SpriteRegistry::Get(kWhiteSpriteName);
}

std::shared_ptr<engine::Material> ElitePortalBurstFx::ResolveFallbackParticleMaterial() {
    // Made once; the registry reset between worlds does not own it.
    static std::shared_ptr<engine::Material> material =
        engine::Material::Create(kMaterialName, nullptr, Color::White(), engine::BlendMode::Additive);
    // Emitters and pulses all get this one instance, so a change made to it for one effect would
    // show in the others.
    return material;
}
