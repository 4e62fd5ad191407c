#include "engine/render/Renderer2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/SortingLayers.h"

namespace engine {

int Renderer2D::sortingLayerValue() const { return SortingLayers::Value(sortingLayerName); }

void Renderer2D::SetRegistered(bool joined) {
    if (joined)
        Registry<Renderer2D>::Join(this);
    else
        Registry<Renderer2D>::Leave(this);
}

std::vector<Renderer2D*> Renderer2D::Sorted() {
    struct Key {
        int layer, order, id;
        Renderer2D* r;
    };
    std::vector<Key> keys;
    keys.reserve(Registry<Renderer2D>::Count());
    for (auto* r : Registry<Renderer2D>::Items())
        if (!r->forceRenderingOff && !r->DrawnByCanvas()) keys.push_back({r->sortingLayerValue(), r->sortingOrder, r->GetInstanceID(), r});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.id < b.id;
    });
    std::vector<Renderer2D*> out;
    out.reserve(keys.size());
    for (auto& k : keys) out.push_back(k.r);
    return out;
}

void Renderer2D::BuildDrawList(DrawList& out) {
    out.Clear();
    for (auto* r : Sorted()) r->Emit(out);
}

}  // namespace engine
