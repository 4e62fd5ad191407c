// The bonuses other systems grant to spells, and the final cooldown and damage built
// from them. Every source states its rows in the stat ledger (state/SpellStats.h); the
// totals follow the ledger when its version moved.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "spells/SpellExtensions.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellManagerBody.h"
#include "state/SpellField.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;
using S = Stat;
const StatLedger& L() { return StatLedger::Game(); }

float EternalStat(Stat stat) { return L().Sum(stat, K::EternalStats); }

// The prefixes the spells carry (the numbers of LegendaryPrefix; the applier checks them).
enum SpellPrefix : uint16_t {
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

// --- the ledger's terms ----------------------------------------------------------------

void SpellManagerBody::SyncStats() {
    const uint64_t version = L().Version();
    if (version == ledgerVersion_ || syncing_) return;
    syncing_ = true;
    ledgerVersion_ = version;
    const StatLedger& l = L();
    haste_ = l.Sum(S::AbilityHaste, K::SoulCards) + (l.Sum(S::AbilityHaste, K::Pets) + l.Sum(S::AbilityHaste, K::PetPassives)) + l.Sum(S::AbilityHaste, K::SkillTree);
    damageGlobal_ = l.Sum(S::SpellDamage, K::SoulCards) + (l.Sum(S::SpellDamage, K::Pets) + l.Sum(S::SpellDamage, K::PetPassives));
    cooldownFlat_ = (l.Sum(S::SpellCooldownFlat, K::Pets) + l.Sum(S::SpellCooldownFlat, K::PetPassives));
    armorPen_ = l.Sum(S::SpellArmorPen, K::SoulCards);
    boomerangBounces_ = static_cast<int>(l.Sum(S::BoomerangBounces, K::SkillTree));
    chainLightningChains_ = static_cast<int>(l.Sum(S::ChainLightningChains, K::SkillTree));
    SyncPrefixTotals();
    // Charges move only when their rows did.
    float charges = 0;
    l.ForEachRow(S::SpellExtraCharges, [&](SourceId, uint16_t sub, float v) { charges += v * static_cast<float>(sub); });
    const int traps = static_cast<int>(l.Sum(S::FireTrapCharges, K::SkillTree));
    const bool chargesMoved = charges != extraChargesSignature_;
    const bool trapsMoved = traps != fireTrapCharges_;
    extraChargesSignature_ = charges;
    fireTrapCharges_ = traps;
    if (chargesMoved) RecalculateSpellMaxChargesFromTrackedBonuses();
    if (trapsMoved) UpdateFireTrapChargesFromSkillTree();
    syncing_ = false;
}

void SpellManagerBody::SyncPrefixTotals() {
    float meteor = 0, crater = 0, soak = 0, center = 0, snare = 0, trapSize = 0, slow = 0, bulwark = 0;
    int arrows = 0, bounces = 0, burners = 0, forks = 0;
    float lift = 0, aura = 0;
    int growth = 0;
    bool anyLift = false, anyGrowth = false;
    L().ForEachRow(S::SpellAffix, [&](SourceId id, uint16_t prefix, float v) {
        if (id.kind != K::LegendaryAffixes) return;
        switch (prefix) {
            case MeteorOverload: meteor += v; break;
            case BiggerCrater: crater += v; break;
            case PiercingArrowEcho: arrows += static_cast<int>(v); break;
            case BoomerangBounces: bounces += static_cast<int>(v); break;
            case BoomerangBurnChance: ++burners; break;
            case BlackHoleDamageSoak: soak += v; break;
            case BlackHoleBiggerCenter: center += v; break;
            case LightningFork: ++forks; break;
            case FireTrapSnare: snare += v; break;
            case FireTrapExpansion: trapSize += v; break;
            case ThornedBulwark: bulwark += std::max(v, 0.0f); break;
            case ThornGrowth:
                growth = anyGrowth ? std::max(growth, static_cast<int>(v)) : static_cast<int>(v);
                anyGrowth = true;
                break;
            case TornadoSlow: slow += v; break;
            case GlacialAura: aura = std::max(aura, v); break;
            case TornadoLift:
                lift = std::max(lift, v);
                anyLift = true;
                break;
            default: break;
        }
    });
    prefixes.meteorOverloadBonus = std::max(0.0f, meteor);
    prefixes.biggerCraterBonus = std::max(0.0f, crater);
    prefixes.piercingArrowExtraArrows = std::max(0, arrows);
    prefixes.boomerangExtraBounces = std::max(0, bounces);
    prefixes.boomerangCanApplyBurn = burners > 0;
    prefixes.blackHoleDamageSoakBonus = std::max(0.0f, soak);
    prefixes.blackHoleBiggerCenterBonus = std::max(0.0f, center);
    prefixes.lightningForkOnHit = forks > 0;
    prefixes.fireTrapSnareDuration = std::max(0.0f, snare);
    prefixes.fireTrapSizeBonus = std::max(0.0f, trapSize);
    prefixes.tornadoSlowPercent = std::max(0.0f, slow);
    prefixes.thornedBulwarkBonusPercent = bulwark;
    prefixes.thornedBulwarkEquipped = bulwark > 0;
    prefixes.thornGrowthBonusStacks = std::max(growth, 0);
    prefixes.enemyAttackSpeedSlowAffixPercent = std::clamp(aura, 0.0f, MaxEnemyAttackSpeedSlowPercent);
    prefixes.tornadoLiftDurationSeconds = anyLift ? std::clamp(lift, 0.0f, MaxTornadoLiftDurationSeconds) : 0.0f;
}

float SpellManagerBody::TotalAbilityHaste() const {
    SyncForRead();
    return haste_;
}

float SpellManagerBody::GetGlobalArmorPenDecimal() const {
    SyncForRead();
    return std::max(armorPen_, 0.0f) / 100.0f;
}

float SpellManagerBody::GetFinalCooldown(const SpellInstance& instance) const {
    if (!instance.spell) return 0;
    SyncForRead();
    // A negative haste counts as none: the curve would divide by zero at -79.
    const float h = std::max(0.0f, haste_);
    float c = instance.spell->cooldownTime * (1 - 0.5f * h / (h + 79));
    if (const float r = GetSpellCooldownReductionFromEternalStats(); r > 0) c *= 1 - r;
    c -= std::max(cooldownFlat_, 0.0f);
    c *= EternalRunModifierService::GetSpellCooldownMultiplier();
    c *= SpellExtensions::GetOwnCooldownMultiplier(*instance.spell, instance.level);
    return std::max(c, 0.05f);
}

float SpellManagerBody::GetFinalDamagePercent(const SpellInstance& instance) const {
    if (!instance.spell || !instance.spell->isDamageSpell) return 0;
    SyncForRead();
    float p = damageGlobal_;
    if (const uint16_t key = SpellStats::FindSpellKey(instance.spell->spellName))
        p += L().Sum({S::SpellDamage, key}, K::SoulCards);
    return p;
}

engine::BigDouble SpellManagerBody::CalculateFinalSpellDamage(const SpellInstance& instance) const {
    const SpellField* field = SpellField::Current();
    return CalculateFinalSpellDamage(instance, field && field->HasArcher() ? field->ArcherFinalDamage()
                                                                           : engine::BigDouble::Zero);
}

engine::BigDouble SpellManagerBody::CalculateFinalSpellDamage(const SpellInstance& instance,
                                                          const engine::BigDouble& archerHit) const {
    if (!instance.spell) return engine::BigDouble::Zero;
    const Spell& s = *instance.spell;
    const float base = (s.baseDamagePercent + s.levelDamageBonusPercent * static_cast<float>(instance.level - 1)) / 100;
    engine::BigDouble d = archerHit * engine::BigDouble(base);
    d *= engine::BigDouble(1 + GetFinalDamagePercent(instance) / 100);
    d *= engine::BigDouble(1 + GetGlobalArmorPenDecimal());
    return d;
}

SpellRef SpellManagerBody::GetRandomDamageSpell() const {
    std::vector<const SpellRef*> damage;
    for (const SpellRef& s : spells)
        if (s && s->isDamageSpell) damage.push_back(&s);
    if (damage.empty()) return nullptr;
    return *damage[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(damage.size())))];
}

std::string SpellManagerBody::GetSpellIconByName(std::string_view name) const {
    const SpellRef s = GetSpellByName(name);
    return s ? s->icon : std::string();
}

// --- charges ----------------------------------------------------------------------------------

int SpellManagerBody::GetTrackedSingleSpellExtraChargeCount(std::string_view name) const {
    const uint16_t key = SpellStats::FindSpellKey(name);
    return key ? std::max(0, static_cast<int>(L().Sum({S::SpellExtraCharges, key}, K::SoulCards))) : 0;
}

int SpellManagerBody::GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const {
    if (!instance || !instance->spell) return 1;
    const std::string& n = instance->spell->spellName;
    if (n == "Fire Trap")
        return SpellExtensions::GetFireTrapExtraCharges(instance->level) + fireTrapCharges_ + 2;
    if (n == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(instance->level) + 1;
    if (n == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(instance->level) + 1;
    return 1;
}

namespace {
// Every distinct copy once: the inventory, the active slots, then every stored loadout.
template <class Fn>
void ForEachDistinctInstance(SpellManagerBody& m, Fn&& fn) {
    std::vector<SpellInstance*> seen;
    auto visit = [&](const SpellInstanceRef& s) {
        if (!s || std::find(seen.begin(), seen.end(), s.get()) != seen.end()) return;
        seen.push_back(s.get());
        fn(*s);
    };
    for (const SpellInstanceRef& s : m.playerSpellInventory) visit(s);
    for (const SpellInstanceRef& s : m.equippedSpells) visit(s);
    for (const auto& loadout : m.spellLoadouts)
        for (const SpellInstanceRef& s : loadout) visit(s);
}
}  // namespace

void SpellManagerBody::RecalculateSpellMaxChargesFromTrackedBonuses() {
    if (playerSpellInventory.empty()) return;
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell) return;
        s.maxCharges = std::max(1, GetBaseMaxChargesForSpellInstance(&s) + GetTrackedSingleSpellExtraChargeCount(s.spell->spellName));
        s.currentCharges = std::clamp(s.currentCharges, 0, s.maxCharges);
    });
}

void SpellManagerBody::UpdateFireTrapChargesFromSkillTree() {
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell || s.spell->spellName != "Fire Trap") return;
        const int max = std::max(1, SpellExtensions::GetFireTrapExtraCharges(s.level) + fireTrapCharges_ +
                                        GetTrackedSingleSpellExtraChargeCount("Fire Trap") + 2);
        if (max != s.maxCharges) {
            if (max > s.maxCharges) s.currentCharges += max - s.maxCharges;
            s.maxCharges = max;
        }
        s.currentCharges = std::min(s.currentCharges, s.maxCharges);
    });
}

// --- prefix reads -------------------------------------------------------------------------------

float SpellManagerBody::GetEnemyAttackSpeedMultiplier() const {
    SyncForRead();
    return std::clamp(1.0f - prefixes.enemyAttackSpeedSlowAffixPercent / 100.0f, MinEnemyAttackSpeedMultiplier, 1.0f);
}

// --- counts and eternal stats --------------------------------------------------------------------

int SpellManagerBody::GetTotalMeteorCount() const {
    SyncForRead();
    return 3 + engine::Mathf::RoundToInt(prefixes.meteorOverloadBonus);
}
int SpellManagerBody::GetTotalBoomerangExtraBounces() const {
    SyncForRead();
    return prefixes.boomerangExtraBounces + boomerangBounces_ + GetBoomerangExtraBouncesFromEternalStats();
}
int SpellManagerBody::GetBoomerangExtraBouncesFromEternalStats() const {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(S::BoomerangBounces)), 0, 15);
}
float SpellManagerBody::GetBoomerangMomentumBonus() const { return std::clamp(EternalStat(S::BoomerangMomentum), 0.0f, 1.0f); }
float SpellManagerBody::GetBlackHoleRadiusBonusFromEternalStats() const {
    return std::clamp(EternalStat(S::BlackHoleRadius), 0.0f, 0.25f);
}
float SpellManagerBody::GetBlackHolePulseDamageBonusFromEternalStats() const {
    return std::clamp(EternalStat(S::BlackHolePulseDamage), 0.0f, 2.0f);
}
int SpellManagerBody::GetChainLightningExtraChainsFromEternalStats() const {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(S::ChainLightningChains)), 0, 25);
}
float SpellManagerBody::GetPiercingArrowArmorPenFromEternalStats() const {
    return std::clamp(EternalStat(S::PiercingArrowArmorPen), 0.0f, 2.0f);
}
float SpellManagerBody::GetSpellCooldownReductionFromEternalStats() const {
    return std::clamp(EternalStat(S::SpellCooldownReduction), 0.0f, MaxSpellCooldownReductionFromEternalStats);
}
int SpellManagerBody::GetTotalChainLightningExtraChains() const {
    SyncForRead();
    return chainLightningChains_ + GetChainLightningExtraChainsFromEternalStats();
}
float SpellManagerBody::GetEffectiveTornadoSlowPercent() const {
    SyncForRead();
    return std::clamp(prefixes.tornadoSlowPercent, 0.0f, MaxTornadoSlowPercent);
}
float SpellManagerBody::GetTornadoSlowSpeedMultiplier() const {
    return std::clamp(1 - GetEffectiveTornadoSlowPercent() / 100, 0.0f, 1.0f);
}
bool SpellManagerBody::HasTornadoLiftAffix() const {
    SyncForRead();
    return prefixes.tornadoLiftDurationSeconds > 0;
}
float SpellManagerBody::GetTornadoLiftDuration() const {
    if (!HasTornadoLiftAffix()) return 0;
    return std::clamp(prefixes.tornadoLiftDurationSeconds, MinTornadoLiftDurationSeconds, MaxTornadoLiftDurationSeconds);
}
float SpellManagerBody::GetPiercingArrowArmorPen(int level) const {
    return SpellExtensions::ApplyPiercingArrowEternalArmorPenBonus(SpellExtensions::GetPiercingArrowArmorPen(level),
                                                                   GetPiercingArrowArmorPenFromEternalStats());
}

void SpellManagerBody::TryReduceRandomSpellCooldown(float procChance) {
    if (procChance < engine::Random::Range(0.0f, 100.0f)) return;
    SpellInstance* cooling[64];
    int n = 0;
    for (const SpellInstanceRef& s : playerSpellInventory)
        if (s && s->spell && s->spell->isDamageSpell && s->currentCooldown > 0.01f && n < 64) cooling[n++] = s.get();
    if (n == 0) return;
    SpellInstance* chosen = cooling[engine::Random::Range(0, n)];
    chosen->currentCooldown = std::max(0.0f, chosen->currentCooldown * 0.8f);
}
