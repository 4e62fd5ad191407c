#pragma once
// The orbiting wisp: after each cooldown its wisp circles the castle for a few laps and
// flies home, slowing or burning what it touches (the flight and the hits are WispAgent's).
// Wisps of one pet manager may keep step: a phase lock ties the orbit angle to the game
// clock, and a shared cycle lets the oldest synced wisp lead while the others start a
// fixed lag after each of its starts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/pets/WispAgent.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

class WispPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "WispPassiveSO";

    float secondsPerLap = 2;
    int laps = 3;
    engine::Vector2 ellipseRadii{1.2f, 0.7f};
    float ellipseRotationDegrees = 0;
    engine::Vector2 centerOffset{0, 0};
    bool useHomeAngle = true;
    float approachDuration = 0.15f;
    float returnDuration = 0.35f;
    float cooldownSeconds = 15;
    float colliderRadius = 0.2f;
    std::vector<std::string> enemyLayer;  // layer names; empty: every layer
    WispAgent::HitEffectType hitEffectType = WispAgent::HitEffectType::Slow;
    float effectRefreshSeconds = 0.2f;
    int burnStacksPerApplication = 1;
    float directDamagePercentPerHit = 0;
    std::string directDamageSourceId = "Wisp";
    float slowDuration = 2;
    float slowMultiplier = 0.5f;
    engine::Color slowTint{0.6f, 0.8f, 1, 1};
    bool usePhaseLock = false;
    float phaseOffsetDegrees = 0;
    bool phaseLockUsesHomeAngle = false;
    bool useSharedCycleSync = false;
    float followerStartLagSeconds = 0.12f;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        engine::Ref<WispAgent> Agent;
        engine::RoutineHandle Routine;
        bool Active = true;
        uint64_t SyncOrder = UINT64_MAX;
        std::vector<double> orbitStarts;  // game-clock starts, for the field's own checks
    };
    struct SyncGroup {
        std::vector<std::shared_ptr<State>> members;
        std::shared_ptr<State> leader;
        bool hasNextLeaderStartTime = false;
        double nextLeaderStartTime = 0;
        float leaderCycleDuration = 0.05f;
        uint64_t nextOrder = 1;
        void Register(const std::shared_ptr<State>& s);
        void Unregister(const std::shared_ptr<State>& s);
        void CleanupInactiveMembers();
        void EnsureLeader();
    };

    std::string_view ClassName() const override { return Class; }
    std::string GetDescription(const PetPassiveContext& context) const override;
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    const State* Find(const PetPassiveContext& context) const;
    WispAgent::AgentConfig BuildConfig(const State* s) const;
    float GetOrbitDurationSeconds() const;
    static SyncGroup* GroupOf(const PetManager* manager);

private:
    using StateRef = std::shared_ptr<State>;
    engine::Routine BehaviourLoop(StateRef s);
    bool TryResolveAgent(State& s) const;
    static SyncGroup* RegisterSyncState(const StateRef& s);
    static void UnregisterSyncState(const StateRef& s);

    std::map<PetPassiveRuntimeKey, StateRef> activeStates;
};
