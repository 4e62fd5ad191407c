#pragma once
// The ledger's keys: which stat a row is about (with its sub-key) and which source
// states it (a kind and an instance). A stat's neutral value says how it combines.
#include <cstdint>

enum class Stat : uint8_t {
    // --- archer ---
    AttackFlat,            // big; added to the base damage
    AttackPercentFactor,   // factor per source (cards: 1 + p/100 each)
    AttackPercent,         // whole percents, summed (pets)
    DamageFactor,          // the formula's chained factors, one kind per term
    FlaskAttackBonus,      // fractions: 0.5 is +50 %
    MythicDamagePercent,   // whole percents
    FinalDamageFactor,     // factor per source (cards)
    FinalDamagePercent,    // whole percents, summed (pets)
    CritChance,            // fractions
    CritDamage,            // fractions
    AttackSpeed,           // attacks per second added
    AttackSpeedFactor,     // timed buffs
    Range,
    Accuracy,
    ArmorPenetration,      // fraction
    MarkedAttackSpeedCap,
    ChainLightningChance,  // fraction
    ArmorPenOnHitPercent,
    ArrowHasteChance,
    BurnChance,            // each row one independent chance (combined as 1 - Π(1 - c))
    EmpoweredBurn,         // raw affix values, summed
    // --- castle ---
    HealthFlat,            // big
    HealthPercent,         // fraction of the maximum
    MythicHealthPercent,   // whole percents
    HealthFactor,          // factors, one kind per term
    FlaskHealthBonus,      // fractions
    RegenFlat,             // big, per second
    RegenPercent,
    LifeOnHit,             // big
    ThornsDamagePercent,
    SoulPowerChance,
    ArmorFlat,
    DamageReduction,
    BossDamageReduction,
    EnemyDamageReduction,
    ThornsActive,              // 1 while the tree's thorns passive is learnt
    ThornsCooldownReduction,   // whole seconds
    EliteSpawnChance,          // an elite roll's chance gains 1 + this (0.25 = +25 %)
    // --- targeting and the enemies ---
    ManualTargetingLocked,     // 1 while the tree says manual targeting is not learnt
    TargetHopDepth,
    EnemySpeedBonus,           // fraction every enemy's speed gains
    // --- spells (sub-key: one spell, see SpellStats::SpellKey; 0 for every spell) ---
    SpellDamage,               // whole percents
    AbilityHaste,
    SpellCooldownFlat,         // seconds off every cooldown
    SpellArmorPen,             // whole percents
    SpellExtraCharges,         // per spell
    SpellCooldownFactor,       // factor on every cooldown
    FireTrapCharges,
    BoomerangBounces,
    ChainLightningChains,
    SpellAffix,                // a worn prefix's value in its effect's unit; sub-key: the prefix
    // --- eternal stats' own terms (raw values; each reader clamps its own) ---
    SoulBloom,                 // chance of a second soul particle
    SoulParticleChance,
    SoulPowerIncome,           // soul power multiplier 1 + this
    BurnSpreadChance,
    BurnSpreadDamage,          // share of the archer's damage
    ChainLightningDamage,      // added to a chain strike's share
    SplitArrowChance,
    SplitVolley,
    AttackSpeedBuffBonus,
    BoomerangMomentum,
    BlackHoleRadius,
    BlackHolePulseDamage,
    PiercingArrowArmorPen,
    SpellCooldownReduction,    // fraction off every cooldown
    // --- run modifiers (factors already kept within their floors) ---
    CritChanceCap,             // the archer's crit chance is at most this
    EnemyHealthFactor,
    BossHealthFactor,          // on top of EnemyHealthFactor for bosses
    EnemyMoveSpeedFactor,
    EnemyDamageFactor,
    TrashCountFactor,
    EliteRateFactor,
    GoldRewardFactor,
    EternalSoulRewardFactor,
    SoulBankExtraSlots,
    TwinThreat,                // 1 while bosses come in pairs
    Count
};

enum class SourceKind : uint8_t {
    Upgrades,
    SkillTree,
    Bow,
    BowLevels,
    Armour,
    ArmourLevels,
    SoulCards,
    CardMythic,
    LegendaryAffixes,
    Codex,
    Flask,
    FlaskBuff,
    Pets,
    PetPassives,
    EternalStats,
    RunModifiers,
    SpellBuff,
    Count
};

// A sum's neutral value is 0, a factor's 1.
constexpr bool IsFactor(Stat s) {
    switch (s) {
        case Stat::AttackPercentFactor:
        case Stat::DamageFactor:
        case Stat::FinalDamageFactor:
        case Stat::AttackSpeedFactor:
        case Stat::HealthFactor:
        case Stat::SpellCooldownFactor:
        case Stat::CritChanceCap:
        case Stat::EnemyHealthFactor:
        case Stat::BossHealthFactor:
        case Stat::EnemyMoveSpeedFactor:
        case Stat::EnemyDamageFactor:
        case Stat::TrashCountFactor:
        case Stat::EliteRateFactor:
        case Stat::GoldRewardFactor:
        case Stat::EternalSoulRewardFactor:
            return true;
        default:
            return false;
    }
}

struct StatKey {
    Stat stat = Stat::AttackFlat;
    uint16_t sub = 0;  // e.g. one spell; 0 for the stat as a whole
    StatKey() = default;
    StatKey(Stat s, uint16_t subKey = 0) : stat(s), sub(subKey) {}  // NOLINT: a stat is its own key
    bool operator==(const StatKey&) const = default;
};

struct SourceId {
    SourceKind kind = SourceKind::Upgrades;
    uint64_t instance = 0;  // a card slot, a pet slot, an affix; 0 for a single source
    SourceId() = default;
    SourceId(SourceKind k, uint64_t i = 0) : kind(k), instance(i) {}  // NOLINT: a kind is its own source
    bool operator==(const SourceId&) const = default;
};
