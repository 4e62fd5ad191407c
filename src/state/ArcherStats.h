#pragma once
// The writers through which every source states what it grants the archer: each one
// sets its source's rows in the ledger (state/StatLedger.h), so whoever calls it needs
// no archer at all. The archer reads the rows when the ledger's version moved.
//
// A source with instances (a card, a pet, a worn affix) passes its instance; Remove*
// clears them. The Increase* writers add to the running total of the gold upgrades.
#include <cstdint>

#include "engine/data/BigDouble.h"
#include "state/StatLedger.h"

struct ArcherStats {
    // --- gold upgrades ---
    static void IncreaseAttackDamage(const engine::BigDouble& amount);
    static void IncreaseFireRate(float amount);
    static void IncreaseCriticalChance(float amount);  // a fraction
    static void IncreaseCriticalDamage(float amount);
    static void IncreaseRange(float amount);

    // --- skill tree ---
    static void SetDamageMultiplierFromSkillTree(float multiplier);
    static void SetCriticalChanceBonusFromSkillTree(float amount);
    static void SetFireRateBonusFromSkillTree(float amount);
    static void SetAccuracyFromSkillTree(float amount);
    static void SetArmorPenetrationBonusFromSkillTree(float bonus);  // kept at 0 or more
    static void SetMarkedTargetAttackSpeedBonusFromSkillTree(float cap);

    // --- equipment ---
    // The equipped bow's damage factor (kept at 0 or more).
    static void SetBowDamageMultiplier(float multiplier);
    // The bow collection's level factor (kept at 1 or more).
    static void SetGlobalBowFinalDamageMult(float mult);

    // --- soul cards: one card's whole contribution; percents are whole percents ---
    static void ApplyBowCardStats(uint64_t card, int attack, float critChance, float critDamage, float finalDamage,
                                  int attackSpeed, int accuracy, float attackDamagePercent);
    static void AddCardAccuracy(uint64_t card, int amount);
    static void RemoveCardStats(uint64_t card);
    static void SetExternalMythicDamagePercent(float bonusPercent);

    // --- pets: one pet's whole contribution ---
    static void ApplyPetBowStats(uint64_t pet, int attack, float critChance, float critDamage, float finalDamage,
                                 int attackSpeed, int accuracy, float attackDamagePercent);
    static void RemovePetBowStats(uint64_t pet);

    // --- worn legendary prefixes (one row per wearer and prefix; `prefix` is the saved number) ---
    static void ApplyLegendaryPrefixValue(uint64_t wearer, int prefix, float value);
    static void RemoveLegendaryPrefixValue(uint64_t wearer, int prefix);

    // --- codex, flask ---
    static void SetCodexFinalDamage(float multiplier);
    static void SetFlaskAttackDamagePermanentBonus(float bonus);  // fractions: 0.5 is +50 %
    static void SetFlaskAttackDamageTemporaryBonus(float bonus);

    // The legendary prefixes the archer's rows carry (the numbers of LegendaryPrefix).
    static constexpr int ChainlightningPrefix = 1;
    static constexpr int BurningWoundsPrefix = 2;
    static constexpr int ArrowHastePrefix = 7;
    static constexpr int EmpoweredBurnPrefix = 10;
    static constexpr int ArmorPenetrationPrefix = 19;
};
