#pragma once
// Runs the equipped pets' passives, slot by slot: which ones a slot's pet should run
// (three-star entries from three stars on, five-star ones from five, once per stack), the
// diff that switches new ones on before stale ones off, and every passive asset by its
// lower-case name. Owned by the pet manager, which hands each switch-on the object and the
// manager the passives' contexts name (it holds no reference: a cloned manager clones it).
// Included only by the pets' own sources (and their tests).
//
//   PetPassiveRunner runner;
//   runner.BuildLookup(global3, global5, allPets);
//   runner.Sync({owner, manager}, slot, pet, copy);  // on what the copy's stars ask, off the rest
//   runner.Deactivate(slot);         // every passive of the slot off, in switch-on order
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

class PetPassiveRunner {
public:
    // One running passive within a slot: the asset, its tier, its entry's place in the
    // tier's list and the stack.
    struct Key {
        const PetPassiveBehaviourSO* passive = nullptr;
        PetPassiveTier tier = PetPassiveTier::None;
        int entryIndex = 0;
        int stackIndex = 0;
        auto operator<=>(const Key&) const = default;
    };
    // One desired activation.
    struct Descriptor {
        PetPassiveRef Passive;
        PetPassiveTier Tier = PetPassiveTier::None;
        int EntryIndex = 0, StackIndex = 0, StackCount = 1;
    };
    struct Record {
        PetPassiveRef Passive;
        PetPassiveContext Context;  // the one OnEquip was given, for an equal OnUnequip
    };

    // Whom the contexts of new activations name.
    struct Owner {
        engine::GameObject* object = nullptr;
        PetManager* manager = nullptr;
    };

    // Switches on the passives the copy's stars ask for in this slot, then off the ones no
    // longer asked for (the running ones are left alone).
    void Sync(const Owner& owner, int slotIndex, const PetRef& pet, const PetInstanceRef& instance);
    // Every passive of the slot off, in switch-on order. Taken out of the slot before the
    // calls: a behaviour that re-syncs from OnUnequip finds a clean slot.
    void Deactivate(int slotIndex);
    // Slots past `count` are dropped (switch them off first).
    void Resize(int count);

    // The running passives of a slot, in switch-on order.
    const std::vector<std::pair<Key, Record>>& Running(int slotIndex) const;
    // Whether a passive of this class runs in the slot.
    bool RunsClass(int slotIndex, std::string_view className) const;

    static std::vector<Descriptor> EnumerateDesired(const PetRef& pet, const PetInstanceRef& instance, int starLevel);
    // A tier's entries: the copy's own stacks when it has any, else the pet's list once each.
    static void EnumerateEntries(const PetInstance* instance, const PetDefinition* pet, PetPassiveTier tier,
                                 std::vector<Descriptor>& out);
    static bool ShouldActivateThreeStar(int starLevel) { return starLevel >= 3; }
    static bool ShouldActivateFiveStar(int starLevel) { return starLevel >= 5; }
    static bool ContainsPassiveOfClass(const std::vector<PetPassiveRef>& list, std::string_view className);

    // --- the assets by name ---
    void BuildLookup(const std::vector<PetPassiveRef>& globalThreeStar, const std::vector<PetPassiveRef>& globalFiveStar,
                     const std::vector<PetRef>& pets);
    const std::map<std::string, PetPassiveRef>& ByName() const { return lookup_; }

private:
    using Slot = std::vector<std::pair<Key, Record>>;
    void Register(const std::vector<PetPassiveRef>& list);
    Slot& SlotAt(int slotIndex);

    std::vector<Slot> slots_;
    std::map<std::string, PetPassiveRef> lookup_;  // lower-case names
    std::vector<Key> removals_;                    // scratch of Sync
};
