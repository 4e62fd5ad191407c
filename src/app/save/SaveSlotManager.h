#pragma once
// The current save slot. The process always starts in the normal slot (correcting a
// stored eternal slot left by a run that was killed mid eternal wave). A switch between
// slots happens inside a scene reload, in this order on the caller's side:
//   managers save; UseSlot(newSlot, true); [PPAdapter::DeleteAll(); UseSlot(newSlot, true)
//   for a fresh slot]; write the slot's starting values; PPAdapter::Save();
//   SuppressWritesUntilNextSceneLoad(); reload the scene.
// Managers with per-slot state listen to SlotChanged and skip their saves while
// IsSlotTransitioning() or AreWritesSuppressed().
#include <string_view>

#include "app/save/SaveSlot.h"
#include "app/save/SaveTable.h"
#include "engine/core/Event.h"

class SaveSlotManager {
public:
    // Raw store entry (native int): 1 = eternal, anything else normal.
    static constexpr MyGame::SaveKey<int> SlotMetaKey{"__pp_slot__", 0, MyGame::SaveScope::Store};

    // Asked dozens of times a frame: read in place.
    static SaveSlot CurrentSlot() { return current_; }
    // True while a slot load or switch runs, SlotChanged listeners included.
    static bool IsSlotTransitioning();
    static bool AreWritesSuppressed();
    // Raised with the new slot after it changed.
    static engine::Event<SaveSlot>& SlotChanged();

    // Switches slot (also re-initialises the cache when the slot is already current).
    static void UseSlot(SaveSlot slot, bool raiseSlotChanged = true);
    // Every adapter write, delete and Save is dropped until a scene finishes loading or
    // is unloaded.
    static void SuppressWritesUntilNextSceneLoad();
    static void Initialize();
    // A slot has been selected in this process (Initialize or UseSlot).
    static bool IsInitialized();
    // Start-up hook before the first scene: selects the normal slot.
    static void SyncSlotOnSceneLoad();
    static void ReloadSlotFromMeta(bool force);
    static SaveSlot LoadSlotFromMeta();
    // Stores the slot as the int "__pp_slot__" and flushes.
    static void SetMetaSlot(SaveSlot slot);
    static void EnterSlotTransition();
    static void ExitSlotTransition();

    static void ResetStatics();

private:
    static inline SaveSlot current_ = SaveSlot::Normal;
    friend void SetCurrentSlot(SaveSlot slot);
};
