/*
 * Records which template each tracked instance came from, keyed by instance id, and lists the
 * templates on the field without duplicates. Untracking finds the template through the instance,
 * so an instance that was never tracked changes nothing.
 */
#include "run/EliteRoster.h"

#include <algorithm>

namespace {
int IdOf(const engine::GameObject* g) { return g ? g->GetInstanceID() : 0; }
}  // namespace

bool EliteRoster::IsActive(const engine::GameObject* prefab) const {
    return prefab && std::any_of(activeKinds_.begin(), activeKinds_.end(),
                                 [prefab](const engine::Ref<engine::GameObject>& r) { return r.get() == prefab; });
}

void EliteRoster::Track(engine::GameObject* prefab, engine::GameObject* instance) {
    if (!prefab || !instance) return;
    sources_[IdOf(instance)] = {instance, prefab};
    if (!IsActive(prefab)) activeKinds_.emplace_back(prefab);
}

void EliteRoster::Untrack(engine::GameObject* instance) {
    auto it = sources_.find(IdOf(instance));
    if (!instance || it == sources_.end()) return;
    engine::GameObject* source = it->second.source.get();
    sources_.erase(it);
    // Refs whose template is gone are dropped in the same pass.
    std::erase_if(activeKinds_, [source](const engine::Ref<engine::GameObject>& r) { return !r || r.get() == source; });
}

void EliteRoster::Clear() {
    sources_.clear();
    activeKinds_.clear();
}
