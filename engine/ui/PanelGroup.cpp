#include "engine/ui/PanelGroup.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

uint64_t enables = 0;

const GameObject* ParentOf(const GameObject* g) {
    return g->transform().parent() ? g->transform().parent()->gameObject() : nullptr;
}

// The group each object from g up to the root holds (switched on when found), nearest
// first. Kept per object until something on its own chain moves (any transform on it
// moved, turned, scaled or reparented: each takes a new stamp) or a group is switched
// on: every button reads its gate each frame, and walking its parents' components each
// time was most of the tint's cost. Objects coming, going and moving elsewhere (pooled
// enemies and arrows every frame) leave the chain kept; the object's id tells a new
// object at an old one's address.
struct Chain {
    uint64_t stamp = 0, enables = 0;
    int id = 0;
    bool built = false;
    std::vector<Ref<PanelGroup>> groups;
};
// The chains by object, and the one asked last: most frames one button asks, again and
// again, so it skips the lookup. Map nodes stay put as others join.
struct Kept {
    std::unordered_map<const GameObject*, Chain> chains;
    const GameObject* lastObject = nullptr;
    Chain* last = nullptr;
    void Forget(const GameObject* g) {
        chains.erase(g);
        lastObject = nullptr;
        last = nullptr;
    }
    void Clear() {
        chains.clear();
        lastObject = nullptr;
        last = nullptr;
    }
};
Kept& K() {
    static Kept kept;
    return kept;
}
ResetHook resetChains("PanelGroup.Chains", [] { K().Clear(); });

const Chain& ChainOf(const GameObject* g) {
    Kept& k = K();
    if (k.lastObject != g) {
        if (k.chains.size() > 8192) k.Clear();  // objects come and go: a missing chain is only a walk
        k.last = &k.chains[g];
        k.lastObject = g;
    }
    Chain& c = *k.last;
    const uint64_t stamp = g->transform().WorldChangeStamp();
    const int id = g->GetInstanceID();
    if (c.built && c.stamp == stamp && c.id == id && c.enables == enables) return c;
    c.groups.clear();
    for (const GameObject* at = g; at; at = ParentOf(at))
        if (const PanelGroup* group = PanelGroup::LiveOn(at)) c.groups.emplace_back(const_cast<PanelGroup*>(group));
    c.stamp = stamp;
    c.id = id;
    c.enables = enables;
    c.built = true;
    return c;
}

// Calls fn on each enabled group from g upwards, honouring ignoreParentGroups.
template <class Fn>
void ForGroupsWalking(const GameObject* g, Fn&& fn) {
    for (; g; g = ParentOf(g)) {
        const PanelGroup* group = PanelGroup::LiveOn(g);
        if (!group) continue;
        fn(*group);
        if (group->ignoreParentGroups) return;
    }
}

// The same from the kept chain: a group switched off since is passed over as the walk
// would; a group gone may uncover another on its object, so that call walks instead.
template <class Fn>
void ForGroups(const GameObject* g, Fn&& fn) {
    if (!g) return;
    const Chain& c = ChainOf(g);
    for (const auto& ref : c.groups)
        if (!ref.get()) {
            K().Forget(g);
            ForGroupsWalking(g, fn);
            return;
        }
    for (const auto& ref : c.groups) {
        const PanelGroup* group = ref.get();
        if (!group->enabled()) continue;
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
