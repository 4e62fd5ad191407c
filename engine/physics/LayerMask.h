#pragma once
// Named object layers (0..31) and the bit masks built from them.
//
// A GameObject's layer is a plain index; names live here so game code can say
// LayerMask::GetMask({"Enemy", "Pickup"}) instead of hard-coding bits. Layer 0
// is "Default" and layer 5 is "UI"; the game names the rest at start-up.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    static constexpr int kLayerCount = 32;
    static constexpr int Everything = -1;
    static constexpr int Nothing = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}  // NOLINT: masks are ints in every API
    constexpr operator int() const { return value; }  // NOLINT
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(value) >> layer) & 1u;
    }

    // Index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, empty when unnamed or out of range.
    static std::string LayerToName(int layer);
    // Bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names (or renames) a layer; false for an index outside 0..31 or a name
    // already used by another layer.
    static bool SetLayerName(int layer, std::string name);
    // Forgets the game's names, keeping "Default" and "UI".
    static void ResetNames();
};

}  // namespace engine
