// The recharges running on the spell manager, one a copy.
#include "spells/SpellCasts.h"

#include "engine/core/Component.h"

// Does nothing for a null copy or one already recharging.
void SpellCasts::StartRecharge(engine::Component& host, const SpellInstanceRef& instance, engine::Routine routine) {
    if (!instance || recharges_.count(instance.get())) return;
    recharges_[instance.get()].first = instance;
    engine::RoutineHandle handle = host.StartRoutine(std::move(routine));
    // Looked up again because a routine that ends inside StartRoutine has already erased its entry
    // through Finished; its handle then has nowhere to go.
    auto at = recharges_.find(instance.get());
    if (at != recharges_.end()) at->second.second = handle;
}

void SpellCasts::StopAll(engine::Component& host) {
    for (auto& [key, entry] : recharges_) host.StopRoutine(entry.second);
    recharges_.clear();
}
