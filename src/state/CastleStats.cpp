/*
 * Writes what each source grants the castle into the same StatLedger the archer's writers use, one
 * row per stat and source. Card and pet armour go through one shared pair of helpers that set and
 * clear the same seven rows. Upgrade health accumulates through AddBig, while the other writers
 * replace their row, so they need the full current value. The reads at the end sum the card and
 * pet rows back out of the ledger.
 */
#include "state/CastleStats.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

using engine::BigDouble;
using K = SourceKind;
using S = Stat;

namespace {
StatLedger& L() { return StatLedger::Game(); }
BigDouble NonNegative(const BigDouble& v) { return v > BigDouble::Zero ? v : BigDouble::Zero; }

// The caller's id decides whether the rows belong to a card or a pet. Values go in as passed,
// without clamping or unit conversion.
void StateArmorRows(SourceId id, const BigDouble& flatHP, float percentHP, const BigDouble& flatRegen,
                    float percentRegen, const BigDouble& lifeOnHit, float thornsDamagePercent, float soulPowerChance) {
    StatLedger& l = L();
    l.SetBig(S::HealthFlat, id, flatHP);
    l.Set(S::HealthPercent, id, percentHP);
    l.SetBig(S::RegenFlat, id, flatRegen);
    l.Set(S::RegenPercent, id, percentRegen);
    l.SetBig(S::LifeOnHit, id, lifeOnHit);
    l.Set(S::ThornsDamagePercent, id, thornsDamagePercent);
    l.Set(S::SoulPowerChance, id, soulPowerChance);
}

// Must list the same stats as StateArmorRows, or a stat added there would outlive its card or pet.
// It names them one by one because ArcherStats keeps its own rows under the same card and pet ids.
void ClearArmorRows(SourceId id) {
    StatLedger& l = L();
    for (Stat s : {S::HealthFlat, S::HealthPercent, S::RegenFlat, S::RegenPercent, S::LifeOnHit,
                   S::ThornsDamagePercent, S::SoulPowerChance})
        l.Set(s, id, 0.0f);
}
}  // namespace

// --- gold upgrades ---------------------------------------------------------------

void CastleStats::IncreaseHealth(const BigDouble& amount) { L().AddBig(S::HealthFlat, K::Upgrades, amount); }

float CastleStats::UpgradeRegenPercentPerTick(int totalUpgradeLevel) {
    const double level = static_cast<double>(std::max(0, totalUpgradeLevel));
    return static_cast<float>((0.2 - 0.19 * std::exp(-0.0005 * level)) / 10.0);
}

// Recomputed from the total level and set, not added, so pass the total and not the levels just
// bought.
void CastleStats::UpdateHealthRegenRate(int totalUpgradeLevel) {
    L().Set(S::RegenPercent, K::Upgrades, UpgradeRegenPercentPerTick(totalUpgradeLevel));
}

// --- skill tree ---------------------------------------------------------------------

void CastleStats::SetHealthMultiplierFromSkillTree(const BigDouble& value) {
    L().SetBig(S::HealthFactor, K::SkillTree, value);
}
// Kept between 0 and 1: 1.3 is stored as 1 and -0.2 as 0.
void CastleStats::SetArmorReductionFromSkillTree(float value) {
    L().Set(S::DamageReduction, K::SkillTree, engine::Mathf::Clamp01(value));
}
void CastleStats::SetArmorFromSkillTree(int value) { L().Set(S::ArmorFlat, K::SkillTree, static_cast<float>(value)); }
void CastleStats::SetThornsCooldownReduction(int seconds) {
    L().Set(S::ThornsCooldownReduction, K::SkillTree, static_cast<float>(seconds));
}
// The ledger holds numbers, so the flag is kept as 1 or 0.
void CastleStats::SetThornsActive(bool active) { L().Set(S::ThornsActive, K::SkillTree, active ? 1.0f : 0.0f); }
void CastleStats::SetBossDamageReductionFromSkillTree(float value) {
    L().Set(S::BossDamageReduction, K::SkillTree, engine::Mathf::Clamp01(value));
}
void CastleStats::SetEnemyDamageOutputReductionFromSkillTree(float value) {
    L().Set(S::EnemyDamageReduction, K::SkillTree, engine::Mathf::Clamp01(value));
}
// Stored inverted: unlocked writes 0 and locked writes 1, so a reader of the row tests for locked.
void CastleStats::SetManualTargetingUnlocked(bool unlocked) {
    L().Set(S::ManualTargetingLocked, K::SkillTree, unlocked ? 0.0f : 1.0f);
}
void CastleStats::SetTargetHopDepth(int depth) {
    L().Set(S::TargetHopDepth, K::SkillTree, static_cast<float>(std::max(0, depth)));
}
// Not clamped, unlike the reductions above: a negative fraction is stored as it is.
void CastleStats::SetEnemySpeedBonus(float fraction) { L().Set(S::EnemySpeedBonus, K::SkillTree, fraction); }

// --- equipment -----------------------------------------------------------------------

void CastleStats::SetArmorMultiplier(const BigDouble& factor) { L().SetBig(S::HealthFactor, K::Armour, factor); }
// Shares ArmorFlat with the skill tree's armour under a source kind of its own, so setting one
// leaves the other in place.
void CastleStats::SetArmorFromLevels(int armorAmount) {
    L().Set(S::ArmorFlat, K::ArmourLevels, static_cast<float>(armorAmount));
}

// Diminishing returns: armour 1000 gives about 0.19, 4286 about 0.5, and the cap of 0.7 is reached
// near 10000. Only the top is capped, so armour of -1000 gives about -0.30.
float CastleStats::CalculateDamageReduction(int flatArmor) {
    float a = static_cast<float>(flatArmor);
    // Stops a zero or negative divisor. Without it armour of -5000 would divide two negatives,
    // come out near 7 and be capped to the full 0.7.
    if (a + 4285.715f <= 0.0f) return 0.0f;
    return std::min(0.7f, a / (a + 4285.715f));
}

// --- soul cards, pets ------------------------------------------------------------------

void CastleStats::ApplyArmorCardStats(uint64_t card, const BigDouble& flatHP, float percentHP, const BigDouble& flatRegen,
                                      float percentRegen, const BigDouble& lifeOnHit, float thornsDamagePercent,
                                      float soulPowerChance) {
    StateArmorRows({K::SoulCards, card}, flatHP, percentHP, flatRegen, percentRegen, lifeOnHit, thornsDamagePercent,
                   soulPowerChance);
}
void CastleStats::RemoveArmorCardStats(uint64_t card) { ClearArmorRows({K::SoulCards, card}); }
void CastleStats::SetExternalMythicMaxHealthPercent(float value) {
    L().Set(S::MythicHealthPercent, K::CardMythic, std::max(0.0f, value));
}

// Fills the same rows as a card but under the Pets kind, so a card and a pet with the same number
// do not overwrite each other.
void CastleStats::ApplyPetArmorStats(uint64_t pet, const BigDouble& flatHP, float percentHP, const BigDouble& flatRegen,
                                     float percentRegen, const BigDouble& lifeOnHit, float thornsDamagePercent,
                                     float soulPowerChance) {
    StateArmorRows({K::Pets, pet}, flatHP, percentHP, flatRegen, percentRegen, lifeOnHit, thornsDamagePercent,
                   soulPowerChance);
}
void CastleStats::RemovePetArmorStats(uint64_t pet) { ClearArmorRows({K::Pets, pet}); }

// --- codex, flask ------------------------------------------------------------------------

void CastleStats::SetLegendaryCodexFlatHpBonus(const BigDouble& value) {
    // Has its own row beside the health from upgrades, cards and pets. A value below zero is
    // stored as zero, so the codex cannot lower health.
    L().SetBig(S::HealthFlat, K::Codex, NonNegative(value));
}
void CastleStats::SetFlaskMaxHealthPermanentBonus(float bonus) {
    L().Set(S::FlaskHealthBonus, K::Flask, std::max(0.0f, bonus));
}
// A separate source kind from the permanent bonus, so ending the temporary one with 0 does not
// touch the other.
void CastleStats::SetFlaskMaxHealthTemporaryBonus(float bonus) {
    L().Set(S::FlaskHealthBonus, K::FlaskBuff, std::max(0.0f, bonus));
}

// --- reads ----------------------------------------------------------------------------------

float CastleStats::ArmorTerm(Stat stat) {
    // Counts cards, pets and pet passives only: asked for HealthPercent or RegenPercent, it leaves
    // out other sources, such as the regen from upgrades.
    return L().Sum(stat, K::SoulCards) + L().Sum(stat, K::Pets) + L().Sum(stat, K::PetPassives);
}
// The same three sources for the stats written with SetBig, such as flat health, flat regen and
// life on hit.
BigDouble CastleStats::ArmorTermBig(Stat stat) {
    return L().SumBig(stat, K::SoulCards) + L().SumBig(stat, K::Pets) + L().SumBig(stat, K::PetPassives);
}
// The floor applies to the sum, not to each share: 5 and -2 give 3, while 5 and -8 give 0.
float CastleStats::ArmorSoulPowerChance() { return std::max(0.0f, ArmorTerm(S::SoulPowerChance)); }
