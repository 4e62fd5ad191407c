#include "engine/ui/PanelGroup.h"

#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

uint64_t enables = 0;

// Calls fn on each enabled group from g upwards, honouring ignoreParentGroups.
template <class Fn>
void ForGroups(const GameObject* g, Fn&& fn) {
    for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
        const PanelGroup* group = PanelGroup::LiveOn(g);
        if (!group) continue;
        fn(*group);
        if (group->ignoreParentGroups) return;
    }
}

}  // namespace

const PanelGroup* PanelGroup::LiveOn(const GameObject* g) {
    // Widgets know their group; other objects (a world canvas's owner) are searched.
    const PanelGroup* group = nullptr;
    if (auto* rt = RectTransform::Of(g))
        group = rt->parts().panel;
    else
        group = g->GetComponent<PanelGroup>();
    return group && group->enabled() && group->IsAlive() ? group : nullptr;
}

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

uint64_t PanelGroup::enableCount() { return enables; }
void PanelGroup::OnEnable() { ++enables; }

bool PanelGroup::EffectiveBlocksRaycasts(const GameObject* g) {
    bool on = true;
    ForGroups(g, [&](const PanelGroup& p) { on = on && p.blocksRaycasts; });
    return on;
}

}  // namespace engine
