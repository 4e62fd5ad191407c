#pragma once
// Every bonus the rules grant the field, by stat and by source.
//
// A source states its whole current contribution: Set writes one row, and setting the
// neutral value (0 for a sum, 1 for a factor) or ClearSource takes it back. Nothing is
// ever found by its value. Readers (the archer, the castle, the targeting, the spells)
// keep their formulas and read each term as a sum or product over one source kind,
// recomputing only when Version() moved.
//
//   StatLedger& l = StatLedger::Game();
//   l.Set(Stat::CritChance, {SourceKind::SoulCards, slot}, 0.05f);   // the card in `slot`
//   l.ClearSource({SourceKind::SoulCards, slot});                     // unequipped
//   float cards = l.Sum(Stat::CritChance, SourceKind::SoulCards);
//
// Rows of one stat keep the order they were first set in, so a sum adds in the order
// the sources arrived (floats: the same bits as a running total that never lost a term).
// Big flat stats (attack, health, regeneration, life on hit) keep BigDouble rows.
//
// A source kind may be silent in one save slot: its rows stay but read as neutral while
// that slot is current (decided once per kind, in SilentIn; the ledger follows the save
// slot itself and its version moves when the slot does). The eternal stats never act in
// the eternal wave; the run modifiers act only there.
//
// A kind may also be up or down (SetSourceUp): whether its manager lives, for the few
// rules that change when a source is missing rather than 0.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/data/BigDouble.h"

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

class StatLedger {
public:
    struct Row {
        SourceId source;
        uint16_t sub = 0;
        float value = 0;
        engine::BigDouble big;
    };

    // The game's one ledger; reset with the other statics.
    static StatLedger& Game();

    // One row; the neutral value removes it.
    void Set(StatKey key, SourceId source, float value);
    void SetBig(StatKey key, SourceId source, const engine::BigDouble& value);
    // A running writer: the row becomes its value plus `amount` (the named Increase* writers).
    void Add(StatKey key, SourceId source, float amount);
    void AddBig(StatKey key, SourceId source, const engine::BigDouble& amount);
    void ClearSource(SourceId source);
    // Every instance of a kind (a source restating itself from nothing).
    void ClearKind(SourceKind kind);
    // One stat's rows (every sub-key) of one source, or of every instance of a kind.
    void ClearRows(Stat stat, SourceId source);
    void ClearRows(Stat stat, SourceKind kind);
    // Every instance of a kind whose id carries `family` (bits one writer marks its ids with).
    void ClearFamily(SourceKind kind, uint64_t family);
    void Clear();

    // One row's value, or the neutral one.
    float Value(StatKey key, SourceId source) const;
    engine::BigDouble ValueBig(StatKey key, SourceId source) const;
    // Over one kind, in arrival order.
    float Sum(StatKey key, SourceKind kind) const;
    engine::BigDouble SumBig(StatKey key, SourceKind kind) const;
    float Product(StatKey key, SourceKind kind) const;
    // Over every source.
    float Sum(StatKey key) const;
    float Product(StatKey key) const;
    // 1 - Π(1 - c) over one kind's rows: independent chances.
    float CombinedChance(StatKey key, SourceKind kind) const;
    // The largest live row of one kind (the neutral value when there is none).
    float Max(StatKey key, SourceKind kind) const;
    // The live rows of a stat (every sub-key), for the reports; silent kinds read neutral.
    template <class F>
    void ForEachRow(Stat stat, F&& f) const {
        for (const Row& r : rows_[Index(stat)]) f(r.source, r.sub, Live(r) ? r.value : Neutral(stat));
    }
    size_t RowCount() const;

    // Moves on every change of any row, of a kind's being up, and of the save slot.
    uint64_t Version() const;

    enum class Slot : uint8_t { Normal, Eternal };
    static constexpr bool SilentIn(SourceKind kind, Slot slot) {
        switch (kind) {
            case SourceKind::EternalStats:
                return slot == Slot::Eternal;
            case SourceKind::RunModifiers:
                return slot == Slot::Normal;
            default:
                return false;
        }
    }

    void SetSourceUp(SourceKind kind, bool up);
    bool IsSourceUp(SourceKind kind) const { return (up_ >> static_cast<unsigned>(kind)) & 1u; }

private:
    static constexpr size_t Index(Stat s) { return static_cast<size_t>(s); }
    static constexpr float Neutral(Stat s) { return IsFactor(s) ? 1.0f : 0.0f; }
    static Slot CurrentSlot();
    static constexpr bool MayBeSilent(SourceKind k) { return SilentIn(k, Slot::Normal) || SilentIn(k, Slot::Eternal); }
    static bool Live(const Row& r) { return !MayBeSilent(r.source.kind) || !SilentIn(r.source.kind, CurrentSlot()); }
    Row* Find(StatKey key, SourceId source);
    const Row* Find(StatKey key, SourceId source) const;
    void Erase(StatKey key, SourceId source);

    std::array<std::vector<Row>, static_cast<size_t>(Stat::Count)> rows_;
    mutable uint64_t version_ = 1;
    mutable Slot versionSlot_ = Slot::Normal;
    uint32_t up_ = 0;
    static_assert(static_cast<size_t>(SourceKind::Count) <= 32);
};
