#pragma once
// The writers through which every source states what it grants the spells: each one
// sets its source's rows in the stat ledger (state/StatLedger.h), so whoever calls it
// needs no spell manager at all. The spell manager (and, for the thorn prefixes, the
// castle) reads the rows when the ledger's version moved.
//
// A stat of one spell is a sub-key of the stat: SpellKey gives a spell's, 0 is every spell.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/StatLedger.h"

struct SpellStats {
    // A spell's sub-key (its name, kept for the rest of the process on first sight).
    static uint16_t SpellKey(std::string_view spellName);
    // The sub-key of a name already seen, else 0 (no row can carry it).
    static uint16_t FindSpellKey(std::string_view spellName);

    // --- soul cards: one card's whole spell share (whole percents) ---
    static void ApplySpellCardStats(uint64_t card, float spellDamageGlobal, float abilityHaste, float spellPenetration,
                                    std::string_view singleSpellName, float singleSpellDamage,
                                    const std::vector<std::pair<std::string, int>>& extraCharges);
    static void RemoveSpellCardStats(uint64_t card);
    // Every card's spell rows (a slot's reload: the cards state theirs again).
    static void ResetCardDerivedSpellStats();

    // --- pets: one pet's whole spell share ---
    static void ApplyPetSpellStats(uint64_t pet, float spellDamageGlobal, float abilityHaste, float cooldownReductionFlat);
    static void RemovePetSpellStats(uint64_t pet);

    // --- skill tree ---
    static void ApplySkillTreeHaste(float haste);
    static void ApplySkillTreeSpellBonuses(int fireTrapCharges, int boomerangBounces, int chainLightningChains);

    // --- worn legendary prefixes (one row per wearer and prefix, in the effect's unit) ---
    static void SetSpellPrefixValue(uint64_t wearer, int prefix, float value);

    // The prefixes the castle reads itself (the numbers of LegendaryPrefix).
    static constexpr int ThornedBulwarkPrefix = 16;
    static constexpr int ThornGrowthPrefix = 17;
};
