/*
 * Keeps one shared list of stat slots per pet, so that a change made through one copy is seen by
 * the others bound to it.
 */
#include "pets/PetSharedStatSlots.h"

#include "pets/PetStatRules.h"

PetStatSlotList PetSharedStatSlots::GetOrCreate(const PetRef& pet) {
    if (!pet) {
        auto fresh = std::make_shared<std::vector<PetStatSlot>>();
        EnsureIntegrity(*fresh);
        return fresh;
    }
    // The lookup inserts an empty entry for a new pet. Holding it by reference puts the list made
    // next into the map.
    PetStatSlotList& list = lists_[pet.get()];
    if (!list) list = std::make_shared<std::vector<PetStatSlot>>();
    EnsureIntegrity(*list);
    return list;
}

// Resizing adds default slots to a short list and cuts surplus ones off a long one.
void PetSharedStatSlots::EnsureIntegrity(std::vector<PetStatSlot>& list) { list.resize(PetStatRules::MaxPetStatSlots); }

void PetSharedStatSlots::Bind(const PetInstanceRef& instance) {
    if (instance && instance->pet) instance->statSlots = GetOrCreate(instance->pet);
}

void PetSharedStatSlots::BindAll(const PetRef& pet, const std::vector<PetInstanceRef>& owned) {
    if (!pet) return;
    for (const PetInstanceRef& c : owned)
        if (c && c->pet == pet) Bind(c);
}
