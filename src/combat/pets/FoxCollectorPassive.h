#pragma once
// The fox: after its cooldown it looks for the bonus goblin; when there is one, the fox
// leaves the wall as a running agent, steers around the castle, catches the goblin (which
// pays as a tap would), runs back and is on the wall again. It never collects chests or
// other pickups. Only a run that made its agent costs a cooldown.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BonusGoblin;
class FoxAgentController;

class FoxCollectorPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "FoxCollectorPassiveSO";
    static constexpr std::string_view AgentName = "FoxCollectorAgent";

    engine::Ref<engine::GameObject> foxAgentPrefab;
    std::string fallbackSprite;
    engine::Vector3 fallbackSpriteScale{0.9f, 0.9f, 1};
    float foxMoveSpeed = 3;
    bool lockAgentZRotation = true;
    float agentZRotation = 17;  // read by nothing: the agent keeps its own tilt
    float cooldownSeconds = 60;
    float searchRetrySeconds = 1;
    float interactionDistance = 0.25f;
    float maxRunDurationSeconds = 18;
    float postInteractionDespawnDelay = 0.35f;
    float castleAvoidRadius = 0.7f;
    float castleAvoidStrength = 3.5f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::RoutineHandle Routine;
        bool Active = true;
        engine::Ref<engine::GameObject> Agent;
        engine::Ref<FoxAgentController> AgentController;
        engine::Ref<engine::GameObject> WorldInstance;
        engine::Vector3 SpawnPosition{0, 0, 0};
        bool WorldInstanceTemporarilyDisabled = false;
        bool LastAttemptConsumedCooldown = false;
        int runs = 0, catches = 0;  // for the field's own checks
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    const State* Find(const PetPassiveContext& context) const;
    // The targetable goblin nearest the origin (the first of equals); none without one.
    static BonusGoblin* FindNearestGoblin(engine::Vector3 origin);
    // The unit direction towards `to`, bent away from the castle inside the avoid radius.
    engine::Vector3 SteerAroundCastle(engine::Vector3 agent, engine::Vector3 dir, const engine::Transform* castle) const;

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine MainRoutine(StateRef s);
    engine::Routine RunToTarget(StateRef s, engine::Ref<engine::GameObject> goblin, engine::Vector3 origin);
    engine::GameObject* MakeAgent(State& s, engine::Vector3 at) const;
    engine::Vector3 SearchOrigin(State& s) const;
    static void CleanUp(State& s);

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
