/*
 * Ranks spell rarities as consecutive integers, so loops can climb them.
 */
#pragma once
#include <cstdint>

enum class SpellRarity : int32_t { Common = 0, Rare = 1, Epic = 2, Legendary = 3, Mythic = 4 };
