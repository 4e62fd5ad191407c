#pragma once
// The bola: thrown in an arc at an enemy's feet (or blindly up-field), it opens a net
// where it lands that wraps the nearest enemy and holds it for the net time. No damage.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/LayerMask.h"
#include "spells/SpellEffect.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine
class EnemyMovement;

class BolaShotEffect final : public engine::Behaviour<BolaShotEffect> {
public:
    float searchRadius = 1.5f;
    int enemyLayer = 0;  // no layers: the game's template names "Enemy"
    float padding = 0.2f;
    float totalDuration = 0;

    void Initialize(float duration, engine::Transform* priorityTarget);
    void ApplyEffectToClosestEnemy(engine::Transform* priorityTarget);
    bool hasAppliedEffect() const { return hasAppliedEffect_; }
    EnemyMovement* wrapped() const;

    void Awake() override;
    void OnEnable() override;

private:
    bool hasAppliedEffect_ = false;
    engine::SpriteRenderer* spriteRenderer_ = nullptr;
    engine::Vector3 baseScale_{1, 1, 1};
    engine::Ref<engine::GameObject> wrapped_;
    std::array<engine::Collider2D*, 64> buffer_{};
};

class BolaShotProjectile final : public engine::Cloneable<BolaShotProjectile, engine::Component>, public SpellEffect {
public:
    float launchAngle = 45;
    float gravityScale = 1;
    float targetYOffset = 0.5f;
    float enemySearchRadius = 10;
    float fallbackThrowSpeed = 8;
    engine::Ref<engine::GameObject> netEffectTemplate;
    float autoDeployDelay = 3;
    float deployProximity = 0.5f;
    float durationBonus = 0;

    // The net time's bonus; the net opens only once this has run.
    void Initialize(float durBonus);
    void Launch(const SpellEffectLaunch& launch) override;
    void InitForSpawn();
    void DeployNet();

    bool hasDeployed() const { return hasDeployed_; }
    bool wasLaunchedTowardsTarget() const { return wasLaunchedTowardsTarget_; }
    engine::Transform* target() const;
    engine::Vector2 intendedImpactPosition() const { return intendedImpactPosition_; }
    // The net it opened (none before, or when it found no template).
    BolaShotEffect* lastNet() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter2D(engine::Collider2D* other) override;

private:
    void ThrowTowardsTarget();
    void ThrowBlindly();
    void RequestDeploy();

    engine::Rigidbody2D* rb_ = nullptr;
    engine::Collider2D* collider_ = nullptr;
    engine::Ref<engine::GameObject> target_;
    engine::Ref<engine::GameObject> lastNet_;
    float timer_ = 3;
    bool hasDeployed_ = false, initialised_ = false, deployWanted_ = false, spawnInitialized_ = false;
    engine::Vector2 intendedImpactPosition_{};
    bool wasLaunchedTowardsTarget_ = false;
    std::array<engine::Collider2D*, 64> buffer_{};
};
