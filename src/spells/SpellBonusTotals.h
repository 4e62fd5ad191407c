#pragma once
// The spells' totals from the stat ledger: the cards', pets' and tree's haste, damage,
// flat cooldown, armour pen and extra jumps, the signature of every extra-charge row, and
// the worn prefixes. Derived again only when the ledger's version moved. Owned by the
// spell manager, which recounts the copies' charges when their rows moved; included only
// by the spells' own sources (and their tests).
//
//   totals.Sync(StatLedger::Game(), [&](SpellBonusTotals::Moved moved) { ... });
//   const float haste = totals.Haste();
#include <cstdint>
#include <functional>

#include "spells/SpellPrefixTotals.h"

class StatLedger;

class SpellBonusTotals {
public:
    struct Moved {
        bool charges = false;    // some extra-charge row
        bool fireTraps = false;  // the tree's fire trap charges
    };
    // Derives the totals again when the ledger moved since the last sync, then hands
    // `afterwards` which charge rows moved; a sync asked for meanwhile does nothing.
    void Sync(const StatLedger& ledger, const std::function<void(Moved)>& afterwards = {});

    // Whole percents (haste and cooldown in their own units), as last derived.
    float Haste() const { return haste_; }
    float DamageGlobal() const { return damageGlobal_; }
    float CooldownFlat() const { return cooldownFlat_; }
    float ArmorPen() const { return armorPen_; }
    int FireTrapCharges() const { return fireTrapCharges_; }
    int BoomerangBounces() const { return boomerangBounces_; }
    int ChainLightningChains() const { return chainLightningChains_; }
    const SpellPrefixTotals& Prefixes() const { return prefixes_; }

    // The worn prefixes' totals as the ledger's rows give them now.
    static SpellPrefixTotals DerivePrefixes(const StatLedger& ledger);

private:
    uint64_t version_ = 0;
    bool syncing_ = false;
    float haste_ = 0, damageGlobal_ = 0, cooldownFlat_ = 0, armorPen_ = 0;
    int fireTrapCharges_ = 0, boomerangBounces_ = 0, chainLightningChains_ = 0;
    float extraChargesSignature_ = 0;
    SpellPrefixTotals prefixes_;
};
