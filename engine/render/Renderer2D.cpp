#include "engine/render/Renderer2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/SortingLayers.h"

namespace engine {

int Renderer2D::sortingLayerValue() const { return SortingLayers::Value(sortingLayerName); }

namespace {

// Every enabled renderer on an active object, in no particular order: a crowd's
// enables and disables would otherwise each shift a sorted list, though a
// headless step never draws.
std::vector<Renderer2D*>& Enabled() {
    static std::vector<Renderer2D*> list;
    return list;
}

}  // namespace

void Renderer2D::SetRegistered(bool joined) { JoinUnordered<Renderer2D>(Enabled(), this, &Renderer2D::enabledSlot_, joined); }

const std::vector<Renderer2D*>& Renderer2D::Sorted() {
    struct Key {
        int layer, order, id;
        Renderer2D* r;
    };
    // Kept between calls: a frame's drawing allocates nothing once they have grown.
    static std::vector<Key> keys;
    static std::vector<Renderer2D*> out;
    keys.clear();
    // Ids are unique, so the order below is total whatever order the list holds.
    for (auto* r : Enabled())
        if (!r->forceRenderingOff && !r->DrawnByCanvas()) keys.push_back({r->sortingLayerValue(), r->sortingOrder, r->GetInstanceID(), r});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.id < b.id;
    });
    out.clear();
    for (auto& k : keys) out.push_back(k.r);
    return out;
}

void Renderer2D::BuildDrawList(DrawList& out) {
    out.Clear();
    for (auto* r : Sorted()) r->Emit(out);
}

}  // namespace engine
