/*
 * Fixes the number of each prefix; a new one takes 22, with its name added at the end of kNames
 * and the upper limit raised in PrefixTable, both in LegendaryPrefixDatabase.cpp.
 */
#pragma once
// Legendary prefixes of soul cards. Saved as numbers: never renumber.
#include <cstdint>

enum class LegendaryPrefix : int32_t {
    None = 0,
    Chainlightning = 1,
    BurningWounds = 2,
    MeteorOverload = 3,
    BiggerCrater = 4,
    EliteSpawnChance = 5,
    PiercingArrowEcho = 6,
    ArrowHaste = 7,
    BoomerangBounces = 8,
    BoomerangBurnChance = 9,
    EmpoweredBurn = 10,
    BlackHoleDamageSoak = 11,
    BlackHoleBiggerCenter = 12,
    LightningFork = 13,
    FireTrapSnare = 14,
    FireTrapExpansion = 15,
    ThornedBulwark = 16,
    ThornGrowth = 17,
    TornadoSlow = 18,
    ArmorPenetration = 19,
    GlacialAura = 20,
    TornadoLift = 21,
};
