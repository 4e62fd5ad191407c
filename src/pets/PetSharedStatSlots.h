#pragma once
// The one stat slot list every copy of a pet shares: made on first use with the four
// slots, bound to each copy of the pet, dropped once no copy is owned. Owned by the pet
// manager, which hands it the owned copies per call. Included only by the pets' own
// sources (and their tests).
//
//   lists.BindAll(pet, ownedPets);     // every copy of the pet reads the same slots
//   lists.Drop(pet);                   // the last copy went
#include <cstddef>
#include <map>
#include <vector>

#include "pets/PetRecords.h"

class PetSharedStatSlots {
public:
    // The pet's list, made with four slots on first use; a fresh list of its own for no pet.
    PetStatSlotList GetOrCreate(const PetRef& pet);
    // The copy reads its pet's list (nothing for a copy without a pet).
    void Bind(const PetInstanceRef& instance);
    void BindAll(const PetRef& pet, const std::vector<PetInstanceRef>& owned);
    void Drop(const PetRef& pet) { lists_.erase(pet.get()); }
    void Clear() { lists_.clear(); }
    size_t Count() const { return lists_.size(); }
    // Exactly the four slots.
    static void EnsureIntegrity(std::vector<PetStatSlot>& list);

private:
    // By the catalogue's entry, which lives as long as the process's catalogue.
    std::map<const PetDefinition*, PetStatSlotList> lists_;
};
