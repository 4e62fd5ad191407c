#pragma once
// The five rarity steps of spells. Kept beside the draw levels, which open them for every draw kind.
#include <cstdint>
#include <string_view>

enum class SpellRarity : int32_t { Common = 0, Rare = 1, Epic = 2, Legendary = 3, Mythic = 4 };

// The rarity's name as stored in preference keys ("spell_pity_Legendary").
constexpr std::string_view SpellRarityName(SpellRarity r) {
    switch (r) {
        case SpellRarity::Common: return "Common";
        case SpellRarity::Rare: return "Rare";
        case SpellRarity::Epic: return "Epic";
        case SpellRarity::Legendary: return "Legendary";
        case SpellRarity::Mythic: return "Mythic";
    }
    return "Common";
}

constexpr int RarityValue(SpellRarity r) { return static_cast<int>(r); }
