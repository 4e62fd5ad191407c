#pragma once
// The twelve rarity steps of bows and of armours (capes). The two are separate types
// with the same values; their member names are part of saved keys ("bow_pity_Legendary").
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class BowRarity : int32_t {
    Common = 0, Uncommon, Rare, Epic, Legendary, Mythic, Exotic, Unique, Superior, UltraRare, Divine, Ultimate
};
enum class ArmorRarity : int32_t {
    Common = 0, Uncommon, Rare, Epic, Legendary, Mythic, Exotic, Unique, Superior, UltraRare, Divine, Ultimate
};

namespace ItemRarity {

inline constexpr int Count = 12;
inline constexpr std::array<std::string_view, Count> Names = {
    "Common", "Uncommon", "Rare", "Epic", "Legendary", "Mythic",
    "Exotic", "Unique", "Superior", "UltraRare", "Divine", "Ultimate"};

template <class R>
std::string_view Name(R r) {
    const int i = static_cast<int>(r);
    return i >= 0 && i < Count ? Names[static_cast<size_t>(i)] : std::string_view{};
}

// A rarity by its member name (exact), for designer data.
template <class R>
std::optional<R> Parse(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (Names[static_cast<size_t>(i)] == name) return static_cast<R>(i);
    return std::nullopt;
}

}  // namespace ItemRarity
