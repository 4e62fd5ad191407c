#pragma once
// Kinds and identifiers of soul cards. Saved as numbers: never renumber.
#include <cstdint>
#include <string_view>

enum class Rarity : int32_t { Common = 0, Uncommon = 1, Rare = 2, Epic = 3, Legendary = 4 };

enum class CardType : int32_t { Bow = 0, Armor = 1, Spell = 2, None = 3, Artifact = 4 };

enum class StatType : int32_t {
    None = 0,
    Attack = 1,
    AttackSpeed = 2,
    CritChance = 3,
    CritDamage = 4,
    FinalDamage = 5,
    Accuracy = 6,
    FlatHP = 7,
    MaxHPPercent = 8,
    LifeRegenFlat = 9,
    LifeRegenPercent = 10,
    LifeOnHit = 11,
    ThornsDamage = 12,
    SoulPowerChance = 13,
    SpellDamageGlobal = 14,
    AbilityHaste = 15,
    CooldownReductionFlat = 16,
    SingleSpellDamage = 17,
    SingleSpellExtraCharge = 18,
    AttackDamagePercent = 19,
    PassiveCooldown = 20,
    SpellPenetration = 21,
    PetDamage = 22,
};

enum class ArtifactEffectType : int32_t { None = 0, SoulRefillCurrentSlider = 1 };

// 4..9 were never used; only the values from 10 on are dealt.
enum class EternalMythicEffect : int32_t {
    None = 0,
    BoomerangExtraBounces = 1,
    PiercingExtraArrows = 2,
    GrenadeSizePercent = 3,
    FutureEternalSouls = 10,
    DoubleDamage = 11,
    DoubleHealth = 12,
    Gold24Hours = 13,
};

// Enumeration names as the game shows them; a value outside the list gives an empty view.
std::string_view RarityName(Rarity rarity);
std::string_view StatTypeName(StatType stat);
