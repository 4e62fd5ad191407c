#pragma once
// The writers through which every source states what it grants the castle and the
// targeting: each one sets its source's rows in the stat ledger (state/StatLedger.h),
// so whoever calls it needs no castle at all. The castle (LifeManager) and the
// targeting read the rows when the ledger's version moved.
//
// A source with instances (an armour card, a pet) passes its instance; Remove* clears
// it. IncreaseHealth adds to the running total of the gold upgrades.
#include <cstdint>

#include "engine/data/BigDouble.h"
#include "state/StatLedger.h"

struct CastleStats {
    // --- gold upgrades ---
    static void IncreaseHealth(const engine::BigDouble& amount);
    // The regeneration the total bought level gives.
    static void UpdateHealthRegenRate(int totalUpgradeLevel);
    static float UpgradeRegenPercentPerTick(int totalUpgradeLevel);

    // --- skill tree ---
    static void SetHealthMultiplierFromSkillTree(const engine::BigDouble& value);
    static void SetArmorReductionFromSkillTree(float value);  // kept within 0 and 1
    static void SetArmorFromSkillTree(int value);
    static void SetThornsCooldownReduction(int seconds);
    static void SetThornsActive(bool active);
    static void SetBossDamageReductionFromSkillTree(float value);         // kept within 0 and 1
    static void SetEnemyDamageOutputReductionFromSkillTree(float value);  // kept within 0 and 1
    static void SetManualTargetingUnlocked(bool unlocked);
    static void SetTargetHopDepth(int depth);  // kept at 0 or more
    static void SetEnemySpeedBonus(float fraction);

    // --- equipment ---
    // The equipped armour's maximum-health factor.
    static void SetArmorMultiplier(const engine::BigDouble& factor);
    // Flat armour from the armour collection's summed levels.
    static void SetArmorFromLevels(int armorAmount);
    // The damage reduction a flat armour gives.
    static float CalculateDamageReduction(int flatArmor);

    // --- soul cards: one armour card's whole contribution ---
    static void ApplyArmorCardStats(uint64_t card, const engine::BigDouble& flatHP, float percentHP,
                                    const engine::BigDouble& flatRegen, float percentRegen,
                                    const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                    float soulPowerChance);
    static void RemoveArmorCardStats(uint64_t card);
    static void SetExternalMythicMaxHealthPercent(float value);  // kept at 0 or more

    // --- pets: one pet's whole contribution ---
    static void ApplyPetArmorStats(uint64_t pet, const engine::BigDouble& flatHP, float percentHP,
                                   const engine::BigDouble& flatRegen, float percentRegen,
                                   const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                   float soulPowerChance);
    static void RemovePetArmorStats(uint64_t pet);

    // --- codex, flask ---
    static void SetLegendaryCodexFlatHpBonus(const engine::BigDouble& value);  // kept at 0 or more
    // Fractions of the maximum health, kept at 0 or more.
    static void SetFlaskMaxHealthPermanentBonus(float bonus);
    static void SetFlaskMaxHealthTemporaryBonus(float bonus);

    // --- reads ---
    // The soul power chance the armour cards and pets carry (a fraction).
    static float ArmorSoulPowerChance();
    // The armour cards' and pets' share of a stat (the castle's "armour" terms).
    static float ArmorTerm(Stat stat);
    static engine::BigDouble ArmorTermBig(Stat stat);
};
