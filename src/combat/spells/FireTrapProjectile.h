/*
 * Declares a projectile that is both a cloneable component and a SpellEffect, so a cast can start
 * it through Launch, while Initialise and BeginThrow take an explicit target override. The public
 * fields hold tuning values and the cast's data; the private ones hold the state of a single
 * throw. The const accessors let outside code read the outcome of a throw without changing it. The
 * castle reference is static, so every projectile shares it.
 */
#pragma once
// The fire trap's throw: an arc at an enemy's feet (or a blind lob up-field) that plants
// a fire trap where it lands, never too close to the castle.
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
// Only pointers to these appear below, so code that dereferences them must include their full
// headers.
class Collider2D;
class Rigidbody2D;
}  // namespace engine

class FireTrapProjectile final : public engine::Cloneable<FireTrapProjectile, engine::Component>, public SpellEffect {
public:
    float minThrowForce = 5, maxThrowForce = 10;
    float gravityScale = 5;
    float launchAngle = 45;
    float targetYOffset = 0.5f;
    float nonBossTargetPlantYOffset = 0;
    float bossTargetPlantYOffset = -0.069f;
    float plantProximity = 0.5f;
    float enemySearchRadius = 10;
    float fallbackThrowSpeed = 2.5f;
    int enemyLayerMask = engine::LayerMask::Everything;
    float minimumCastlePlantDistance = 0.85f;
    float targetedPlantPullTowardsCastle = 1;
    float minPlantY = 0.5f, maxPlantY = 1.9f;
    float autoPlantDelay = 5;
    engine::Ref<engine::GameObject> fireTrapTemplate;

    engine::BigDouble finalDamage = 0;
    float durationBonus = 0;
    std::string sourceId;
    // Optional, so that no rarity given stays distinct from every real rarity.
    std::optional<SpellRarity> rarity;

    void Initialise(const engine::BigDouble& dmg, float durBonus, std::string spellName, SpellRarity spellRarity,
                    engine::Transform* targetOverride);
    void Launch(const SpellEffectLaunch& launch) override;
    void BeginThrow(engine::Transform* targetOverride);
    // Replaces the damage alone; source, rarity and duration bonus keep their values.
    void SetFinalDamage(const engine::BigDouble& dmg) { finalDamage = dmg; }
    void PlantTrap();

    // The plant point for an aim at this target (pulled toward the castle, held away from it).
    engine::Vector2 AimPointFor(engine::Transform* target) const;
    bool hasPlanted() const { return hasPlanted_; }
    bool wasLaunchedTowardsTarget() const { return wasLaunchedTowardsTarget_; }
    engine::Vector2 intendedImpactPosition() const { return intendedImpactPosition_; }
    float timer() const { return timer_; }
    // Null while no trap is held in planted_, so callers must check it.
    engine::GameObject* plantedTrap() const { return planted_.get(); }
    static engine::Transform* CastleTransform();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter2D(engine::Collider2D* other) override;

private:
    void SpawnReset();
    void ThrowTowardsTarget();
    void ThrowTrap();
    // Const and returning a point: the caller has to use the result, since nothing is moved here.
    engine::Vector2 KeepAwayFromCastle(engine::Vector2 point, engine::Vector2 fallbackFrom) const;

    engine::Rigidbody2D* rb_ = nullptr;
    engine::Collider2D* collider_ = nullptr;
    engine::Ref<engine::GameObject> target_, planted_;
    bool hasPlanted_ = false, hasLaunched_ = false, spawnInitialized_ = false;
    float timer_ = 5, targetY_ = 0;
    engine::Vector2 intendedImpactPosition_{};
    bool wasLaunchedTowardsTarget_ = false;
    // Fixed storage for 64 colliders, so a search that writes into it can yield no more than that.
    std::array<engine::Collider2D*, 64> targetBuffer_{};
    static inline engine::Ref<engine::GameObject> cachedCastle_;
};
