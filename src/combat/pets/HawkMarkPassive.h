#pragma once
// The hawk: every interval it flies in an arc to the enemy the player locked on (else the
// one with the most health), strikes it for a share of the archer's damage, makes it the
// archer's target and marks it, so it takes extra damage from every hit until the next
// strike, its death or the passive's end; then it flies home to its place on the wall.
// Without a hawk figure on the wall the mark lands at once, with no flight.
#include <map>
#include <memory>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"
#include "pets/passives/PetPassiveRuntime.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
class EnemyMovement;

class HawkMarkPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "HawkMarkPassiveSO";

    float markIntervalSeconds = 15;
    float strikeDamagePercent = 100;
    float bonusDamageFraction = 0.1f;
    float strikeFlightDurationSeconds = 0.65f;
    float strikeImpactPauseSeconds = 0.1f;
    float strikeReturnDurationSeconds = 0.55f;
    float strikeArcHeight = 0.35f;
    float strikeTiltDegrees = 15;
    float strikeRotationBlend = 0.85f;
    engine::AnimationCurve strikeFlightEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve strikeReturnEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::Vector3 strikeTargetOffset{0, 0.3f, 0};
    float strikeFlightAnimationSpeed = 0;

    struct State {
        HawkMarkPassiveSO* Owner = nullptr;
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::RoutineHandle Routine;
        bool Active = true;
        engine::Ref<EnemyMovement> CurrentTarget;
        PetPassiveRuntimeHandle DamageHandle;
        engine::Subscription TargetDeath;
        engine::Ref<engine::GameObject> HawkWorldInstance;
        engine::Ref<engine::Animator> HawkAnimator;
        engine::Vector3 RestPosition{0, 0, 0};
        float RestRotation = 0;  // degrees about the view axis
        bool HasRestPose = false;
        engine::RoutineHandle StrikeRoutine;
        bool StrikeInProgress = false;
        float AnimatorRestSpeed = 1;
        bool HasAnimatorRestSpeed = false;
        bool AnimatorSpeedOverridden = false;
        bool MarkedThisStrike = false;
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    // The running activation of a context, or none (tests and the field read it).
    const State* Find(const PetPassiveContext& context) const;
    float IntervalSeconds(const PetPassiveContext& context) const;

    static EnemyMovement* FindPreferredTarget();
    static EnemyMovement* FindStrongestEnemy();
    static bool IsValidTarget(const EnemyMovement* enemy);
    static bool ShouldRetarget(const EnemyMovement* current, const EnemyMovement* desired);
    static bool IsManualTargetLockedTo(const EnemyMovement* target);
    static float EvaluateCurve(const engine::AnimationCurve& curve, float t);

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine MarkRoutine(StateRef s);
    engine::Routine StrikeRoutine(StateRef s, engine::Ref<EnemyMovement> enemy);
    engine::Routine ReturnHome(StateRef s, engine::Vector3 homePosition, float homeRotation);
    void EvaluateTarget(const StateRef& s);
    void ApplyMark(const StateRef& s, EnemyMovement* enemy);
    bool TryStartStrike(const StateRef& s, EnemyMovement* enemy);
    void FinalizeMarkApplication(const StateRef& s, EnemyMovement* enemy);
    void ApplyStrikeDamage(const State& s, EnemyMovement* enemy) const;
    static void ClearCurrentTarget(State& s, bool removeSource);
    void ApplyFlightPose(State& s, engine::Vector3 position, engine::Vector3 direction) const;
    bool TryApplyStrikeAnimatorSpeed(State& s) const;
    static bool TryResolveHawkTransform(State& s);
    static void SnapshotRestPose(State& s);
    static void StopStrikeRoutine(State& s);
    static void ResetHawkImmediate(State& s);
    static void RestoreAnimatorSpeed(State& s);
    static void ResolveAnimator(State& s, engine::GameObject* object);
    static void ClearWorldReferences(State& s);

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
