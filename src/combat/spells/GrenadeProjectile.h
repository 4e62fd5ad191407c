#pragma once
// The grenade: thrown in an arc at an enemy's feet (or dropped when there is none), it
// explodes near its aim point, on any solid touch or when its fuse runs out, leaving an
// elliptic blast that hits every enemy inside once.
#include <array>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/BigDouble.h"
#include "engine/physics/LayerMask.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

class GrenadeExplosion final : public engine::Behaviour<GrenadeExplosion> {
public:
    engine::Vector2 explosionSize{0.4f, 0.2f};  // half-width, half-height of the ellipse
    float duration = 0.5f;
    engine::BigDouble baseDamage = 50;
    int enemyLayerMask = engine::LayerMask::Everything;
    std::string sourceId;
    std::optional<SpellRarity> rarity;

    // Hits once, then leaves after `duration`.
    void Activate();
    int lastHits() const { return lastHits_; }
    engine::Vector2 baseExplosionSize() const { return baseExplosionSize_; }

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine LeaveAfter(float seconds);
    engine::Vector2 baseExplosionSize_{0.4f, 0.2f};
    bool activated_ = false;
    int lastHits_ = 0;
    std::array<engine::Collider2D*, 128> overlapBuffer_{};
};

class GrenadeProjectile final : public engine::Cloneable<GrenadeProjectile, engine::Component>, public SpellEffect {
public:
    float launchAngle = 45;
    float explosionDelay = 5;
    float gravityScale = 1;
    float targetYOffset = 0.5f;
    float explosionProximity = 0.5f;
    float enemySearchRadius = 10;
    float fallbackThrowSpeed = 10;
    int enemyLayerMask = engine::LayerMask::Everything;
    engine::Ref<engine::GameObject> explosionEffectTemplate;

    engine::BigDouble FinalDamage = 0;
    int spellLevel = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;

    // Damage and level first; only then it picks its target and is thrown (a grenade
    // on its aim point explodes at once, and must not do so without its damage).
    void Initialize(const engine::BigDouble& damage, int level, std::string source, std::optional<SpellRarity> r);
    void Launch(const SpellEffectLaunch& launch) override;

    bool hasExploded() const { return hasExploded_; }
    bool wasLaunchedTowardsTarget() const { return wasLaunchedTowardsTarget_; }
    engine::Vector2 intendedImpactPosition() const { return intendedImpactPosition_; }
    engine::Transform* target() const;
    float timer() const { return timer_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter2D(engine::Collider2D* other) override;

private:
    void SpawnReset();
    void PickTargetAndThrow();
    void Throw();
    engine::Vector2 AimPoint() const;
    void Explode();

    engine::Rigidbody2D* rb_ = nullptr;
    engine::Ref<engine::GameObject> target_;
    float timer_ = 5;
    bool hasExploded_ = false;
    bool thrown_ = false;
    engine::Vector2 intendedImpactPosition_{};
    bool wasLaunchedTowardsTarget_ = false;
    std::array<engine::Collider2D*, 64> targetBuffer_{};
};
