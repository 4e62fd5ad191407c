/*
 * Keeps a list of running passives per slot and brings it in line with what the pet's stars ask
 * for. Sync expands the entries into one descriptor per stack, equips those whose key is not
 * running yet, then unequips the running keys that were not asked for. OnEquip and OnUnequip may
 * call back into the runner, so slot lists are looked up afresh around those calls and no walk
 * over a stored list spans one.
 */
#include "pets/passives/PetPassiveRunner.h"

#include <algorithm>

#include "app/data/TextTrim.h"

// Entry indices are positions in the source list, null entries counted, so skipping one does not
// shift the keys of the others. An entry at index 1 with 3 stacks yields stacks 0, 1 and 2, each
// with a count of 3; a stack number of 0 or less still yields one.
void PetPassiveRunner::EnumerateEntries(const PetInstance* instance, const PetDefinition* pet, PetPassiveTier tier,
                                        std::vector<Descriptor>& out) {
    const bool three = tier == PetPassiveTier::ThreeStar, five = tier == PetPassiveTier::FiveStar;
    const std::vector<PetPassiveStackEntry>* own = nullptr;
    if (instance && (three || five)) own = (three ? instance->threeStarPassives : instance->fiveStarPassives).get();
    const std::vector<PetPassiveRef>* defined = nullptr;
    if (pet && (three || five)) defined = three ? &pet->threeStarPassives : &pet->fiveStarPassives;
    if (own && !own->empty()) {
        for (size_t e = 0; e < own->size(); ++e) {
            const PetPassiveStackEntry& entry = (*own)[e];
            if (!entry.passive) continue;
            const int n = std::max(1, entry.stacks);
            for (int s = 0; s < n; ++s) out.push_back({entry.passive, tier, static_cast<int>(e), s, n});
        }
        // A non-empty own list settles the tier even if all its passives were null; the pet's list
        // is no fallback then.
        return;
    }
    if (!defined) return;
    for (size_t e = 0; e < defined->size(); ++e)
        if ((*defined)[e]) out.push_back({(*defined)[e], tier, static_cast<int>(e), 0, 1});
}

std::vector<PetPassiveRunner::Descriptor> PetPassiveRunner::EnumerateDesired(const PetRef& pet,
                                                                            const PetInstanceRef& instance,
                                                                            int starLevel) {
    std::vector<Descriptor> out;
    if (instance) instance->EnsurePassiveCollections();
    // Four stars yield the three-star entries alone; five stars yield both tiers, three-star ones
    // first, which is also the order Sync equips them in.
    if (ShouldActivateThreeStar(starLevel)) EnumerateEntries(instance.get(), pet.get(), PetPassiveTier::ThreeStar, out);
    if (ShouldActivateFiveStar(starLevel)) EnumerateEntries(instance.get(), pet.get(), PetPassiveTier::FiveStar, out);
    return out;
}

// Grows the table on demand. Growth can move the slots, so a reference from one call must not be
// kept across another; the index must not be negative, which Sync rules out.
PetPassiveRunner::Slot& PetPassiveRunner::SlotAt(int slotIndex) {
    if (static_cast<int>(slots_.size()) <= slotIndex) slots_.resize(static_cast<size_t>(slotIndex) + 1);
    return slots_[static_cast<size_t>(slotIndex)];
}

void PetPassiveRunner::Sync(const Owner& owner, int slotIndex, const PetRef& pet, const PetInstanceRef& instance) {
    if (slotIndex < 0) return;
    // Without a copy the level is 1, below both tiers, so nothing is desired and whatever runs in
    // the slot is switched off.
    const int starLevel = instance ? std::max(1, instance->starLevel) : 1;
    std::vector<Key> desired;
    for (const Descriptor& d : EnumerateDesired(pet, instance, starLevel)) {
        if (!d.Passive) continue;
        const Key key{d.Passive.get(), d.Tier, d.EntryIndex, d.StackIndex};
        desired.push_back(key);
        Slot& running = SlotAt(slotIndex);
        // The key leaves out the stack count: going from 2 stacks to 3 equips stack 2 alone, while
        // stacks 0 and 1 keep running with the contexts they were given.
        if (std::any_of(running.begin(), running.end(), [&](const auto& e) { return e.first == key; })) continue;
        PetPassiveContext context(owner.object, pet, slotIndex, instance, owner.manager, d.Tier, d.StackIndex,
                                  d.StackCount);
        d.Passive->OnEquip(context);
        // Looked up again: OnEquip may have synced this slot itself.
        SlotAt(slotIndex).emplace_back(key, Record{d.Passive, context});
    }
    // With nothing desired SlotAt was not called, so the slot may not exist yet.
    if (slotIndex >= static_cast<int>(slots_.size()) || slots_[static_cast<size_t>(slotIndex)].empty()) return;
    // Collected first: the list is never changed while it is walked.
    removals_.clear();
    for (const auto& [key, record] : slots_[static_cast<size_t>(slotIndex)])
        if (std::find(desired.begin(), desired.end(), key) == desired.end()) removals_.push_back(key);
    // Moved to a local because an OnUnequip below that syncs again refills the member.
    const std::vector<Key> removals = std::move(removals_);
    removals_.clear();
    for (const Key& key : removals) {
        Slot& running = slots_[static_cast<size_t>(slotIndex)];
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& e) { return e.first == key; });
        // A nested call from an earlier OnUnequip may already have taken this one off.
        if (it == running.end()) continue;
        // Copied and erased before the call, so asset and context outlive the list entry and a
        // nested sync does not find the passive still running.
        const Record record = it->second;
        running.erase(it);
        if (record.Passive) record.Passive->OnUnequip(record.Context);
    }
}

void PetPassiveRunner::Deactivate(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots_.size())) return;
    Slot records = std::move(slots_[static_cast<size_t>(slotIndex)]);
    // The standard promises a moved-from vector to be valid, not empty, hence the explicit clear.
    slots_[static_cast<size_t>(slotIndex)].clear();
    for (auto& [key, record] : records)
        if (record.Passive) record.Passive->OnUnequip(record.Context);
}

// Shrinks only, since SlotAt grows the table when needed. Dropped records get no OnUnequip; a
// negative count drops every slot.
void PetPassiveRunner::Resize(int count) {
    if (count < static_cast<int>(slots_.size())) slots_.resize(static_cast<size_t>(std::max(0, count)));
}

const std::vector<std::pair<PetPassiveRunner::Key, PetPassiveRunner::Record>>& PetPassiveRunner::Running(
    int slotIndex) const {
    static const Slot none;
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots_.size())) return none;
    return slots_[static_cast<size_t>(slotIndex)];
}

bool PetPassiveRunner::RunsClass(int slotIndex, std::string_view className) const {
    const Slot& running = Running(slotIndex);
    return std::any_of(running.begin(), running.end(), [&](const auto& e) {
        return e.second.Passive && e.second.Passive->ClassName() == className;
    });
}

bool PetPassiveRunner::ContainsPassiveOfClass(const std::vector<PetPassiveRef>& list, std::string_view className) {
    return std::any_of(list.begin(), list.end(), [&](const PetPassiveRef& p) { return p && p->ClassName() == className; });
}

// --- the assets by name ---------------------------------------------------------------------

void PetPassiveRunner::BuildLookup(const std::vector<PetPassiveRef>& globalThreeStar,
                                   const std::vector<PetPassiveRef>& globalFiveStar, const std::vector<PetRef>& pets) {
    lookup_.clear();
    Register(globalThreeStar);
    Register(globalFiveStar);
    for (const PetRef& pet : pets) {
        if (!pet) continue;
        Register(pet->threeStarPassives);
        Register(pet->fiveStarPassives);
    }
}

void PetPassiveRunner::Register(const std::vector<PetPassiveRef>& list) {
    // The last asset registered under a lower-case name wins, so a pet's asset replaces a global
    // one of the same name.
    for (const PetPassiveRef& passive : list)
        if (passive && !passive->name.empty()) lookup_[MyGame::text::Lowered(passive->name)] = passive;
}
