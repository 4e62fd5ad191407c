#pragma once
// The six rarity steps of pets. Kept beside the draw levels, which open them for every draw kind.
#include <cstdint>

enum class PetRarity : int32_t { Common = 0, Uncommon = 1, Rare = 2, Epic = 3, Legendary = 4, Mythic = 5 };
