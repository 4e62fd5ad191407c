#pragma once
// Run modifiers of the eternal wave. The numbers are saved: never renumber.
#include <cstdint>

enum class EternalRunModifierId : int32_t {
    None = 0,
    GlassCannon = 1,
    EliteParade = 2,
    BossBounty = 3,
    GoldRush = 4,
    HeavyArmor = 5,
    TwinThreat = 6,
    // 7 was retired.
    ZeusLightning = 8,
    FlameOfHades = 9,
    QuickStart = 10,
    KillDamageRamp = 11,
    DoubleSoulCharges = 12,
    BloodMomentum = 13,
    ExecutionProtocol = 14,
    Slayer = 15,
    Kurzschluss = 16,
    Phasenfenster = 17,
    SpellCritOverload = 18,
    InfernalArrows = 19,
};
