/*
 * Counts resolved manual card spawns and turns each full set into a pending trigger, which a
 * routine spends by flying the moth to the vessel and running an automatic draw. Control goes from
 * the flask's event through HandleManualSpawnResolved and StartRoutineIfPending to
 * ProcessPendingTriggers, which awaits ExecuteSingleDraw. States are keyed by pet and save slot,
 * and their counters are written back as they change. activeExecutionState is shared by the
 * states, so one of them draws at a time.
 */
#include "combat/pets/SpiritMothPassive.h"

#include <algorithm>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/pets/SpiritMothAgent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "flask/FlaskManager.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"

namespace {

const MyGame::SaveTable<> saves("SpiritMoth", {SpiritMothSaves::CompletedPlayerDraws, SpiritMothSaves::PendingTriggerCount});

FlaskManager* LiveFlask() {
    FlaskManager* f = FlaskManager::Instance;
    return f && f->IsAlive() ? f : nullptr;
}

// Built at static initialisation; the factory makes a separate passive for each data record it is
// given.
PetPassiveClasses::Registrar registrar(SpiritMothPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<SpiritMothPassiveSO>();
    using Table = MyGame::TuningTable<SpiritMothPassiveSO>;
    static const Table table{
        Table::Field("playerDrawsPerTrigger", &SpiritMothPassiveSO::playerDrawsPerTrigger, 0, 1000),
        Table::Field("triggerRetryInterval", &SpiritMothPassiveSO::triggerRetryInterval, 0.0f, 60.0f),
        Table::Field("travelDuration", &SpiritMothPassiveSO::travelDuration, 0.0f, 30.0f),
        Table::Field("swirlLoops", &SpiritMothPassiveSO::swirlLoops, 0, 20),
        Table::Field("swirlRadius", &SpiritMothPassiveSO::swirlRadius, 0.0f, 10.0f),
        Table::Field("returnDuration", &SpiritMothPassiveSO::returnDuration, 0.0f, 30.0f),
        Table::Field("soulVesselTag", &SpiritMothPassiveSO::soulVesselTag),
        Table::Field("hoverAmplitude", &SpiritMothPassiveSO::hoverAmplitude, 0.0f, 5.0f),
        Table::Field("hoverSpeed", &SpiritMothPassiveSO::hoverSpeed, 0.0f, 100.0f),
        Table::Field("cardRevealDelay", &SpiritMothPassiveSO::cardRevealDelay, 0.0f, 10.0f),
        Table::Field("cardPreviewDuration", &SpiritMothPassiveSO::cardPreviewDuration, 0.0f, 10.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    for (const nlohmann::json& j : r.Array("soulVesselLayer")) {
        if (!j.is_string()) {
            r.Warn("soulVesselLayer", "expected a layer name, found " + j.dump());
            continue;
        }
        // Each known name adds its bit to the mask: layers 3 and 5 add 8 and 32, which is 40. An
        // unknown name adds nothing and gives no warning.
        if (const int layer = engine::LayerMask::NameToLayer(j.get<std::string>()); layer >= 0) p->soulVesselLayer |= 1 << layer;
    }
    return p;
});

}  // namespace

// --- the state ---------------------------------------------------------------------------------------

bool SpiritMothPassiveSO::State::IsCurrentSaveSlot() const { return Slot == SaveSlotManager::CurrentSlot(); }

// False means the pet has no figure in the world yet; the claim then fails and is tried again
// later. The config is pushed only when the agent is first found, so later changes to the owner's
// fields do not reach an agent already held.
bool SpiritMothPassiveSO::State::TryResolveAgent(const SpiritMothPassiveSO& owner) {
    if (Agent) return true;
    PetManager* m = Manager.get();
    engine::GameObject* figure = m ? m->GetWorldInstanceForSlot(Context.slotIndex) : nullptr;
    if (!figure) return false;
    SpiritMothAgent* agent = figure->GetComponent<SpiritMothAgent>();
    if (!agent) agent = figure->AddComponent<SpiritMothAgent>();
    SpiritMothAgent::AgentConfig config;
    config.idleMaterial = owner.idleMaterial;
    config.glowMaterial = owner.glowMaterial;
    config.drawEffectPrefab = owner.drawEffectPrefab;
    config.targetTag = owner.soulVesselTag;
    config.targetLayer = owner.soulVesselLayer;
    config.hoverAmplitude = owner.hoverAmplitude;
    config.hoverSpeed = owner.hoverSpeed;
    agent->Configure(config);
    Agent = agent;
    return true;
}

// The lock goes back to the flask that was locked, not to whichever instance is current. Clearing
// LockedFlask makes a second call do nothing, so OnUnequip, Dispose and the end of a draw may all
// call this.
void SpiritMothPassiveSO::State::ReleaseSpiritMothLock() {
    if (FlaskManager* f = LockedFlask.get()) f->EndSpiritMothAnimationLock();
    LockedFlask = nullptr;
}

// --- the counters ------------------------------------------------------------------------------------

int SpiritMothPassiveSO::LoadPersistedCompletedDraws() const {
    // The top is one below the trigger count, so a loaded value cannot already be a full set. With
    // playerDrawsPerTrigger at 3, a saved 7 loads as 2; with 0 or 1 the result is 0.
    return std::clamp(SpiritMothSaves::CompletedPlayerDraws.Get(), 0, std::max(0, playerDrawsPerTrigger - 1));
}

int SpiritMothPassiveSO::LoadPersistedPendingTriggers() {
    return std::clamp(SpiritMothSaves::PendingTriggerCount.Get(), 0, MaxPendingTriggers);
}

void SpiritMothPassiveSO::PersistState(const State& s) const {
    // The saved counters belong to the current slot, so a state from another slot must not
    // overwrite them.
    if (!s.IsCurrentSaveSlot()) return;
    SpiritMothSaves::CompletedPlayerDraws.Set(std::clamp(s.CompletedPlayerDraws, 0, std::max(0, playerDrawsPerTrigger - 1)));
    SpiritMothSaves::PendingTriggerCount.Set(std::clamp(s.PendingTriggerCount, 0, MaxPendingTriggers));
    MyGame::PPAdapter::Save();
}

// --- switching on and off ----------------------------------------------------------------------------

const SpiritMothPassiveSO::State* SpiritMothPassiveSO::Find(const PetPassiveContext& context) const {
    // The current slot is part of the key: after a slot switch the old slot's state is no longer
    // found here.
    auto it = activeStates.find({PetPassiveRuntimeKey::Of(context), SaveSlotManager::CurrentSlot()});
    return it == activeStates.end() ? nullptr : it->second.get();
}

void SpiritMothPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetManager* manager = context.Manager();
    if (!manager) {
        engine::Log::Warning("[SpiritMothPassiveSO] Equipped without PetManager. Cannot activate.");
        return;
    }
    const Key key{PetPassiveRuntimeKey::Of(context), SaveSlotManager::CurrentSlot()};
    // Equipping again in the same slot keeps the counters in memory and does not reload them from
    // the save.
    if (auto it = activeStates.find(key); it != activeStates.end()) {
        it->second->Active = true;
        StartRoutineIfPending(it->second);
        return;
    }
    auto s = std::make_shared<State>();
    s->Context = context;
    s->Manager = manager;
    s->Slot = std::get<1>(key);
    s->CompletedPlayerDraws = LoadPersistedCompletedDraws();
    s->PendingTriggerCount = LoadPersistedPendingTriggers();
    activeStates[key] = s;
    EnsureManualSpawnSubscriptions();
    // Triggers left pending in the save start here, without waiting for another manual draw.
    StartRoutineIfPending(s);
}

void SpiritMothPassiveSO::OnUnequip(const PetPassiveContext& context) {
    // A null result leaves the counters, the routine and the lock untouched.
    StateRef s = EndPassiveActivation(activeStates, {PetPassiveRuntimeKey::Of(context), SaveSlotManager::CurrentSlot()});
    if (!s) return;
    PersistState(*s);
    ReleaseExecutionSlot(s.get());
    s->Routine = {};
    s->ReleaseSpiritMothLock();
    Dispose(*s);
    // The subscription is shared by all states, so it goes only with the last one.
    if (activeStates.empty()) ReleaseManualSpawnSubscriptions();
}

void SpiritMothPassiveSO::Dispose(State& s) const {
    s.ReleaseSpiritMothLock();
    s.IsRunning = false;
    if (SpiritMothAgent* agent = s.Agent.get()) {
        // The flight runs on the moth: it stops with the passive, and the moth is home at once.
        agent->StopRoutine(s.Flight);
        agent->ResetImmediate();
    }
}

void SpiritMothPassiveSO::EnsureManualSpawnSubscriptions() {
    // One subscription serves every state; a second would count each spawn twice.
    if (manualSpawnSubscription.Active()) return;
    manualSpawnSubscription = FlaskManager::ManualCardSpawnResolved().Subscribe([this] { HandleManualSpawnResolved(); });
}

void SpiritMothPassiveSO::ReleaseManualSpawnSubscriptions() { manualSpawnSubscription.Reset(); }

void SpiritMothPassiveSO::HandleManualSpawnResolved() {
    // A state left behind by a slot switch has lost its manager: it counts and writes nothing.
    for (auto it = activeStates.begin(); it != activeStates.end();) {
        if (!it->second->Manager) {
            ReleaseExecutionSlot(it->second.get());
            it->second->ReleaseSpiritMothLock();
            it = activeStates.erase(it);
        } else {
            ++it;
        }
    }
    const int n = DrawsPerTrigger();
    for (auto& [key, s] : activeStates) {
        if (!s->Active || !s->IsCurrentSaveSlot()) continue;
        // With n at 3, the first two spawns only save counts of 1 and 2; the third resets the
        // count to 0 and adds a trigger. At MaxPendingTriggers the count still resets, but the
        // extra trigger is dropped.
        if (++s->CompletedPlayerDraws < n) {
            PersistState(*s);
            continue;
        }
        s->CompletedPlayerDraws = 0;
        s->PendingTriggerCount = std::min(MaxPendingTriggers, s->PendingTriggerCount + 1);
        PersistState(*s);
        StartRoutineIfPending(s);
    }
    if (activeStates.empty()) ReleaseManualSpawnSubscriptions();
}

void SpiritMothPassiveSO::StartRoutineIfPending(const StateRef& s) {
    PetManager* m = s->Manager.get();
    // One routine per state is enough: triggers added while it runs raise PendingTriggerCount,
    // which its loop reads again on each pass.
    if (s->PendingTriggerCount < 1 || !m || s->Routine.Running()) return;
    s->Routine = m->StartRoutine(ProcessPendingTriggers(s));
}

// --- the draws ---------------------------------------------------------------------------------------

bool SpiritMothPassiveSO::TryClaimExecutionSlot(const StateRef& s) {
    // The slot is assigned only after every check has passed, so a refused claim changes no
    // ownership. A busy flask or a manual spawn in progress also refuses, and the caller waits and
    // tries again.
    if (!s || !s->Active || s->IsRunning || !s->IsCurrentSaveSlot()) return false;
    if (activeExecutionState && activeExecutionState != s) return false;
    if (!s->TryResolveAgent(*this)) return false;
    FlaskManager* flask = LiveFlask();
    if (!flask || flask->IsBusy() || flask->IsManualCardSpawnInProgress()) return false;
    activeExecutionState = s;
    return true;
}

void SpiritMothPassiveSO::ReleaseExecutionSlot(const State* s) {
    // Only the holder can free the slot, so a state that never claimed it may call this freely.
    if (activeExecutionState.get() == s) activeExecutionState = nullptr;
}

// The state is taken by value, so the coroutine keeps it alive even after it is erased from
// activeStates.
engine::Routine SpiritMothPassiveSO::ProcessPendingTriggers(StateRef s) {
    // An interval of 0 still gives 0.05 s before the cooldown adjustment, which keeps a refused
    // claim from being retried without pause.
    const float wait = std::max(0.05f, triggerRetryInterval);
    while (true) {
        if (!s->Active || !s->IsCurrentSaveSlot()) {
            ReleaseExecutionSlot(s.get());
            s->Routine = {};
            co_return;
        }
        if (s->PendingTriggerCount <= 0) {
            s->Routine = {};
            co_return;
        }
        if (TryClaimExecutionSlot(s)) {
            co_await ExecuteSingleDraw(s);
            // The trigger is spent once the draw returns, even if it returned early. Until then
            // the saved count still includes it. The loop then goes on without a wait, so stored
            // triggers can follow one another directly.
            s->PendingTriggerCount = std::max(0, s->PendingTriggerCount - 1);
            PersistState(*s);
            ReleaseExecutionSlot(s.get());
            continue;
        }
        co_await engine::WaitForSeconds(GetAdjustedPassiveCooldownSeconds(s->Context, wait, 0.01f));
    }
}

engine::Routine SpiritMothPassiveSO::ExecuteSingleDraw(StateRef s) {
    // However the draw ends, abandoned part-way included, the lock goes back once.
    struct Finish {
        // A raw pointer is enough: the coroutine's parameter s outlives its local variables.
        State* state;
        ~Finish() {
            state->ReleaseSpiritMothLock();
            state->IsRunning = false;
            if (PetManager* m = state->Manager.get()) m->SetWorldInstanceIdleSuppressed(state->Context.slotIndex, false);
        }
    } finish{s.get()};
    s->IsRunning = true;
    SpiritMothAgent* agent = s->Agent.get();
    if (!agent) co_return;
    // Without a live flask the moth still flies, but no lock is taken.
    if (FlaskManager* flask = LiveFlask()) {
        flask->BeginSpiritMothAnimationLock();
        s->LockedFlask = flask;
    }
    if (PetManager* m = s->Manager.get()) m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, true);
    ++s->draws;
    if (SpiritMothFlightPath* path = flightPath.get(); path && agent->flightPathOverride.get() != path)
        agent->SetFlightPath(path);
    // The flight runs on the moth and is watched through its handle, so when Dispose stops it this
    // wait ends too.
    s->Flight = agent->StartRoutine(agent->MoveToSoulVessel(travelDuration, swirlLoops, swirlRadius));
    while (s->Flight.Running()) co_await engine::NextFrame{};
    bool returning = false;
    // Both are checked again because the passive may have been unequipped, or the moth destroyed,
    // during the flight.
    if (s->Active && s->Agent) {
        s->Agent->PlayDrawEffect();
        FlaskManager* flask = LiveFlask();
        if (!flask) {
            engine::Log::Warning("[SpiritMothPassiveSO] FlaskManager instance missing.");
        } else {
            if (SpiritMothAgent* a = s->Agent.get(); a && a->isActiveAndEnabled()) {
                // The way home starts before the draw sequence, so the two run side by side. If
                // the agent is disabled, returning stays false and the flight home is started
                // after the draw instead.
                s->Flight = a->StartRoutine(a->ReturnHome(returnDuration));
                returning = true;
            }
            engine::RoutineHandle draw = flask->StartRoutine(flask->RunSpiritMothAutoDrawSequence(cardPreviewDuration, cardRevealDelay));
            while (draw.Running() && s->Active) co_await engine::NextFrame{};
        }
    }
    if (s->Active && s->Agent) {
        // Reached with returning false when the flask was missing or the agent was disabled.
        // Otherwise the flight home already exists and is only waited for, so the lock is held
        // until the moth is back.
        if (!returning) s->Flight = s->Agent->StartRoutine(s->Agent->ReturnHome(returnDuration));
        while (s->Flight.Running()) co_await engine::NextFrame{};
    }
}
