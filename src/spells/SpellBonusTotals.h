#pragma once
// The spells' totals from the stat ledger: the cards', pets' and tree's haste, damage,
// flat cooldown, armour pen and extra jumps, the signature of every extra-charge row, and
// the worn prefixes. Derived again only when the ledger's version moved. Also the reads
// built from them (a copy's final cooldown and damage, the field's counts, slows and jumps,
// the eternal stats' capped bonuses); each reads the totals as last synced, so the caller
// syncs first. Owned by the spell manager, which recounts the copies' charges when their
// rows moved; included only by the spells' own sources (and their tests).
//
//   totals.Sync(StatLedger::Game(), [&](SpellBonusTotals::Moved moved) { ... });
//   const float cooldown = totals.FinalCooldown(StatLedger::Game(), copy);
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/data/BigDouble.h"
#include "spells/SpellPrefixTotals.h"

class StatLedger;
struct SpellInstance;

class SpellBonusTotals {
public:
    struct Moved {
        bool charges = false;    // some extra-charge row
        bool fireTraps = false;  // the tree's fire trap charges
    };
    // Derives the totals again when the ledger moved since the last sync, then hands
    // `afterwards` which charge rows moved; a sync asked for meanwhile does nothing.
    void Sync(const StatLedger& ledger, const std::function<void(Moved)>& afterwards = {});
    // True when Sync would do nothing: a steady caller need not build its callback.
    bool UpToDate(const StatLedger& ledger) const;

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

    // --- the reads built from the totals (sync first) ---
    static constexpr float MaxCooldownReductionFromEternalStats = 0.10f;
    static constexpr float MaxTornadoSlowPercent = 80;
    // Never under 0.05 s; a negative haste counts as none.
    float FinalCooldown(const StatLedger& ledger, const SpellInstance& instance) const;
    // 0 for a spell that deals no damage.
    float FinalDamagePercent(const StatLedger& ledger, const SpellInstance& instance) const;
    engine::BigDouble FinalDamage(const StatLedger& ledger, const SpellInstance& instance,
                                  const engine::BigDouble& archerHit) const;
    float ArmorPenDecimal() const;
    // The cards' extra charges of one spell.
    static int SingleSpellExtraCharges(const StatLedger& ledger, std::string_view name);
    // The level's and the tree's charges of a copy, before the cards'.
    int BaseMaxCharges(const SpellInstance* instance) const;
    float EnemyAttackSpeedMultiplier() const;
    int MeteorCount() const;
    int TotalBoomerangBounces(const StatLedger& ledger) const;
    int TotalChainLightningChains(const StatLedger& ledger) const;
    float TornadoSlowPercent() const;
    float TornadoSlowSpeedMultiplier() const;
    bool HasTornadoLift() const;
    float TornadoLiftDuration() const;
    // The eternal stats' capped bonuses.
    static int EternalBoomerangBounces(const StatLedger& ledger);
    static float EternalBoomerangMomentum(const StatLedger& ledger);
    static float EternalBlackHoleRadius(const StatLedger& ledger);
    static float EternalBlackHolePulseDamage(const StatLedger& ledger);
    static int EternalChainLightningChains(const StatLedger& ledger);
    static float EternalPiercingArrowArmorPen(const StatLedger& ledger);
    static float EternalCooldownReduction(const StatLedger& ledger);
    static float PiercingArrowArmorPen(const StatLedger& ledger, int level);

private:
    uint64_t version_ = 0;
    bool syncing_ = false;
    float haste_ = 0, damageGlobal_ = 0, cooldownFlat_ = 0, armorPen_ = 0;
    int fireTrapCharges_ = 0, boomerangBounces_ = 0, chainLightningChains_ = 0;
    float extraChargesSignature_ = 0;
    SpellPrefixTotals prefixes_;
};
