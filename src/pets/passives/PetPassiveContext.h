#pragma once
// What a passive is handed when the pet manager switches it on or off: which pet, which
// copy, which slot, tier and stack. Copied wherever it is kept; an equal context switches
// the same activation off.
//
//   PetPassiveContext ctx(owner, pet, slot, instance, manager, PetPassiveTier::ThreeStar, 0, 2);
//   passive->OnEquip(ctx);            // ... later, with an equal context:
//   passive->OnUnequip(ctx);
//
// A context built only to describe a passive has slot -1 and may have no manager.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "pets/PetRecords.h"

class PetManager;

struct PetPassiveContext {
    engine::Ref<engine::GameObject> owner;
    PetRef pet;
    PetInstanceRef instance;
    engine::Ref<PetManager> manager;
    int slotIndex = -1;
    PetPassiveTier tier = PetPassiveTier::None;
    int stackIndex = 0;
    int stackCount = 1;

    PetPassiveContext() = default;
    PetPassiveContext(engine::GameObject* owner_, PetRef pet_, int slot, PetInstanceRef instance_, PetManager* manager_,
                      PetPassiveTier tier_, int stack, int stacks);
    PetManager* Manager() const;
};

// One activation's identity inside a behaviour: manager and pet by identity, slot, stack,
// tier. Two entries of one asset at the same tier, slot and stack share it.
struct PetPassiveRuntimeKey {
    const PetManager* manager = nullptr;
    const PetDefinition* pet = nullptr;
    int slotIndex = 0;
    int stackIndex = 0;
    PetPassiveTier tier = PetPassiveTier::None;

    static PetPassiveRuntimeKey Of(const PetPassiveContext& c);
    auto operator<=>(const PetPassiveRuntimeKey&) const = default;
};

// The start every field passive's OnEquip shares: a fresh state bound to its context and
// manager, or null (with `noManagerWarning` logged when the context has no manager, silently
// when this activation already runs). The caller fills the rest, then keeps it under `key`.
template <class State, class Map>
std::shared_ptr<State> NewPassiveActivation(const PetPassiveContext& context, const Map& active,
                                            std::string_view noManagerWarning, PetPassiveRuntimeKey& key) {
    PetManager* manager = context.Manager();
    if (!manager) {
        engine::Log::Warning(std::string(noManagerWarning));
        return nullptr;
    }
    key = PetPassiveRuntimeKey::Of(context);
    if (active.count(key)) return nullptr;
    auto s = std::make_shared<State>();
    s->Context = context;
    s->Manager = manager;
    return s;
}

// The end every field passive's OnUnequip shares: the activation kept under `key` leaves
// `active`, reads as inactive and its main routine is stopped; null when none runs. The
// caller undoes the rest (its figures, locks and marks).
template <class Map>
typename Map::mapped_type EndPassiveActivation(Map& active, const typename Map::key_type& key) {
    auto it = active.find(key);
    if (it == active.end()) return nullptr;
    typename Map::mapped_type s = it->second;
    active.erase(it);
    s->Active = false;
    if (auto* manager = s->Manager.get()) manager->StopRoutine(s->Routine);
    return s;
}
