/*
 * Turns what each source grants into rows of the game's one StatLedger, addressed by stat, source
 * kind and, for cards, pets and wearers, an instance number. Writers using Set state a source's
 * current value and can be repeated freely, while the Increase writers use Add and accumulate.
 * Units are settled here, before the ledger: many whole percents become fractions or factors, and
 * several values are clamped. Removal must use the same source id as the matching Apply call.
 */
#include "state/ArcherStats.h"

#include <algorithm>

#include "engine/math/Mathf.h"

using engine::BigDouble;
using K = SourceKind;
using S = Stat;

namespace {
StatLedger& L() { return StatLedger::Game(); }
}  // namespace

// --- gold upgrades ---------------------------------------------------------------

void ArcherStats::IncreaseAttackDamage(const BigDouble& amount) { L().AddBig(S::AttackFlat, K::Upgrades, amount); }
// Takes the increase, not the new total: two calls with 0.1 leave 0.2 in the upgrades row. The
// amount is not clamped.
void ArcherStats::IncreaseFireRate(float amount) { L().Add(S::AttackSpeed, K::Upgrades, amount); }
void ArcherStats::IncreaseCriticalChance(float amount) { L().Add(S::CritChance, K::Upgrades, amount); }
void ArcherStats::IncreaseCriticalDamage(float amount) { L().Add(S::CritDamage, K::Upgrades, amount); }
void ArcherStats::IncreaseRange(float amount) { L().Add(S::Range, K::Upgrades, amount); }

// --- skill tree --------------------------------------------------------------------

void ArcherStats::SetDamageMultiplierFromSkillTree(float multiplier) { L().Set(S::DamageFactor, K::SkillTree, multiplier); }
void ArcherStats::SetCriticalChanceBonusFromSkillTree(float amount) { L().Set(S::CritChance, K::SkillTree, amount); }
void ArcherStats::SetFireRateBonusFromSkillTree(float amount) { L().Set(S::AttackSpeed, K::SkillTree, amount); }
void ArcherStats::SetAccuracyFromSkillTree(float amount) { L().Set(S::Accuracy, K::SkillTree, amount); }
void ArcherStats::SetArmorPenetrationBonusFromSkillTree(float bonus) {
    L().Set(S::ArmorPenetration, K::SkillTree, std::max(0.0f, bonus));
}
// Stores the cap itself, with a negative one becoming 0.
void ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(float cap) {
    L().Set(S::MarkedAttackSpeedCap, K::SkillTree, std::max(0.0f, cap));
}

// --- equipment -----------------------------------------------------------------------

void ArcherStats::SetBowDamageMultiplier(float multiplier) { L().Set(S::DamageFactor, K::Bow, std::max(0.0f, multiplier)); }
// Shares the DamageFactor stat with the bow, the skill tree and the codex but has its own source
// kind, so none overwrites another. A mult of 0.8 is stored as 1.
void ArcherStats::SetGlobalBowFinalDamageMult(float mult) { L().Set(S::DamageFactor, K::BowLevels, std::max(1.0f, mult)); }

// --- soul cards --------------------------------------------------------------------------

void ArcherStats::ApplyBowCardStats(uint64_t card, int attack, float critChance, float critDamage, float finalDamage,
                                    int attackSpeed, int accuracy, float attackDamagePercent) {
    // All seven rows of the card hang on this id. Applying the same card again restates them
    // instead of stacking.
    const SourceId id{K::SoulCards, card};
    StatLedger& l = L();
    l.Set(S::AttackFlat, id, static_cast<float>(attack));
    // Whole percents become fractions: 5 is stored as 0.05.
    l.Set(S::CritChance, id, critChance / 100.0f);
    l.Set(S::CritDamage, id, critDamage / 100.0f);
    // Stored as a factor, so 20 becomes 1.2 and 0 becomes the neutral 1. A negative value is let
    // through and gives a factor below 1.
    l.Set(S::FinalDamageFactor, id, 1.0f + finalDamage / 100.0f);
    l.Set(S::AttackSpeed, id, static_cast<float>(attackSpeed) / 100.0f);
    l.Set(S::Accuracy, id, accuracy > 0 ? static_cast<float>(accuracy) : 0.0f);
    // A factor as well, but a negative percent counts as 0, so this one never falls below 1.
    l.Set(S::AttackPercentFactor, id, 1.0f + std::max(0.0f, attackDamagePercent) / 100.0f);
}

// Writes the same row as the accuracy in ApplyBowCardStats, so the later call stands: 10 followed
// by 5 leaves 5.
void ArcherStats::AddCardAccuracy(uint64_t card, int amount) {
    L().Set(S::Accuracy, {K::SoulCards, card}, amount > 0 ? static_cast<float>(amount) : 0.0f);
}

// Clears by source and names no stat, so it needs no list kept in step with ApplyBowCardStats.
void ArcherStats::RemoveCardStats(uint64_t card) { L().ClearSource({K::SoulCards, card}); }

void ArcherStats::SetExternalMythicDamagePercent(float bonusPercent) {
    L().Set(S::MythicDamagePercent, K::CardMythic, std::max(0.0f, bonusPercent));
}

// --- pets ----------------------------------------------------------------------------------

void ArcherStats::ApplyPetBowStats(uint64_t pet, int attack, float critChance, float critDamage, float finalDamage,
                                   int attackSpeed, int accuracy, float attackDamagePercent) {
    const SourceId id{K::Pets, pet};
    StatLedger& l = L();
    l.Set(S::AttackFlat, id, static_cast<float>(attack));
    // Kept as a whole percent in a percent row, unlike a card's factor: 20 stays 20 here where a
    // card stores 1.2. The attack percent below follows the same rule.
    l.Set(S::FinalDamagePercent, id, std::max(0.0f, finalDamage));
    l.Set(S::CritChance, id, critChance / 100.0f);
    l.Set(S::CritDamage, id, critDamage / 100.0f);
    l.Set(S::AttackSpeed, id, static_cast<float>(attackSpeed) / 100.0f);
    l.Set(S::Accuracy, id, accuracy > 0 ? static_cast<float>(accuracy) : 0.0f);
    l.Set(S::AttackPercent, id, std::max(0.0f, attackDamagePercent));
}

// Zeroes stat by stat because CastleStats keeps the same pet's armour rows under the same id, and
// those must stay. The list has to match the rows ApplyPetBowStats sets. Zero is neutral for them
// all, as none is a factor.
void ArcherStats::RemovePetBowStats(uint64_t pet) {
    const SourceId id{K::Pets, pet};
    StatLedger& l = L();
    for (Stat s : {S::AttackFlat, S::FinalDamagePercent, S::CritChance, S::CritDamage, S::AttackSpeed, S::Accuracy,
                   S::AttackPercent})
        l.Set(s, id, 0.0f);
}

// --- legendary prefixes ----------------------------------------------------------------------

namespace {
// The stat a prefix's value lands on; Count for prefixes the archer does not carry.
Stat PrefixStat(int prefix) {
    switch (prefix) {
        case ArcherStats::ChainlightningPrefix: return S::ChainLightningChance;
        case ArcherStats::BurningWoundsPrefix: return S::BurnChance;
        case ArcherStats::ArrowHastePrefix: return S::ArrowHasteChance;
        case ArcherStats::EmpoweredBurnPrefix: return S::EmpoweredBurn;
        case ArcherStats::ArmorPenetrationPrefix: return S::ArmorPenOnHitPercent;
        default: return S::Count;
    }
}
}  // namespace

// A prefix without a mapped stat is ignored. Burn is the one value turned from percent to fraction
// here: 25 becomes 0.25 and 150 is capped at 1. Chain lightning, arrow haste and armour
// penetration are stored as passed.
void ArcherStats::ApplyLegendaryPrefixValue(uint64_t wearer, int prefix, float value) {
    const Stat s = PrefixStat(prefix);
    if (s == S::Count) return;
    // A burn share is one independent chance; empowered burn counts only what is above 0.
    if (s == S::BurnChance) value = engine::Mathf::Clamp01(value / 100.0f);
    if (s == S::EmpoweredBurn) value = std::max(0.0f, value);
    L().Set(s, {K::LegendaryAffixes, wearer}, value);
}

// Zeroes just this prefix's row, so the wearer's other prefixes keep their values.
void ArcherStats::RemoveLegendaryPrefixValue(uint64_t wearer, int prefix) {
    const Stat s = PrefixStat(prefix);
    if (s != S::Count) L().Set(s, {K::LegendaryAffixes, wearer}, 0.0f);
}

// --- codex, flask ------------------------------------------------------------------------------

void ArcherStats::SetCodexFinalDamage(float multiplier) { L().Set(S::DamageFactor, K::Codex, multiplier); }
// The permanent and the temporary bonus share one stat under two source kinds, so setting the
// temporary one back to 0 leaves the permanent one intact.
void ArcherStats::SetFlaskAttackDamagePermanentBonus(float bonus) {
    L().Set(S::FlaskAttackBonus, K::Flask, std::max(0.0f, bonus));
}
void ArcherStats::SetFlaskAttackDamageTemporaryBonus(float bonus) {
    L().Set(S::FlaskAttackBonus, K::FlaskBuff, std::max(0.0f, bonus));
}
