// The field's spell objects by kind, and clearing them when the field is cleared.
#include "spells/SpellFieldObjects.h"

#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"

void SpellFieldObjects::Register(Kind kind, engine::GameObject* object) {
    // A null object is ignored, so callers may pass the result of a failed spawn straight in.
    if (object) At(kind).emplace_back(object);
}

// Matches by object address and erases the first hit only, leaving the order of the rest
// unchanged. An object that isn't listed is no error.
void SpellFieldObjects::Unregister(Kind kind, engine::GameObject* object) {
    List& list = At(kind);
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& r) { return r.get() == object; });
    if (it != list.end()) list.erase(it);
}

void SpellFieldObjects::ClearFireTraps() {
    List& traps = At(Kind::FireTrap);
    for (auto& r : traps)
        if (engine::GameObject* g = r.get()) engine::Destroy(g);
    traps.clear();
}

void SpellFieldObjects::ClearProjectiles() {
    ClearFireTraps();
    // The refs of all five kinds move into a local list and the members are emptied before the
    // first despawn. If a despawned object then calls Unregister, it finds nothing to erase and
    // can't disturb the loop below.
    List all;
    for (Kind kind : {Kind::Boomerang, Kind::Tornado, Kind::Meteor, Kind::BlackHole, Kind::PiercingArrow}) {
        List& list = At(kind);
        all.insert(all.end(), list.begin(), list.end());
        list.clear();
    }
    for (auto& r : all)
        if (engine::GameObject* g = r.get()) PoolUtils::DespawnOrDestroy(g);
}

void SpellFieldObjects::ClearLightningStrikes() {
    List strikes;
    // The swap empties the member before any strike is despawned, so an Unregister during the loop
    // can't invalidate its iterators.
    strikes.swap(At(Kind::LightningStrike));
    for (auto& r : strikes)
        if (engine::GameObject* g = r.get()) PoolUtils::DespawnOrDestroy(g);
}

void SpellFieldObjects::SetChainLightning(engine::Ref<engine::GameObject> linkTemplate, int baseAmount) {
    chainLinkTemplate_ = std::move(linkTemplate);
    chainBaseAmount_ = baseAmount;
}
