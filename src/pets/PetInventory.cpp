/*
 * Holds the owned copies, the equipment slots with their unlock requirements, and what each slot
 * runs. Slots, requirements and runtimes are separate lists matched by index, and the Grow methods
 * lengthen them without ever shortening them. Lookups by pet skip null entries and walk the copies
 * in owned order, so on a tie the earlier copy wins.
 */
#include "pets/PetInventory.h"

#include <algorithm>
#include <tuple>

#include "pets/PetProgressRules.h"

// --- the owned copies ----------------------------------------------------------------------

bool PetInventory::Remove(const PetInstanceRef& copy) {
    auto it = std::find(owned_.begin(), owned_.end(), copy);
    if (it == owned_.end()) return false;
    owned_.erase(it);
    return true;
}

bool PetInventory::Holds(const PetInstanceRef& copy) const {
    return std::find(owned_.begin(), owned_.end(), copy) != owned_.end();
}

bool PetInventory::Owns(const PetRef& pet) const {
    if (!pet) return false;
    return std::any_of(owned_.begin(), owned_.end(), [&](const PetInstanceRef& c) { return c && c->pet == pet; });
}

PetInstanceRef PetInventory::FirstOf(const PetRef& pet) const {
    if (!pet) return nullptr;
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet == pet) return c;
    return nullptr;
}

std::vector<PetInstanceRef> PetInventory::CopiesOf(const PetRef& pet) const {
    std::vector<PetInstanceRef> copies;
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet == pet) copies.push_back(c);
    return copies;
}

// Picks the copy that is furthest along, comparing level first and each later value only on a tie:
// level 5 with no progress beats level 4 with any amount. Star level plays no part. The comparison
// is strict, so the first of equal copies is kept.
PetInstanceRef PetInventory::AnchorOf(const PetRef& pet) const {
    if (!pet) return nullptr;
    PetInstanceRef kept;
    auto key = [](const PetInstance& c) {
        return std::tuple(c.level, c.maxProgress, c.progress, c.bondLevel, c.awakenedUnlockedSlotCount);
    };
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet == pet && (!kept || key(*c) > key(*kept))) kept = c;
    return kept;
}

PetInstanceRef PetInventory::BestOf(const PetRef& pet) const {
    PetInstanceRef best;
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet == pet && PetProgressRules::IsBetterPetInstance(c.get(), best.get())) best = c;
    return best;
}

// Never below 1, even for a null pet or one that is not owned, so the result does not tell whether
// a copy exists.
int PetInventory::HighestStar(const PetRef& pet) const {
    if (!pet) return 1;
    int highest = 1;
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet == pet) highest = std::max(highest, PetProgressRules::EffectiveStar(*c));
    return highest;
}

// Lists each pet once, placed by its first copy: copies A, B, A give A, B.
std::vector<PetRef> PetInventory::PetsInOrder() const {
    std::vector<PetRef> seen;
    for (const PetInstanceRef& c : owned_)
        if (c && c->pet && std::find(seen.begin(), seen.end(), c->pet) == seen.end()) seen.push_back(c->pet);
    return seen;
}

// --- the equipment slots -------------------------------------------------------------------

void PetInventory::GrowSlots(int count) {
    while (SlotCount() < count) slots_.push_back(PetEquipmentSlot{});
}

// The new requirement matches the new slot only if both lists were equally long before. With three
// of each, both land at index 3, which is returned.
int PetInventory::AddSlot(PetSlotUnlockRequirement requirement) {
    slots_.push_back(PetEquipmentSlot{});
    requirements_.push_back(std::move(requirement));
    return SlotCount() - 1;
}

void PetInventory::GrowRequirements(int count) {
    while (static_cast<int>(requirements_.size()) < count) requirements_.push_back(PetSlotUnlockRequirement{});
}

void PetInventory::SetEquipped(int slot, PetRef pet) {
    // A slot out of range is ignored, and a null pet empties the slot. The lock is not checked
    // here.
    if (IsValidSlot(slot)) slots_[static_cast<size_t>(slot)].equippedPet = std::move(pet);
}

void PetInventory::SetUnlocked(int slot, bool unlocked) {
    if (IsValidSlot(slot)) slots_[static_cast<size_t>(slot)].isUnlocked = unlocked;
}

int PetInventory::SlotOf(const PetRef& pet) const {
    // Without this test a null pet would match the first empty slot.
    if (!pet) return -1;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].equippedPet == pet) return static_cast<int>(i);
    return -1;
}

bool PetInventory::AnyOccupied() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const PetEquipmentSlot& s) { return s.IsOccupied(); });
}

bool PetInventory::HasUnlockedEmpty(int maxSlots) const {
    const int count = SlotCount();
    // A limit below 1 or above the count means all slots: with four slots, 0 and 9 both search
    // four, while 2 searches the first two.
    const int n = maxSlots < 1 || maxSlots > count ? count : maxSlots;
    for (int i = 0; i < n; ++i)
        if (slots_[static_cast<size_t>(i)].isUnlocked && !slots_[static_cast<size_t>(i)].equippedPet) return true;
    return false;
}

int PetInventory::UnlockedCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const PetEquipmentSlot& s) { return s.isUnlocked; }));
}

int PetInventory::NextLocked() const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i].isUnlocked) return static_cast<int>(i);
    return -1;
}

// --- what each slot runs -------------------------------------------------------------------

PetInventory::SlotRuntime* PetInventory::Runtime(int slot) {
    // Bounded by the runtime list, not the slot list, so a new slot has no runtime until
    // GrowRuntime reaches it.
    if (slot < 0 || slot >= RuntimeCount()) return nullptr;
    return &runtime_[static_cast<size_t>(slot)];
}

const PetInventory::SlotRuntime* PetInventory::Runtime(int slot) const {
    if (slot < 0 || slot >= RuntimeCount()) return nullptr;
    return &runtime_[static_cast<size_t>(slot)];
}

void PetInventory::GrowRuntime(int count) {
    while (RuntimeCount() < count) runtime_.emplace_back(RuntimeCount());
    // Every entry gets its position again, old ones included, so index and place agree after
    // growing.
    for (int i = 0; i < RuntimeCount(); ++i) runtime_[static_cast<size_t>(i)].SetSlotIndex(i);
}
