#pragma once
// The shielding wisp: after each cooldown it flies in an arc from its place on the wall to
// the archer, gives the castle a shield of a share of its maximum health, hovers there
// while the shield holds and then drains it away, and flies back. Without a wisp figure or
// an archer the shield is given on the spot. The shield lives in the castle's life; this
// only adds it and takes its own share away again over time.
#include <map>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class LifeManager;

class WispShieldPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "WispShieldPassiveSO";

    float shieldPercent = 0.5f;
    float cooldownSeconds = 30;
    float shieldHoldSeconds = 1;
    float shieldDecaySeconds = 2;
    bool canStack = false;
    engine::Ref<engine::GameObject> shieldCastEffectPrefab;
    engine::Vector3 effectOffset{0.517f, 2.917f, 0};
    bool parentEffectToArcher = true;
    float outboundDuration = 0.38f;
    float returnDuration = 0.32f;
    float outboundArcHeight = 0.45f;
    float returnArcHeight = 0.35f;
    engine::Vector3 archerHoldOffset{0.35f, 0.95f, 0};
    float popScaleMultiplier = 1.25f;
    float popDuration = 0.16f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::Ref<LifeManager> Life;
        engine::RoutineHandle Routine, DecayRoutine, PopRoutine;
        bool DecayRunning = false;
        bool Active = true;
        engine::Ref<engine::GameObject> Pet;
        bool hasHomePosition = false;
        engine::Vector3 homePosition{0, 0, 0};
        engine::Ref<engine::GameObject> FollowEffect;
        bool Flying = false;  // out, hovering or back
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    const State* Find(const PetPassiveContext& context) const;
    static bool WouldShieldChange(const LifeManager* life, const engine::BigDouble& amount, bool allowStacking);
    // How long an effect shows: its longest non-looping particle system's duration plus
    // start lifetime, else 2 s (0 for none).
    static float GetEffectLifetime(const engine::GameObject* effect);

    static engine::Vector3 EvaluateBezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                          float t);

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine ShieldLoop(StateRef s);
    engine::Routine FlightSequence(StateRef s, engine::BigDouble amount);
    engine::Routine DecayShieldOverTime(StateRef s, engine::BigDouble amount, float holdSeconds, float durationSeconds);
    engine::Routine HoldAtArcher(StateRef s, engine::Vector3 holdPosition, engine::BigDouble baseline);
    engine::Routine MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration, float arcHeight);
    engine::Routine Pop(StateRef s);
    float Cooldown(const PetPassiveContext& context) const;
    void StartShieldDecay(const StateRef& s, const engine::BigDouble& amount);
    void TriggerPop(const StateRef& s);
    void PlayEffectOnTheSpot(State& s) const;
    void SpawnFollowEffect(State& s) const;
    static void RemoveFollowEffect(State& s);
    static bool TryResolveTargets(State& s);
    static engine::Transform* ArcherTransform();
    static void StopDecay(State& s);

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
