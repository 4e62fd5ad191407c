#pragma once
// The lightning wisp: while it runs it seals a spell slot, as the pixie does; every
// cooldown it flies to a hover point near an enemy and calls the player's Lightning down
// on it: the bolt forms at the wisp (which puffs up and shrinks back), then strikes. The
// strike is the Lightning spell's own, at the player's level, scaled by the pet's bond.
#include <map>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class EnemyMovement;
class SpellManager;

class WispLightningPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "WispLightningPassiveSO";
    enum class HoverMode : int32_t { AboveEnemy = 0, BetweenCastleAndEnemy = 1, HybridDynamic = 2 };

    float cooldownSeconds = 14;
    float initialDelaySeconds = 0;
    float retryDelaySeconds = 0.25f;
    float outboundDuration = 0.42f;
    float returnDuration = 0.36f;
    float outboundArcHeight = 0.38f;
    float returnArcHeight = 0.3f;
    float retargetDuration = 0.24f;
    float preStrikeDelay = 0.05f;
    float postStrikeDelay = 0.05f;
    HoverMode hoverMode = HoverMode::HybridDynamic;
    float hybridSwitchDistance = 2;
    float betweenCastleEnemyLerp = 0.62f;
    engine::Vector3 aboveEnemyOffset{0, 0.75f, 0};
    engine::Vector3 betweenCastleEnemyOffset{0, 0.45f, 0};
    int fallbackLightningLevel = 1;
    float relayPauseSeconds = 0.06f;
    bool retargetOnImpactLoss = true;
    float relayInflateScaleMultiplier = 1.69f;
    float relayInflateDuration = 0.08f;
    float relayExhaleDuration = 0.07f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::Ref<SpellManager> SpellManagerRef;
        engine::RoutineHandle Routine, RelayBreathRoutine;
        bool Active = true;
        bool HasRelayBreathBaseScale = false;
        engine::Vector3 RelayBreathBaseScale{0, 0, 0};
        engine::Ref<engine::GameObject> Pet;
        bool hasHomePosition = false;
        engine::Vector3 homePosition{0, 0, 0};
        bool slotLockRequested = false;
        int casts = 0;           // strikes called down, for the field's own checks
        float lastPause = 0;     // the bolt's wait at the wisp on the last cast
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    const State* Find(const PetPassiveContext& context) const;
    engine::Vector3 ResolveTargetPoint(const EnemyMovement* target, float z) const;
    HoverMode ResolveHoverMode(const engine::Transform* castle, engine::Vector3 enemyCenter) const;
    float ResolveLightningBaseDamagePercent() const;
    static EnemyMovement* ResolveStrikeTarget(SpellManager* spells, EnemyMovement* preferred);

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine BehaviourLoop(StateRef s);
    engine::Routine MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration, float arcHeight);
    engine::Routine RelayBreath(StateRef s, engine::Vector3 base);
    void StartRelayBreath(const StateRef& s);
    static void StopRelayBreath(State& s, bool restoreScale);
    static void CloseSection(State& s);
    static engine::GameObject* GetPet(State& s);

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
