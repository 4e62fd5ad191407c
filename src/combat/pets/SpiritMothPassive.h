#pragma once
// The spirit moth: it counts the manual flask draws the player settles in the current save
// slot; every playerDrawsPerTrigger-th earns a pending trigger, and each pending trigger
// sends the moth to the soul vessel, where it starts a free flask draw (no souls spent;
// one card of it kept). Both counters belong to the save slot, so triggers earned survive
// a restart. One asset can serve several pets; only one of its moths draws at a time.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/save/SaveSlot.h"
#include "app/save/SaveTable.h"
#include "combat/pets/SpiritMothFlightPath.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

class FlaskManager;
class SpiritMothAgent;

namespace SpiritMothSaves {
inline constexpr MyGame::SaveKey<int> CompletedPlayerDraws{"spirit_moth_completed_player_draws", 0};
inline constexpr MyGame::SaveKey<int> PendingTriggerCount{"spirit_moth_pending_trigger_count", 0};
}  // namespace SpiritMothSaves

class SpiritMothPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "SpiritMothPassiveSO";
    static constexpr int MaxPendingTriggers = 999;

    int playerDrawsPerTrigger = 4;
    float triggerRetryInterval = 0.1f;
    float travelDuration = 1.2f;
    int swirlLoops = 3;
    float swirlRadius = 0.4f;
    float returnDuration = 0.85f;
    std::shared_ptr<engine::Material> idleMaterial, glowMaterial;
    engine::Ref<engine::GameObject> drawEffectPrefab;
    std::string soulVesselTag = "SoulVessel";
    int soulVesselLayer = 0;  // mask
    float hoverAmplitude = 0.04f;
    float hoverSpeed = 2;
    float cardRevealDelay = 0.15f;
    float cardPreviewDuration = 0.7f;
    // The scene's authored way to the vessel, given to every moth of this asset; none: each
    // moth flies its own arc (or a path placed on it).
    engine::Ref<SpiritMothFlightPath> flightPath;

    struct State {
        PetPassiveContext Context;
        engine::Ref<PetManager> Manager;
        SaveSlot Slot = SaveSlot::Normal;
        engine::Ref<SpiritMothAgent> Agent;
        engine::Ref<FlaskManager> LockedFlask;
        engine::RoutineHandle Routine, Flight;
        bool Active = true, IsRunning = false;
        int CompletedPlayerDraws = 0, PendingTriggerCount = 0;
        int draws = 0;  // moth draws run, for the field's own checks
        bool IsCurrentSaveSlot() const;
        bool TryResolveAgent(const SpiritMothPassiveSO& owner);
        void ReleaseSpiritMothLock();
    };
    using StateRef = std::shared_ptr<State>;

    std::string_view ClassName() const override { return Class; }
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;

    // The listener of settled manual draws.
    void HandleManualSpawnResolved();
    const State* Find(const PetPassiveContext& context) const;
    int ActiveStateCount() const { return static_cast<int>(activeStates.size()); }
    int LoadPersistedCompletedDraws() const;
    static int LoadPersistedPendingTriggers();

private:
    using Key = std::tuple<PetPassiveRuntimeKey, SaveSlot>;
    engine::Routine ProcessPendingTriggers(StateRef s);
    engine::Routine ExecuteSingleDraw(StateRef s);
    bool TryClaimExecutionSlot(const StateRef& s);
    void ReleaseExecutionSlot(const State* s);
    void PersistState(const State& s) const;
    void StartRoutineIfPending(const StateRef& s);
    void Dispose(State& s) const;
    void EnsureManualSpawnSubscriptions();
    void ReleaseManualSpawnSubscriptions();
    int DrawsPerTrigger() const { return std::max(1, playerDrawsPerTrigger); }

    std::map<Key, StateRef> activeStates;
    engine::Subscription manualSpawnSubscription;
    StateRef activeExecutionState;
};
