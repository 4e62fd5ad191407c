/*
 * Ranks rarities as 32-bit numbers rising from Common to Mythic.
 */
#pragma once
#include <cstdint>

enum class PetRarity : int32_t { Common = 0, Uncommon = 1, Rare = 2, Epic = 3, Legendary = 4, Mythic = 5 };
