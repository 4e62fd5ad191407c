#pragma once
// The froststrike: a short ice bolt from the archer toward an enemy's feet; where it
// stops a line of ice craters erupts one after another along the same direction. Each
// crater damages and freezes what it touches, with an ice overlay on the enemy; one
// cast hits each enemy once, however many of its craters it stands in.
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "spells/SpellEffect.h"
#include "armory/SpellRarity.h"

namespace engine {
class Collider2D;
class ParticleSystem;
class Animator;
class Light2D;
class SpriteRenderer;
}  // namespace engine
class EnemyMovement;

class FroststrikeFreezeFx final : public engine::Behaviour<FroststrikeFreezeFx> {
public:
    float padding = 0.2f;
    engine::Vector2 offset{};
    int sortingOrderOffset = 1;

    void Initialize(EnemyMovement* enemy, float duration, bool usePooling);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ReturnAfter(float seconds);
    void Return();
    engine::SpriteRenderer* spriteRenderer_ = nullptr;
    engine::RoutineHandle returnRoutine_;
    bool isReturning_ = false, usePooling_ = false, attaching_ = false, attached_ = false;
};

class FroststrikeCraterDamage final : public engine::Behaviour<FroststrikeCraterDamage> {
public:
    float defaultColliderActiveTime = 1.5f;
    float defaultTotalLifetime = 2;
    float defaultFreezeDuration = 1;
    engine::Ref<engine::GameObject> freezeFxTemplate;
    bool autoControlParticles = true, autoControlAnimator = true;
    bool autoTintParticles = true;
    engine::Color particleTint{0.6f, 0.85f, 1, 1};
    bool autoTintLight = true;
    engine::Color lightTint{0.55f, 0.85f, 1, 1};

    engine::BigDouble finalDamage = 0;
    std::string sourceId;
    std::optional<SpellRarity> rarity;
    float freezeDuration = 1;
    int castId = 0;

    void Activate(const engine::BigDouble& dmg, std::string spellName, SpellRarity spellRarity,
                  float freezeDurationOverride, float colliderActiveTime, float totalLifetime, float scaleMultiplier,
                  int cast);
    void Initialize(const engine::BigDouble& dmg, std::string spellName, SpellRarity spellRarity,
                    float freezeDurationOverride, int cast);

    // Live casts and the enemy ids each has hit (shared by every crater).
    static int LiveCastCount() { return static_cast<int>(CastCounts().size()); }
    static bool CastHit(int cast, int objectId);
    static void ResetStatics();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    // Flat lists (cast, enemy object id) and (cast, craters alive): no allocation per hit.
    static std::vector<std::pair<int, int>>& CastHits();
    static std::vector<std::pair<int, int>>& CastCounts();
    void Hit(engine::Collider2D* other);
    void LeaveCast();
    void ShowOverlay(EnemyMovement* enemy);
    engine::Routine Life(float colliderTime, float lifetime);

    bool registeredWithCast_ = false, firstFrameDone_ = false;
    std::vector<int> damagedEnemies_;
    engine::Collider2D* craterCollider_ = nullptr;
    std::vector<engine::ParticleSystem*> particles_;
    engine::Animator* anim_ = nullptr;
    engine::Light2D* light_ = nullptr;
    engine::Vector3 baseScale_{1, 1, 1};
    engine::RoutineHandle life_;
};

class FroststrikeProjectile final : public engine::Cloneable<FroststrikeProjectile, engine::Component>,
                                    public SpellEffect {
public:
    static inline int nextCastId = 1;
    float moveSpeed = 12;
    float maxLifetime = 2.5f;
    int explosionCount = 5;
    float startOffset = 1.2f;
    float startYOffset = 0;
    float spacingMultiplier = 1;
    float timeBetweenExplosions = 0.1f;
    float freezeDuration = 1;
    engine::Ref<engine::GameObject> craterTemplate;

    float BaseFreezeDuration() const { return freezeDuration; }
    void Initialize(engine::Transform* target, engine::Transform* archerTransform, const engine::BigDouble& dmg,
                    std::string sourceId, SpellRarity rarity, float freezeDurationBonus);
    void Launch(const SpellEffectLaunch& launch) override;
    static engine::Transform* ResolveWorldParent();
    static void EnsureParentedToWorld(engine::GameObject* object);
    // Spacing of the line: the crater's size times the multiplier, at least 0.1.
    float CraterSpacing() const;

    int castId() const { return castId_; }
    bool lineStarted() const { return spawnedLine_; }
    engine::Vector3 startPoint() const { return startPoint_; }
    engine::Vector3 lineDirection() const { return lineDirection_; }
    float resolvedFreezeDuration() const { return resolvedFreezeDuration_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void BeginLineSpawn();
    engine::Routine SpawnLine();
    void SpawnCrater(engine::Vector3 at);

    engine::SpriteRenderer* sprite_ = nullptr;
    engine::BigDouble damage_ = 0;
    std::string sourceId_;
    SpellRarity rarity_ = SpellRarity::Common;
    engine::Vector3 startPoint_{}, lineDirection_{1, 0, 0};
    float lifeTimer_ = 0;
    bool spawnedLine_ = false, initialized_ = false;
    int castId_ = 0;
    float resolvedFreezeDuration_ = 1;
};
