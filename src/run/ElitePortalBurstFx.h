#pragma once
// The flight that announces a chain's next portal: a glowing projectile on a
// curved, slightly shaking path from the previous portal to the new one, turning
// from the start colour to the end colour, with a small puff where it leaves and
// a larger one where it lands. Each part comes from a template when one is given,
// otherwise from particles and a plain white sprite made here.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class ParticleSystem;
class SpriteRenderer;
class Sprite;
class Material;
class Transform;
}
class EnemyMovement;

class ElitePortalBurstFx : public engine::Behaviour<ElitePortalBurstFx> {
public:
    static constexpr float EndpointYOffset = 0.05f;
    static constexpr float MinTravelDuration = 0.05f;
    static constexpr float CompletionSqrDistance = 0.0009f;
    static constexpr float FallbackJitterFrequency = 14.0f;
    static constexpr float FallbackPulseExtraLifetime = 0.12f;

    void Configure(engine::GameObject* fromPortal, engine::GameObject* toPortal, engine::Transform* parent,
                   engine::GameObject* projectilePrefab, engine::GameObject* startPrefab, engine::GameObject* impactPrefab,
                   const std::string& targetSortingLayer, float targetTravelDuration, float targetArcHeight,
                   float targetJitter, float targetScale, engine::Color sourceColor, engine::Color targetColor,
                   int targetSortingOrder);

    void Update() override;
    void OnDisable() override { CleanupProjectile(); }
    void OnDestroy() override { CleanupProjectile(); }

    bool HasEndpoint(const engine::GameObject* portal) const;
    // Ends the flight at once, without the impact puff; once only.
    void StopAndDespawn();
    // Arrival: the impact puff where the end portal was last seen, then the end.
    void Complete();
    static engine::Vector3 GetEndpointPosition(const engine::Transform& t);

    void RebuildCurve();
    engine::Vector3 EvaluatePosition(float t) const;
    void UpdateEndPositionCache();

    void SpawnProjectile();
    engine::GameObject* CreateFallbackProjectile();
    void CacheProjectileVisuals(engine::GameObject* root);
    void UpdateProjectileTint(engine::Color tint, float t);
    void CleanupProjectile();

    void SpawnStartBurst(engine::Vector3 position);
    void SpawnImpactBurst(engine::Vector3 position);
    engine::GameObject* SpawnBurstEffect(engine::GameObject* prefab, int count, engine::Vector3 position, engine::Color tint,
                          float sizeMultiplier, float lifetime, float speed);
    engine::ParticleSystem* SpawnFallbackPulse(int count, engine::Vector3 position, engine::Color tint,
                                               float sizeMultiplier, float lifetime, float speed);
    engine::ParticleSystem* CreateLoopingParticleEmitter(engine::Transform* parent, const std::string& name,
                                                         float startSize, float startLifetime, float rateOverTime,
                                                         float startSpeed, float radius);
    static void ApplySorting(engine::GameObject* object, const std::string& layer, int order);
    static void ApplyTint(engine::GameObject* object, engine::Color tint);
    static void AutoDespawnEffect(engine::GameObject* object);
    static float EstimateEffectLifetime(engine::GameObject* object);
    static std::shared_ptr<engine::Sprite> ResolveFallbackWhiteSprite();
    static std::shared_ptr<engine::Material> ResolveFallbackParticleMaterial();

    // Read by tests and the spawner.
    bool IsConfigured() const { return configured; }
    bool IsFinished() const { return finished; }
    float Elapsed() const { return elapsed; }
    engine::Vector3 StartPosition() const { return startPosition; }
    engine::Vector3 LastKnownEndPosition() const { return lastKnownEndPosition; }
    engine::Vector3 LateralDirection() const { return lateralDirection; }
    engine::Vector3 ControlPoint() const { return controlPoint; }
    engine::GameObject* Projectile() const { return projectileInstance.get(); }
    bool UsingFallbackProjectile() const { return usingFallbackProjectile; }
    // How the flight ended (for tests): landed with the impact puff, or stopped.
    bool Landed() const { return landed; }
    engine::GameObject* LastImpactBurst() const { return lastImpactBurst.get(); }
    engine::GameObject* LastStartBurst() const { return lastStartBurst.get(); }

private:
    engine::Ref<engine::GameObject> startTarget, endTarget;
    engine::Ref<EnemyMovement> endMovement;
    engine::Ref<engine::GameObject> fxParent;
    engine::Ref<engine::GameObject> projectileFxPrefab, startBurstPrefab, impactBurstPrefab;
    engine::Ref<engine::GameObject> projectileInstance;
    bool usingFallbackProjectile = false;
    engine::Ref<engine::ParticleSystem> fallbackCore, fallbackSparks;
    engine::Ref<engine::SpriteRenderer> fallbackGlow;
    std::vector<engine::Ref<engine::ParticleSystem>> projectileParticles;
    std::vector<engine::Ref<engine::SpriteRenderer>> projectileSprites;
    float travelDuration = 0.26f, arcHeight = 0.18f, jitter = 0.03f, scale = 1;
    engine::Color startColor, endColor;
    std::string sortingLayer;
    int sortingOrder = 0;
    engine::Vector3 startPosition, lastKnownEndPosition, controlPoint;
    engine::Vector3 lateralDirection{1, 0, 0};
    float controlLateralOffset = 0, noiseSeedA = 0, noiseSeedB = 0, elapsed = 0;
    bool configured = false, finished = false, projectileCleaned = false, landed = false;
    engine::Ref<engine::GameObject> lastImpactBurst, lastStartBurst;
};
