#include "engine/ui/PanelGroup.h"

namespace engine {
namespace {

// Calls fn on each enabled group from g upwards, honouring ignoreParentGroups.
template <class Fn>
void ForGroups(const GameObject* g, Fn&& fn) {
    for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
        bool stop = false;
        for (auto& c : g->components()) {
            auto* group = dynamic_cast<const PanelGroup*>(c.get());
            if (!group || !group->enabled() || !group->IsAlive()) continue;
            fn(*group);
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float PanelGroup::EffectiveAlpha(const GameObject* g) {
    float a = 1;
    ForGroups(g, [&](const PanelGroup& p) { a *= p.alpha; });
    return a;
}

bool PanelGroup::EffectiveInteractable(const GameObject* g) {
    bool on = true;
    ForGroups(g, [&](const PanelGroup& p) { on = on && p.interactable; });
    return on;
}

bool PanelGroup::EffectiveBlocksRaycasts(const GameObject* g) {
    bool on = true;
    ForGroups(g, [&](const PanelGroup& p) { on = on && p.blocksRaycasts; });
    return on;
}

}  // namespace engine
