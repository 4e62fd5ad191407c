/*
 * Keeps one static table of layer names, indexed by layer, which the lookups scan and the engine
 * reset restores. SetLayerName refuses duplicates, so a name leads to a single layer.
 */
#include "engine/physics/LayerMask.h"

#include <array>

#include "engine/core/Engine.h"

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names;
    return names;
}

ResetHook resetLayerNames("LayerMask.ResetNames", [] { LayerMask::ResetNames(); });

struct DefaultNames {
    // Fills in the built-in names during static initialisation, before any reset has run.
    DefaultNames() { LayerMask::ResetNames(); }
} defaultNames;

}  // namespace

void LayerMask::ResetNames() {
    for (auto& n : Names()) n.clear();
    Names()[0] = "Default";
    Names()[5] = "UI";
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    // Unsigned, so that layer 31 can be shifted into the top bit. "Default" and "UI" give 1 | 32 =
    // 33.
    unsigned mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return false;
    if (!name.empty()) {
        int existing = NameToLayer(name);
        if (existing >= 0 && existing != layer) return false;
    }
    Names()[layer] = std::move(name);
    return true;
}

}  // namespace engine
