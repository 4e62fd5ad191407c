#pragma once
// The pets the player holds: the owned copies (several per pet), the equipment slots with
// the copy each one runs and what each asks to open, the saved entries that did not rebuild (written back with every
// save) and the save slot the copies were read from. Owned by the pet manager, which
// restates the figures, passives and stats after each change; included only by the pets'
// own sources (and their tests).
//
//   inventory.Add(copy);
//   PetInstanceRef lead = inventory.AnchorOf(pet);   // the copy whose progress the others take
//   inventory.SetEquipped(0, pet);
//   if (inventory.LoadedSlot() != SaveSlotManager::CurrentSlot()) ...   // not ours to write
#include <vector>

#include "app/save/SaveSlot.h"
#include "engine/data/JsonRecord.h"
#include "pets/PetRecords.h"

class PetInventory {
public:
    // What one equipment slot runs: its pet and the copy whose passives and figure show.
    struct SlotRuntime {
        int SlotIndex = 0;
        PetRef EquippedPet;
        PetInstanceRef EquippedInstance;

        explicit SlotRuntime(int index = 0) : SlotIndex(index) {}
        void SetSlotIndex(int index) { SlotIndex = index; }
    };

    // --- the owned copies, in the order they came ---
    const std::vector<PetInstanceRef>& Owned() const { return owned_; }
    void Add(PetInstanceRef copy) { owned_.push_back(std::move(copy)); }
    // True when the copy was owned (and is gone now).
    bool Remove(const PetInstanceRef& copy);
    void ClearCopies() { owned_.clear(); }
    bool Holds(const PetInstanceRef& copy) const;
    bool Owns(const PetRef& pet) const;
    // The pet's first copy, none for no pet.
    PetInstanceRef FirstOf(const PetRef& pet) const;
    // The pet's copies in order.
    std::vector<PetInstanceRef> CopiesOf(const PetRef& pet) const;
    // The copy with the most progress (level, bar, bond, awakening): the others take its values.
    PetInstanceRef AnchorOf(const PetRef& pet) const;
    // The copy that leads (stars, then the progress rules' order).
    PetInstanceRef BestOf(const PetRef& pet) const;
    // The highest star any copy has (1 without copies).
    int HighestStar(const PetRef& pet) const;
    // Each owned pet once, in the order of its first copy.
    std::vector<PetRef> PetsInOrder() const;

    // --- the equipment slots ---
    const std::vector<PetEquipmentSlot>& Slots() const { return slots_; }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    bool IsValidSlot(int slot) const { return slot >= 0 && slot < SlotCount(); }
    // Never shrinks.
    void GrowSlots(int count);
    // A new locked, empty slot at the end with what it asks to open; returns its index.
    int AddSlot(PetSlotUnlockRequirement requirement = {});
    // Slots out of range are ignored.
    void SetEquipped(int slot, PetRef pet);
    void SetUnlocked(int slot, bool unlocked);
    PetRef EquippedPet(int slot) const { return IsValidSlot(slot) ? slots_[static_cast<size_t>(slot)].equippedPet : nullptr; }
    bool IsUnlocked(int slot) const { return IsValidSlot(slot) && slots_[static_cast<size_t>(slot)].isUnlocked; }
    // The first slot holding the pet, -1 when none does.
    int SlotOf(const PetRef& pet) const;
    bool IsEquipped(const PetRef& pet) const { return pet && SlotOf(pet) >= 0; }
    bool AnyOccupied() const;
    // An open slot without a pet among the first `maxSlots` (all of them for 0 or too many).
    bool HasUnlockedEmpty(int maxSlots) const;
    int UnlockedCount() const;
    // -1 when every slot is open.
    int NextLocked() const;

    // --- what each slot asks to open: the designer's list, grown with the slots added ---
    const std::vector<PetSlotUnlockRequirement>& Requirements() const { return requirements_; }
    void SetRequirements(std::vector<PetSlotUnlockRequirement> requirements) { requirements_ = std::move(requirements); }
    // Never shrinks: empty requirements up to `count`.
    void GrowRequirements(int count);

    // --- what each slot runs (as many as the slots once the manager resizes it) ---
    int RuntimeCount() const { return static_cast<int>(runtime_.size()); }
    // None out of range.
    SlotRuntime* Runtime(int slot);
    const SlotRuntime* Runtime(int slot) const;
    void PopRuntime() { runtime_.pop_back(); }
    // Adds runtimes up to `count` and numbers every one by its place.
    void GrowRuntime(int count);

    // --- saved entries that did not rebuild, as they were stored ---
    const std::vector<engine::json::Json>& Kept() const { return kept_; }
    void Keep(engine::json::Json entry) { kept_.push_back(std::move(entry)); }
    void ClearKept() { kept_.clear(); }

    // While the saved copies are rebuilt, a new copy takes no shared progress yet.
    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }

    // The save slot the copies came from: only that slot's save may be written.
    SaveSlot LoadedSlot() const { return loadedSlot_; }
    void SetLoadedSlot(SaveSlot slot) { loadedSlot_ = slot; }

private:
    std::vector<PetInstanceRef> owned_;
    std::vector<PetEquipmentSlot> slots_;
    std::vector<PetSlotUnlockRequirement> requirements_;
    std::vector<SlotRuntime> runtime_;
    std::vector<engine::json::Json> kept_;
    bool loading_ = false;
    SaveSlot loadedSlot_ = SaveSlot::Normal;
};
