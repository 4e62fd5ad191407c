/*
 * Keeps three records of the save slot in step: the value in the class, the marker in the
 * preference store and the slot PP works with. Start-up goes through Initialize and
 * ReloadSlotFromMeta, which read the marker; a switch in play goes through UseSlot, which writes
 * it. Both update the slot and PP before raising SlotChanged, so listeners see the new slot. The
 * flags they share live in one State object, which ResetState returns to its starting values.
 */
#include "app/save/SaveSlotManager.h"

#include "app/save/PP.h"
#include "app/save/SaveHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"

// The slot lives in the class so that reading it is inline.
void SetCurrentSlot(SaveSlot slot) { SaveSlotManager::current_ = slot; }

namespace {

struct State {
    // Set until a slot is first chosen. ReloadSlotFromMeta uses it up, and UseSlot and SetMetaSlot
    // clear it, so a slot picked on purpose is not forced back to normal.
    bool forceNormalOnBoot = true;
    bool sceneLoadedHookRegistered = false;
    bool initialized = false;
    bool suppressWritesUntilNextSceneLoad = false;
    // A count and not a flag, because a SlotChanged listener may itself switch slots: the depth
    // goes 1, 2, 1, and the outer switch still reads as running.
    int slotTransitionDepth = 0;
    engine::Subscription sceneLoaded;
    engine::Subscription sceneUnloaded;
};

State& S() {
    static State state;
    return state;
}

engine::Event<SaveSlot>& SlotChangedEvent() {
    static engine::Event<SaveSlot> event;
    return event;
}

// Keeps the depth right when a SlotChanged listener throws.
struct TransitionScope {
    TransitionScope() { SaveSlotManager::EnterSlotTransition(); }
    ~TransitionScope() { SaveSlotManager::ExitSlotTransition(); }
    TransitionScope(const TransitionScope&) = delete;
    TransitionScope& operator=(const TransitionScope&) = delete;
};

void EnsureSceneHooks() {
    auto& s = S();
    if (s.sceneLoadedHookRegistered) return;
    s.sceneLoadedHookRegistered = true;
    s.sceneLoaded = engine::SceneManager::sceneLoaded().Subscribe(
        [](engine::Scene*, engine::LoadSceneMode) { S().suppressWritesUntilNextSceneLoad = false; });
    s.sceneUnloaded =
        engine::SceneManager::sceneUnloaded().Subscribe([](engine::Scene*) { S().suppressWritesUntilNextSceneLoad = false; });
}

void QueueCurrentSlotCloudFlushBeforeSwitch() {
    if (SaveHooks::beforeSlotSwitch) SaveHooks::beforeSlotSwitch();
}

void ResetState() {
    auto& s = S();
    // The subscriptions are dropped together with their flag, so the next EnsureSceneHooks
    // subscribes afresh and not twice.
    s.sceneLoaded.Reset();
    s.sceneUnloaded.Reset();
    SetCurrentSlot(SaveSlot::Normal);
    s.forceNormalOnBoot = true;
    s.sceneLoadedHookRegistered = false;
    s.initialized = false;
    s.suppressWritesUntilNextSceneLoad = false;
    s.slotTransitionDepth = 0;
}

const MyGame::SaveTable<> saves("SaveSlots", {SaveSlotManager::SlotMetaKey});
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SaveSlotManager.Reset", [] { ResetState(); });
engine::ResetHook engineReset("SaveSlotManager", [] { ResetState(); });
engine::StartupHook syncHook(engine::StartupPhase::BeforeSceneLoad, "SaveSlotManager.SyncSlotOnSceneLoad",
                             [] { SaveSlotManager::SyncSlotOnSceneLoad(); });

}  // namespace

bool SaveSlotManager::IsSlotTransitioning() { return S().slotTransitionDepth > 0; }
bool SaveSlotManager::AreWritesSuppressed() { return S().suppressWritesUntilNextSceneLoad; }
engine::Event<SaveSlot>& SaveSlotManager::SlotChanged() { return SlotChangedEvent(); }

void SaveSlotManager::UseSlot(SaveSlot slot, bool raiseSlotChanged) {
    TransitionScope scope;
    const SaveSlot old = SaveSlotManager::CurrentSlot();
    S().forceNormalOnBoot = false;
    const bool changed = slot != old;
    // Has to come before SetCurrentSlot: at this point CurrentSlot and PP still refer to the
    // outgoing slot.
    if (changed) QueueCurrentSlotCloudFlushBeforeSwitch();
    SetCurrentSlot(slot);
    S().initialized = true;
    SetMetaSlot(slot);
    // Runs even when the slot is unchanged; only the hook above and the event below depend on a
    // real change.
    PP::SetSlot(slot);
    if (changed && raiseSlotChanged) SlotChangedEvent().Raise(slot);
}

void SaveSlotManager::SuppressWritesUntilNextSceneLoad() {
    EnsureSceneHooks();
    S().suppressWritesUntilNextSceneLoad = true;
}

void SaveSlotManager::Initialize() {
    EnsureSceneHooks();
    S().initialized = true;
    ReloadSlotFromMeta(true);
}

bool SaveSlotManager::IsInitialized() { return S().initialized; }

void SaveSlotManager::SyncSlotOnSceneLoad() { Initialize(); }

void SaveSlotManager::ReloadSlotFromMeta(bool force) {
    TransitionScope scope;
    SaveSlot slot = LoadSlotFromMeta();
    if (S().forceNormalOnBoot) {
        // Example: a first load finds 1 in the store. The marker is rewritten as 0 and the normal
        // slot is used; as the current slot also starts as normal, PP is set but no SlotChanged is
        // raised.
        if (slot == SaveSlot::Eternal) SetMetaSlot(SaveSlot::Normal);
        S().forceNormalOnBoot = false;
        slot = SaveSlot::Normal;
    }
    // Initialize passes force so that PP gets its slot even when the marker agrees with the
    // current value.
    if (!force && slot == SaveSlotManager::CurrentSlot()) return;
    const SaveSlot old = SaveSlotManager::CurrentSlot();
    SetCurrentSlot(slot);
    PP::SetSlot(slot);
    if (slot != old) SlotChangedEvent().Raise(slot);
}

SaveSlot SaveSlotManager::LoadSlotFromMeta() {
    return engine::PrefStore::Default().GetInt(SlotMetaKey, 0) == 1 ? SaveSlot::Eternal : SaveSlot::Normal;
}

void SaveSlotManager::SetMetaSlot(SaveSlot slot) {
    S().forceNormalOnBoot = false;
    auto& store = engine::PrefStore::Default();
    // The enumeration's numbers are the stored format: Eternal is written as 1, the value
    // LoadSlotFromMeta looks for. Renumbering them would misread existing saves.
    store.SetInt(SlotMetaKey, static_cast<int>(slot));
    store.Flush();
}

void SaveSlotManager::EnterSlotTransition() { ++S().slotTransitionDepth; }

void SaveSlotManager::ExitSlotTransition() {
    // ResetState may set the depth to 0 while a TransitionScope is still open. Its exit then finds
    // 0 and must not go to -1, or the next transition would count as none.
    if (S().slotTransitionDepth > 0) --S().slotTransitionDepth;
}

void SaveSlotManager::ResetStatics() { ResetState(); }
