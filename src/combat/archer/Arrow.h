#pragma once
// The pooled projectile the archer fires. It flies straight, hits only the
// enemy it was aimed at while that one exists (any enemy otherwise), resolves its
// hit in a fixed order, sticks into the enemy for a moment and goes back to
// its pool, leaving its trail to fade where it was (the headless step, which draws
// nothing, flies it without a trail).
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/pools/PoolManager.h"
#include "engine/core/Component.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

class EnemyMovement;
class TrailFader;

class Arrow : public engine::Behaviour<Arrow>, public PoolManager::IPoolable {
public:
    static constexpr const char* FreezingArrowSpellName = "Freezing Arrow Buff";
    static constexpr float MinFreezingAoeRadius = 0.05f;
    static constexpr int FreezingAoeHitBufferSize = 64;
    static constexpr float EmbedSeconds = 0.042f;
    // Field bounds: below this y, or beyond this |x|, the arrow has left the field.
    static constexpr float FieldBottomY = -6.0f;
    static constexpr float FieldHalfWidth = 10.0f;
    // An arrow that never meets its target or the bounds (one flying up the
    // field after its target died) still goes back after this much game time.
    static constexpr float MaxFlightSeconds = 10.0f;
    static constexpr const char* DefaultChainLightningPoolTag = "ChainLightning";
    static constexpr int ChainLightningPoolSize = 32;

    engine::BigDouble damage = engine::BigDouble::Zero;
    float criticalChance = 0;
    float criticalDamage = 0;
    engine::Ref<engine::GameObject> chainLightningEffect;
    float chainLightningChance = 0;
    std::string trailPoolTag = "ArrowTrail";
    engine::Ref<engine::GameObject> trailPrefab;
    engine::Ref<engine::GameObject> trailGO;
    engine::Ref<TrailFader> trailFader;
    engine::Ref<engine::GameObject> freezingImpactEffectPrefab;
    float freezingImpactEffectLifetime = 1.2f;
    engine::Ref<engine::GameObject> priorityTarget;
    bool hasHit = false;
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::Collider2D> myCol;
    float archerAppliedBurnChance = 0;
    bool isFreezingArrow = false;
    float freezingSlowDuration = 0;
    float freezingSlowMultiplier = 1;
    float freezingAoeRadius = 0;
    bool suppressOnHitEffects = false;
    float shatteredGuardArmorPenOnHit = 0;
    std::set<EnemyMovement*> freezingAoeEnemies;
    float flightTime = 0;  // game seconds since it was launched

    // Shared result buffer of the ice-area query; each use empties what it reads.
    static std::vector<engine::Collider2D*>& FreezingAoeHitBuffer();

    // Aims the arrow: set once by the archer, right after taking it from the pool.
    void SetPriorityTarget(engine::GameObject* enemy);
    bool HasPriorityTarget() const { return static_cast<bool>(priorityTarget); }
    void AttachTrail();
    void DetachTrail();
    void Despawn();

    void OnSpawnedFromPool() override {}
    void OnDespawnedToPool() override { DetachTrail(); }

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void ResolveHit(engine::Collider2D* other, EnemyMovement* enemy);
    void FreezingArea(engine::Vector3 hitPoint, EnemyMovement* struck);
    void StrikeWithFreezingArea(EnemyMovement* enemy, engine::Vector3 hitPoint, const engine::BigDouble& areaDamage,
                                std::optional<SpellRarity> rarity);
    void TriggerChainLightning(EnemyMovement* struck);
    void BeginEmbed(engine::Vector3 into);

    // Sticking into the struck enemy after the hit.
    bool embedding_ = false;
    float embedT_ = 0;
    engine::Vector3 embedStart_{}, embedEnd_{};
};
