#pragma once
// The deer: once the castle has lost life lately while an enemy stands near it, the deer
// leaves the wall, shows up at that enemy as a running agent, runs straight away from the
// castle and rams what it touches: each rammed enemy is pushed back in a few pulses and
// takes the passive's damage split over them. Then the deer is back on the wall, swaying
// gently, until the next charge.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class SpriteRenderer;
}  // namespace engine
class EnemyMovement;

class DeerChargePassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "DeerChargePassiveSO";
    static constexpr float SortingPrecision = 100;

    engine::Ref<engine::GameObject> deerAgentPrefab;
    std::string fallbackSprite;
    engine::Vector3 fallbackSpriteScale{0.9f, 0.9f, 1};
    float moveSpeed = 3;
    float runDurationSeconds = 2.5f;
    bool flipSpriteByDirection = true;
    float hitRadius = 0.25f;
    std::vector<std::string> enemyLayer;  // layer names; empty: the run rams nothing
    float perEnemyHitCooldown = 0.05f;
    float knockbackTotalSeconds = 0.5f;
    int knockbackPulses = 4;
    float knockbackSpeed = 2.5f;
    float totalDamagePercent = 100;
    float cooldownSeconds = 15;
    float spawnRetrySeconds = 0.5f;
    engine::Ref<engine::GameObject> departEffectPrefab, returnEffectPrefab;
    engine::Vector3 effectOffset{0, 0, 0};
    float effectScale = 1;
    bool parentEffectToWorld = true;  // off: effects play at the scene's top
    float idleWalkRangeX = 0.2f;
    float idleWalkSpeed = 0.6f;
    float idleAnimationSpeed = 0.5f;
    float damageTriggerWindowSeconds = 6;
    float triggerRangeToCastle = 2.5f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::RoutineHandle Routine, IdleRoutine;
        bool Active = true;
        engine::Ref<engine::GameObject> Agent, WorldInstance;
        engine::Vector3 SpawnPosition{0, 0, 0};
        bool WorldInstanceTemporarilyDisabled = false;
        engine::Ref<engine::SpriteRenderer> SortingRenderer;
        engine::Vector3 IdleBaseLocalPosition{0, 0, 0};
        bool IdleBasePositionCached = false;
        float IdlePhase = 0, LastIdleLocalX = 0;
        engine::Ref<engine::Animator> IdleAnimator;
        float IdleAnimatorSpeedOriginal = 1;
        bool IdleAnimatorSpeedCached = false;
        engine::Subscription LifeWatch;
        engine::Ref<engine::GameObject> WatchedLife;  // the castle whose losses LifeWatch hears
        bool HasRecordedHealth = false;
        engine::BigDouble LastRecordedHealth = 0;
        float LastDamageTime = 0;
        std::vector<EnemyMovement*> EnemyBuffer;
        std::unordered_map<const EnemyMovement*, float> LastHitTimes;
        std::array<engine::Collider2D*, 12> HitBuffer{};
        int charges = 0, rams = 0;  // for the field's own checks
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    const State* Find(const PetPassiveContext& context) const;
    EnemyMovement* FindChargeTarget(State& s) const;

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine MainRoutine(StateRef s);
    engine::Routine Run(StateRef s, engine::Vector3 at);
    engine::Routine KnockbackPulses(StateRef s, engine::Ref<EnemyMovement> enemy, engine::Vector2 direction);
    engine::Routine Sway(StateRef s);
    void WatchCastle(const StateRef& s) const;
    void SyncSway(const StateRef& s);
    void BeginSway(const StateRef& s);
    static void StopSway(State& s);
    void PlayEffect(const engine::GameObject* templ, engine::Vector3 at, PetManager* m) const;
    void RemoveAgent(State& s) const;
    int EnemyLayerMask() const;

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
