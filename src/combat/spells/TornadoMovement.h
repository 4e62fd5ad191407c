/*
 * Declares a spell component whose public fields are tunable settings and whose private fields
 * hold the state of one launch. Engine callbacks and SpellEffect's Launch are its entry points;
 * timed work sits in coroutines, the main ones held by handles that stay in the object. Enemy
 * contacts, running lifts and the ids of enemies already lifted are kept in separate lists, so an
 * enemy can leave one without leaving the others. The free trail groups and the lift candidate
 * buffer are static, so all tornadoes share them.
 */
#pragma once
// The tornado: a whirlwind that chases the enemies, hits each one that enters it with a
// number and then every tick without, may slow them, and with the tornado-lift effect
// stuns the enemies near it and swirls them round its orbit, each once per life.
#include <array>
#include <optional>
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
// Named only: the class holds these through pointers and Refs, so code that uses their members
// must include the full headers itself.
class Collider2D;
class SpriteRenderer;
}  // namespace engine
class EnemyMovement;
class TrailGroupPoolHelper;

class TornadoMovement final : public engine::Cloneable<TornadoMovement, engine::Component>, public SpellEffect {
public:
    float moveSpeed = 5;
    float lifetime = 5;
    float verticalOffset = 0.7f;
    float tickInterval = 0.5f;
    float damagePercent = 1;  // of the damage base per second
    engine::Ref<engine::Collider2D> hitCollider;  // none: the child "HitCollider", else the root's
    float fadeOutDuration = 0.5f;
    engine::Ref<engine::GameObject> trailContainerTemplate;  // none: the child "TrailrendererContainer"
    float trailFadeExtraDelay = 0.1f;
    bool trailFadeUseUnscaledTime = false;
    float legendaryLiftRange = 0.8f;
    float legendaryLiftStrength = 1;
    float legendaryLiftSpinSpeed = 0.35f;
    float legendaryLiftSuctionSpeed = 1.25f;

    static constexpr float MinSlowRefreshDuration = 0.2f;
    static constexpr float BaseLegendaryLiftOrbitRadius = 0.22f;
    static constexpr float BaseLegendaryLiftHeight = 0.18f;
    // 9π rad/s is four and a half turns a second, or about 0.22 s for one turn.
    static constexpr float BaseLegendaryLiftOrbitAngularSpeed = 28.274334f;  // 9π rad/s
    static constexpr engine::Color TornadoSlowTint{0.6f, 0.8f, 1, 1};

    void Initialise(const engine::BigDouble& finalDamageDps100, float lifetimeBonus, std::string spellName,
                    std::optional<SpellRarity> spellRarity);
    void Launch(const SpellEffectLaunch& launch) override;
    void SetDamageFromManager(const engine::BigDouble& newDpsAt100);
    void SetDamagePercent(float newPercent);
    void RecalculatePerTick();

    // A reference into this object: it shows later changes and must not be kept past the
    // component's life.
    const engine::BigDouble& damagePerTick() const { return damagePerTick_; }
    bool isDamaging() const { return isDamaging_; }
    // Counts list entries as they stand, without testing whether each Ref still points to an
    // enemy.
    int enemiesInside() const { return static_cast<int>(enemiesInTornado_.size()); }
    int liftsRunning() const { return static_cast<int>(lifts_.size()); }
    bool HasLifted(const EnemyMovement* enemy) const;
    engine::Transform* currentTarget() const;
    engine::GameObject* trailGroup() const { return trailGroup_.get(); }
    // Holds -1 until a lifetime end has been set.
    float lifetimeEndAt() const { return lifetimeEndAt_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
    void OnCloned(const engine::CloneMap& map) override;

    // Free trail groups, shared by every tornado.
    static std::vector<engine::Ref<engine::GameObject>>& DetachedTrailContainerPool();

private:
    // Ties one enemy to the routine lifting it and to a height kept for that lift, so the three
    // are added and removed as one entry.
    struct Lift {
        engine::Ref<EnemyMovement> enemy;
        engine::RoutineHandle routine;
        float baseY = 0;
    };

    void RestartLifetime();
    void Chase();
    void FindNewTarget();
    void TryLegendaryLift();
    void UpdateFade();
    void ApplySlow(EnemyMovement* enemy) const;
    bool CountsContact(engine::Collider2D* other) const;
    void RemoveLift(const EnemyMovement* enemy);
    void PrepareTrailTemplate();
    void AcquireTrailGroup();
    void ReleaseTrailGroup(bool detachNow);
    static void CacheTrailGroup(engine::GameObject* group);

    engine::Routine DisableAfterLifetime(float seconds);
    engine::Routine UpdateTargetPeriodically();
    engine::Routine DamageEnemiesOverTime();
    // The Ref is taken by value because a coroutine outlives the call that starts it; a reference
    // parameter could dangle after the first suspension.
    engine::Routine LiftEnemyRoutine(engine::Ref<EnemyMovement> enemy, float liftDuration);

    engine::BigDouble dpsAt100_ = 0, damagePerTick_ = 0;
    std::string sourceId_;
    // Empty means no rarity was given, which differs from holding the lowest one.
    std::optional<SpellRarity> rarity_;
    bool isDamaging_ = false;
    engine::Ref<engine::GameObject> currentTarget_;
    std::vector<engine::Ref<EnemyMovement>> enemiesInTornado_, tickScratch_;
    // Plain ids, apart from the running lifts: an entry here does not depend on the lift or the
    // enemy object still being there.
    std::vector<int> liftAffectedEnemyIds_;
    std::vector<Lift> lifts_;
    engine::SpriteRenderer* sprite_ = nullptr;
    float rootSpriteBaseAlpha_ = 1;
    engine::Collider2D* rootCollider_ = nullptr;
    float lifetimeEndAt_ = -1;
    engine::RoutineHandle lifeTimer_, targetRoutine_, damageRoutine_;
    float baseLifetime_ = 5, pendingLifetimeBonus_ = 0;
    bool trailTemplateReady_ = false;
    engine::Ref<engine::GameObject> trailTemplate_;
    // Scale starts at one, not zero, since a zero scale would shrink the trails to nothing.
    engine::Vector3 trailLocalPos_{}, trailLocalRot_{}, trailLocalScale_{1, 1, 1};
    engine::Ref<engine::GameObject> trailGroup_;
    engine::Ref<TrailGroupPoolHelper> trailHelper_;
    // One buffer of 64 slots for every tornado: its contents hold only until the next use, so they
    // must not be kept across a suspension.
    static std::array<engine::Collider2D*, 64> LegendaryLiftCandidates;
};
