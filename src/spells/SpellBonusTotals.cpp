// The ledger's rows summed into the spells' totals, the prefixes clamped to what their
// spells take.
#include "spells/SpellBonusTotals.h"

#include <algorithm>
#include <string>

#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;
using S = Stat;

// The prefixes the spells carry (the numbers of LegendaryPrefix; the applier checks them).
enum SpellPrefix : uint16_t {
    // DerivePrefixes matches these values against the sub-key of the ledger's affix rows, so a
    // number changed here makes that prefix's rows fall through uncounted or land on another
    // prefix.
    MeteorOverload = 3,
    BiggerCrater = 4,
    PiercingArrowEcho = 6,
    BoomerangBounces = 8,
    BoomerangBurnChance = 9,
    BlackHoleDamageSoak = 11,
    BlackHoleBiggerCenter = 12,
    LightningFork = 13,
    FireTrapSnare = 14,
    FireTrapExpansion = 15,
    ThornedBulwark = SpellStats::ThornedBulwarkPrefix,
    ThornGrowth = SpellStats::ThornGrowthPrefix,
    TornadoSlow = 18,
    GlacialAura = 20,
    TornadoLift = 21,
};

}  // namespace

// Repeats the early exit of Sync and must stay in step with it. While a sync runs it answers true,
// so code reached from the callback sees no need to sync again.
bool SpellBonusTotals::UpToDate(const StatLedger& l) const { return l.Version() == version_ || syncing_; }

void SpellBonusTotals::Sync(const StatLedger& l, const std::function<void(Moved)>& afterwards) {
    const uint64_t version = l.Version();
    if (version == version_ || syncing_) return;
    syncing_ = true;
    // The version is taken before the rows are read. If the callback moves the ledger on, the
    // stored version no longer matches and the next Sync derives again.
    version_ = version;
    // Each total adds only the source kinds named on its line. A row of any other kind has no
    // effect here until its kind is added by hand.
    haste_ = l.Sum(S::AbilityHaste, K::SoulCards) + (l.Sum(S::AbilityHaste, K::Pets) + l.Sum(S::AbilityHaste, K::PetPassives)) + l.Sum(S::AbilityHaste, K::SkillTree);
    damageGlobal_ = l.Sum(S::SpellDamage, K::SoulCards) + (l.Sum(S::SpellDamage, K::Pets) + l.Sum(S::SpellDamage, K::PetPassives));
    cooldownFlat_ = (l.Sum(S::SpellCooldownFlat, K::Pets) + l.Sum(S::SpellCooldownFlat, K::PetPassives));
    armorPen_ = l.Sum(S::SpellArmorPen, K::SoulCards);
    // The cast drops a fraction, so 2.9 bounces from the tree count as 2, while the eternal
    // bounces are rounded.
    boomerangBounces_ = static_cast<int>(l.Sum(S::BoomerangBounces, K::SkillTree));
    chainLightningChains_ = static_cast<int>(l.Sum(S::ChainLightningChains, K::SkillTree));
    prefixes_ = DerivePrefixes(l);
    // Charges move only when their rows did.
    float charges = 0;
    // Each row is weighted by its spell key, so a single charge that goes from key 3 to key 5
    // turns the sum from 3 to 5 although the number of charges is the same. The sum serves only
    // for comparison and is no charge count.
    l.ForEachRow(S::SpellExtraCharges, [&](SourceId, uint16_t sub, float v) { charges += v * static_cast<float>(sub); });
    const int traps = static_cast<int>(l.Sum(S::FireTrapCharges, K::SkillTree));
    // Compared before both members are overwritten two lines down; the other way round nothing
    // would ever seem to have moved.
    const Moved moved{charges != extraChargesSignature_, traps != fireTrapCharges_};
    extraChargesSignature_ = charges;
    fireTrapCharges_ = traps;
    // Runs with the new totals in place and syncing_ still set, so the callback may read them and
    // a nested Sync returns at once.
    if (afterwards) afterwards(moved);
    syncing_ = false;
}

// Works from the ledger alone and touches no member, so it needs no sync. Most amounts add up,
// burn and fork only count their rows whatever the value, and growth, aura and lift keep the
// strongest row. The limits come after the walk, so a negative row can still lower a plain sum
// such as the meteor bonus.
SpellPrefixTotals SpellBonusTotals::DerivePrefixes(const StatLedger& l) {
    float meteor = 0, crater = 0, soak = 0, center = 0, snare = 0, trapSize = 0, slow = 0, bulwark = 0;
    int arrows = 0, bounces = 0, burners = 0, forks = 0;
    float lift = 0, aura = 0;
    int growth = 0;
    bool anyLift = false, anyGrowth = false;
    l.ForEachRow(S::SpellAffix, [&](SourceId id, uint16_t prefix, float v) {
        if (id.kind != K::LegendaryAffixes) return;
        switch (prefix) {
            case SpellPrefix::MeteorOverload: meteor += v; break;
            case SpellPrefix::BiggerCrater: crater += v; break;
            // Cast row by row: two rows of 1.5 give 1 + 1 = 2 arrows, not 3.
            case SpellPrefix::PiercingArrowEcho: arrows += static_cast<int>(v); break;
            case SpellPrefix::BoomerangBounces: bounces += static_cast<int>(v); break;
            case SpellPrefix::BoomerangBurnChance: ++burners; break;
            case SpellPrefix::BlackHoleDamageSoak: soak += v; break;
            case SpellPrefix::BlackHoleBiggerCenter: center += v; break;
            case SpellPrefix::LightningFork: ++forks; break;
            case SpellPrefix::FireTrapSnare: snare += v; break;
            case SpellPrefix::FireTrapExpansion: trapSize += v; break;
            // Negative rows are dropped one by one, so 20 and -5 give 20 where the plain sums
            // would give 15.
            case SpellPrefix::ThornedBulwark: bulwark += std::max(v, 0.0f); break;
            case SpellPrefix::ThornGrowth:
                // The first row is taken as it stands and a later one only if larger; a lone
                // negative value is raised to 0 below.
                growth = anyGrowth ? std::max(growth, static_cast<int>(v)) : static_cast<int>(v);
                anyGrowth = true;
                break;
            case SpellPrefix::TornadoSlow: slow += v; break;
            case SpellPrefix::GlacialAura: aura = std::max(aura, v); break;
            case SpellPrefix::TornadoLift:
                lift = std::max(lift, v);
                anyLift = true;
                break;
            default: break;
        }
    });
    SpellPrefixTotals p;
    p.meteorOverloadBonus = std::max(0.0f, meteor);
    p.biggerCraterBonus = std::max(0.0f, crater);
    p.piercingArrowExtraArrows = std::max(0, arrows);
    p.boomerangExtraBounces = std::max(0, bounces);
    p.boomerangCanApplyBurn = burners > 0;
    p.blackHoleDamageSoakBonus = std::max(0.0f, soak);
    p.blackHoleBiggerCenterBonus = std::max(0.0f, center);
    p.lightningForkOnHit = forks > 0;
    p.fireTrapSnareDuration = std::max(0.0f, snare);
    p.fireTrapSizeBonus = std::max(0.0f, trapSize);
    p.tornadoSlowPercent = std::max(0.0f, slow);
    p.thornedBulwarkBonusPercent = bulwark;
    p.thornedBulwarkEquipped = bulwark > 0;
    p.thornGrowthBonusStacks = std::max(growth, 0);
    p.enemyAttackSpeedSlowAffixPercent = std::clamp(aura, 0.0f, SpellManager::MaxEnemyAttackSpeedSlowPercent);
    p.tornadoLiftDurationSeconds = anyLift ? std::clamp(lift, 0.0f, SpellManager::MaxTornadoLiftDurationSeconds) : 0.0f;
    return p;
}

// --- the reads built from the totals ----------------------------------------------------------

namespace {

float EternalStat(const StatLedger& ledger, Stat stat) { return ledger.Sum(stat, SourceKind::EternalStats); }

}  // namespace

// The order matters: haste and the eternal reduction scale the base time, the flat amount comes
// off that, and the run's and the spell's own multipliers scale the rest. With base 10, haste 79,
// reduction 0.1, flat 1 and both multipliers at 1: 10 * 0.75 = 7.5, * 0.9 = 6.75, - 1 = 5.75.
float SpellBonusTotals::FinalCooldown(const StatLedger& ledger, const SpellInstance& instance) const {
    if (!instance.spell) return 0;
    // A negative haste counts as none: the curve would divide by zero at -79.
    const float h = std::max(0.0f, haste_);
    // Haste has falling returns and nears, but does not pass, half the cooldown: 79 takes off 25%,
    // 237 takes off 37.5%.
    float c = instance.spell->cooldownTime * (1 - 0.5f * h / (h + 79));
    if (const float r = EternalCooldownReduction(ledger); r > 0) c *= 1 - r;
    // A negative flat total is ignored rather than lengthening the cooldown. A large one can push
    // the value below zero here, which the floor at the end catches.
    c -= std::max(cooldownFlat_, 0.0f);
    c *= EternalRunModifierService::GetSpellCooldownMultiplier();
    c *= SpellExtensions::GetOwnCooldownMultiplier(*instance.spell, instance.level);
    return std::max(c, 0.05f);
}

float SpellBonusTotals::FinalDamagePercent(const StatLedger& ledger, const SpellInstance& instance) const {
    if (!instance.spell || !instance.spell->isDamageSpell) return 0;
    float p = damageGlobal_;
    // Key 0 means the name has no key; then only the global percent counts.
    if (const uint16_t key = SpellStats::FindSpellKey(instance.spell->spellName))
        p += ledger.Sum({Stat::SpellDamage, key}, SourceKind::SoulCards);
    return p;
}

engine::BigDouble SpellBonusTotals::FinalDamage(const StatLedger& ledger, const SpellInstance& instance,
                                                const engine::BigDouble& archerHit) const {
    if (!instance.spell) return engine::BigDouble::Zero;
    const Spell& s = *instance.spell;
    const float base = (s.baseDamagePercent + s.levelDamageBonusPercent * static_cast<float>(instance.level - 1)) / 100;
    engine::BigDouble d = archerHit * engine::BigDouble(base);
    d *= engine::BigDouble(1 + FinalDamagePercent(ledger, instance) / 100);
    d *= engine::BigDouble(1 + ArmorPenDecimal());
    return d;
}

float SpellBonusTotals::ArmorPenDecimal() const { return std::max(armorPen_, 0.0f) / 100.0f; }

// Reads the ledger directly, so it needs no sync. A name without a key or a negative sum gives 0,
// and a fraction is dropped.
int SpellBonusTotals::SingleSpellExtraCharges(const StatLedger& ledger, std::string_view name) {
    const uint16_t key = SpellStats::FindSpellKey(name);
    return key ? std::max(0, static_cast<int>(ledger.Sum({Stat::SpellExtraCharges, key}, SourceKind::SoulCards))) : 0;
}

// Picks the case by the spell's name, so a renamed spell falls back to one charge. Fire Trap
// starts from 2 and alone takes the tree's charges: 1 from the level and 2 from the tree make 5.
int SpellBonusTotals::BaseMaxCharges(const SpellInstance* instance) const {
    if (!instance || !instance->spell) return 1;
    const std::string& n = instance->spell->spellName;
    if (n == "Fire Trap") return SpellExtensions::GetFireTrapExtraCharges(instance->level) + fireTrapCharges_ + 2;
    if (n == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(instance->level) + 1;
    if (n == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(instance->level) + 1;
    return 1;
}

// A slow of 30 gives 0.7.
float SpellBonusTotals::EnemyAttackSpeedMultiplier() const {
    return std::clamp(1.0f - prefixes_.enemyAttackSpeedSlowAffixPercent / 100.0f,
                      SpellManager::MinEnemyAttackSpeedMultiplier, 1.0f);
}

int SpellBonusTotals::MeteorCount() const { return 3 + engine::Mathf::RoundToInt(prefixes_.meteorOverloadBonus); }

// Only the eternal share has an upper limit here; the prefix and tree bounces are added in full.
int SpellBonusTotals::TotalBoomerangBounces(const StatLedger& ledger) const {
    return prefixes_.boomerangExtraBounces + boomerangBounces_ + EternalBoomerangBounces(ledger);
}

int SpellBonusTotals::TotalChainLightningChains(const StatLedger& ledger) const {
    return chainLightningChains_ + EternalChainLightningChains(ledger);
}

float SpellBonusTotals::TornadoSlowPercent() const {
    return std::clamp(prefixes_.tornadoSlowPercent, 0.0f, MaxTornadoSlowPercent);
}

// With the slow capped at 80, the multiplier goes no lower than about 0.2.
float SpellBonusTotals::TornadoSlowSpeedMultiplier() const {
    return std::clamp(1 - TornadoSlowPercent() / 100, 0.0f, 1.0f);
}

bool SpellBonusTotals::HasTornadoLift() const { return prefixes_.tornadoLiftDurationSeconds > 0; }

// DerivePrefixes has already applied the maximum, but the minimum is added only here. A tiny
// positive lift is raised to it, while no lift stays 0 because of the early return.
float SpellBonusTotals::TornadoLiftDuration() const {
    if (!HasTornadoLift()) return 0;
    return std::clamp(prefixes_.tornadoLiftDurationSeconds, SpellManager::MinTornadoLiftDurationSeconds,
                      SpellManager::MaxTornadoLiftDurationSeconds);
}

// Rounded first, then capped: 2.6 gives 3 and 40 gives 15.
int SpellBonusTotals::EternalBoomerangBounces(const StatLedger& ledger) {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(ledger, Stat::BoomerangBounces)), 0, 15);
}
float SpellBonusTotals::EternalBoomerangMomentum(const StatLedger& ledger) {
    return std::clamp(EternalStat(ledger, Stat::BoomerangMomentum), 0.0f, 1.0f);
}
float SpellBonusTotals::EternalBlackHoleRadius(const StatLedger& ledger) {
    return std::clamp(EternalStat(ledger, Stat::BlackHoleRadius), 0.0f, 0.25f);
}
float SpellBonusTotals::EternalBlackHolePulseDamage(const StatLedger& ledger) {
    return std::clamp(EternalStat(ledger, Stat::BlackHolePulseDamage), 0.0f, 2.0f);
}
int SpellBonusTotals::EternalChainLightningChains(const StatLedger& ledger) {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(ledger, Stat::ChainLightningChains)), 0, 25);
}
float SpellBonusTotals::EternalPiercingArrowArmorPen(const StatLedger& ledger) {
    return std::clamp(EternalStat(ledger, Stat::PiercingArrowArmorPen), 0.0f, 2.0f);
}
// A fraction, not a whole percent: 0.08 takes 8% off the cooldown, and a sum of 0.3 is held at
// 0.10.
float SpellBonusTotals::EternalCooldownReduction(const StatLedger& ledger) {
    return std::clamp(EternalStat(ledger, Stat::SpellCooldownReduction), 0.0f, MaxCooldownReductionFromEternalStats);
}
float SpellBonusTotals::PiercingArrowArmorPen(const StatLedger& ledger, int level) {
    return SpellExtensions::ApplyPiercingArrowEternalArmorPenBonus(SpellExtensions::GetPiercingArrowArmorPen(level),
                                                                   EternalPiercingArrowArmorPen(ledger));
}
