// The bonuses other systems grant to spells, and the final cooldown and damage built
// from them. Pets keep their share in fields of their own, so the cards' reset never
// takes it away and a later pet removal cannot go below what the pets gave.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalStatsManager.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManager.h"
#include "state/SpellField.h"

namespace {

float EternalStat(std::string_view id) {
    const EternalStatsManager* stats = EternalStatsManager::Instance;
    return stats ? stats->GetStatValue(id) : 0.0f;
}

int RoundHalfToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

// The first source approximately equal to the value, else the nearest within the
// tolerance (none: end).
std::vector<float>::iterator FindSource(std::vector<float>& sources, float value, float tolerance) {
    for (auto it = sources.begin(); it != sources.end(); ++it)
        if (Near(*it, value)) return it;
    auto best = sources.end();
    float bestDistance = tolerance;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const float d = std::fabs(*it - value);
        if (d <= bestDistance && (best == sources.end() || d < std::fabs(*best - value))) {
            best = it;
            bestDistance = d;
        }
    }
    return best;
}

float Largest(const std::vector<float>& sources) {
    float m = 0;
    for (float v : sources) m = std::max(m, v);
    return m;
}

}  // namespace

float SpellManager::GetFinalCooldown(const SpellInstance& instance) const {
    if (!instance.spell) return 0;
    // A negative haste (a removal against a reset) counts as none: the curve would divide by zero at -79.
    const float h = std::max(0.0f, abilityHasteFromCards + abilityHasteFromPets + abilityHasteFromSkillTree);
    float c = instance.spell->cooldownTime * (1 - 0.5f * h / (h + 79));
    if (const float r = GetSpellCooldownReductionFromEternalStats(); r > 0) c *= 1 - r;
    c -= std::max(cooldownReductionFlatFromPets, 0.0f);
    if (EternalRunModifierService::GetSelectedModifierId() == EternalRunModifierId::Kurzschluss) c *= 0.5f;
    c *= SpellExtensions::GetOwnCooldownMultiplier(*instance.spell, instance.level);
    return std::max(c, 0.05f);
}

float SpellManager::GetFinalDamagePercent(const SpellInstance& instance) const {
    if (!instance.spell || !instance.spell->isDamageSpell) return 0;
    float p = totalSpellDamageGlobal + spellDamageFromPets;
    if (auto it = singleSpellDamageMap.find(instance.spell->spellName); it != singleSpellDamageMap.end()) p += it->second;
    return p;
}

engine::BigDouble SpellManager::CalculateFinalSpellDamage(const SpellInstance& instance) const {
    const SpellField* field = SpellField::Current();
    return CalculateFinalSpellDamage(instance, field && field->HasArcher() ? field->ArcherFinalDamage()
                                                                           : engine::BigDouble::Zero);
}

engine::BigDouble SpellManager::CalculateFinalSpellDamage(const SpellInstance& instance,
                                                          const engine::BigDouble& archerHit) const {
    if (!instance.spell) return engine::BigDouble::Zero;
    const Spell& s = *instance.spell;
    const float base = (s.baseDamagePercent + s.levelDamageBonusPercent * static_cast<float>(instance.level - 1)) / 100;
    engine::BigDouble d = archerHit * engine::BigDouble(base);
    d *= engine::BigDouble(1 + GetFinalDamagePercent(instance) / 100);
    d *= engine::BigDouble(1 + std::max(armorPenFromSpellCardsPercent, 0.0f) / 100);
    return d;
}

SpellRef SpellManager::GetRandomDamageSpell() const {
    std::vector<const SpellRef*> damage;
    for (const SpellRef& s : spells)
        if (s && s->isDamageSpell) damage.push_back(&s);
    if (damage.empty()) return nullptr;
    return *damage[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(damage.size())))];
}

std::string SpellManager::GetSpellIconByName(std::string_view name) const {
    const SpellRef s = GetSpellByName(name);
    return s ? s->icon : std::string();
}

// --- pushes ----------------------------------------------------------------------------------

void SpellManager::ApplySpellCardStats(float damage, float haste, float penetration, std::string_view singleName,
                                       float singleDamage, const std::vector<std::pair<std::string, int>>& charges) {
    if (damage > 0) totalSpellDamageGlobal += damage;
    if (haste > 0) abilityHasteFromCards += haste;
    if (penetration > 0) armorPenFromSpellCardsPercent += penetration;
    if (!singleName.empty() && singleDamage > 0) singleSpellDamageMap[std::string(singleName)] += singleDamage;
    bool any = false;
    for (const auto& [name, count] : charges)
        if (!name.empty() && count > 0) {
            AddTrackedSingleSpellExtraChargeCount(name, count);
            any = true;
        }
    if (any) RecalculateSpellMaxChargesFromTrackedBonuses();
}

void SpellManager::RemoveSpellCardStats(float damage, float haste, float penetration, std::string_view singleName,
                                        float singleDamage, const std::vector<std::pair<std::string, int>>& charges) {
    if (damage > 0) totalSpellDamageGlobal -= damage;
    if (haste > 0) abilityHasteFromCards -= haste;
    if (penetration > 0) armorPenFromSpellCardsPercent = std::max(0.0f, armorPenFromSpellCardsPercent - penetration);
    if (!singleName.empty() && singleDamage > 0)
        if (auto it = singleSpellDamageMap.find(singleName); it != singleSpellDamageMap.end()) {
            it->second -= singleDamage;
            if (it->second <= 0.01f) singleSpellDamageMap.erase(it);
        }
    bool any = false;
    for (const auto& [name, count] : charges)
        if (!name.empty() && count > 0) {
            AddTrackedSingleSpellExtraChargeCount(name, -count);
            any = true;
        }
    if (any) RecalculateSpellMaxChargesFromTrackedBonuses();
}

void SpellManager::ResetCardDerivedSpellStats() {
    totalSpellDamageGlobal = 0;
    abilityHasteFromCards = 0;
    armorPenFromSpellCardsPercent = 0;
    singleSpellDamageMap.clear();
    singleSpellExtraChargeMap.clear();
    RecalculateSpellMaxChargesFromTrackedBonuses();
}

void SpellManager::ApplyPetSpellStats(float damage, float haste, float flat) {
    if (!engine::Mathf::Approximately(damage, 0)) spellDamageFromPets += damage;
    if (!engine::Mathf::Approximately(haste, 0)) abilityHasteFromPets += haste;
    if (!engine::Mathf::Approximately(flat, 0)) cooldownReductionFlatFromPets += flat;
}

void SpellManager::RemovePetSpellStats(float damage, float haste, float flat) {
    auto take = [](float& field, float v) {
        if (engine::Mathf::Approximately(v, 0)) return;
        field -= v;
        if (field > -0.0001f && field < 0) field = 0;
    };
    take(spellDamageFromPets, damage);
    take(abilityHasteFromPets, haste);
    take(cooldownReductionFlatFromPets, flat);
}

void SpellManager::ApplySkillTreeSpellBonuses(int fireTrapCharges, int boomerangBounces, int chainLightningChains) {
    const bool trapChanged = fireTrapCharges != fireTrapChargesFromSkillTree;
    fireTrapChargesFromSkillTree = fireTrapCharges;
    boomerangBouncesFromSkillTree = boomerangBounces;
    chainLightningChainsFromSkillTree = chainLightningChains;
    if (trapChanged) UpdateFireTrapChargesFromSkillTree();
}

// --- charges ----------------------------------------------------------------------------------

int SpellManager::GetTrackedSingleSpellExtraChargeCount(std::string_view name) const {
    auto it = singleSpellExtraChargeMap.find(name);
    return it == singleSpellExtraChargeMap.end() ? 0 : std::max(0, it->second);
}

void SpellManager::AddTrackedSingleSpellExtraChargeCount(std::string_view name, int delta) {
    if (delta == 0 || name.empty()) return;
    auto it = singleSpellExtraChargeMap.find(name);
    const int total = (it == singleSpellExtraChargeMap.end() ? 0 : it->second) + delta;
    if (total < 1) {
        if (it != singleSpellExtraChargeMap.end()) singleSpellExtraChargeMap.erase(it);
    } else if (it != singleSpellExtraChargeMap.end()) {
        it->second = total;
    } else {
        singleSpellExtraChargeMap.emplace(std::string(name), total);
    }
}

int SpellManager::GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const {
    if (!instance || !instance->spell) return 1;
    const std::string& n = instance->spell->spellName;
    if (n == "Fire Trap")
        return SpellExtensions::GetFireTrapExtraCharges(instance->level) + fireTrapChargesFromSkillTree + 2;
    if (n == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(instance->level) + 1;
    if (n == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(instance->level) + 1;
    return 1;
}

namespace {
// Every distinct copy once: the inventory, the active slots, then every stored loadout.
template <class Fn>
void ForEachDistinctInstance(SpellManager& m, Fn&& fn) {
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

void SpellManager::RecalculateSpellMaxChargesFromTrackedBonuses() {
    if (playerSpellInventory.empty()) return;
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell) return;
        s.maxCharges = std::max(1, GetBaseMaxChargesForSpellInstance(&s) + GetTrackedSingleSpellExtraChargeCount(s.spell->spellName));
        s.currentCharges = std::clamp(s.currentCharges, 0, s.maxCharges);
    });
}

void SpellManager::UpdateFireTrapChargesFromSkillTree() {
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell || s.spell->spellName != "Fire Trap") return;
        const int max = std::max(1, SpellExtensions::GetFireTrapExtraCharges(s.level) + fireTrapChargesFromSkillTree +
                                        GetTrackedSingleSpellExtraChargeCount("Fire Trap") + 2);
        if (max != s.maxCharges) {
            if (max > s.maxCharges) s.currentCharges += max - s.maxCharges;
            s.maxCharges = max;
        }
        s.currentCharges = std::min(s.currentCharges, s.maxCharges);
    });
}

// --- legendary sources -------------------------------------------------------------------------

void SpellManager::AddTornadoLiftSource(float seconds) {
    if (seconds <= 0) return;
    tornadoLiftDurationSources.push_back(std::clamp(seconds, MinTornadoLiftDurationSeconds, MaxTornadoLiftDurationSeconds));
    tornadoLiftDurationSeconds = std::clamp(Largest(tornadoLiftDurationSources), 0.0f, MaxTornadoLiftDurationSeconds);
}

void SpellManager::RemoveTornadoLiftSource(float seconds) {
    if (tornadoLiftDurationSources.empty()) {
        tornadoLiftDurationSeconds = 0;
        return;
    }
    const float v = std::clamp(seconds, MinTornadoLiftDurationSeconds, MaxTornadoLiftDurationSeconds);
    auto it = FindSource(tornadoLiftDurationSources, v, std::numeric_limits<float>::infinity());
    if (it != tornadoLiftDurationSources.end()) tornadoLiftDurationSources.erase(it);
    tornadoLiftDurationSeconds = std::clamp(Largest(tornadoLiftDurationSources), 0.0f, MaxTornadoLiftDurationSeconds);
}

void SpellManager::AddEnemyAttackSpeedSlowAffixPercent(float percent) {
    if (percent <= 0) return;
    enemyAttackSpeedSlowAffixSources.push_back(std::min(percent, MaxEnemyAttackSpeedSlowPercent));
    enemyAttackSpeedSlowAffixPercent = std::clamp(Largest(enemyAttackSpeedSlowAffixSources), 0.0f, MaxEnemyAttackSpeedSlowPercent);
}

void SpellManager::RemoveEnemyAttackSpeedSlowAffixPercent(float percent) {
    if (enemyAttackSpeedSlowAffixSources.empty() || percent <= 0) return;
    auto it = FindSource(enemyAttackSpeedSlowAffixSources, std::min(percent, MaxEnemyAttackSpeedSlowPercent), 0.01f);
    if (it == enemyAttackSpeedSlowAffixSources.end()) return;
    enemyAttackSpeedSlowAffixSources.erase(it);
    enemyAttackSpeedSlowAffixPercent = std::clamp(Largest(enemyAttackSpeedSlowAffixSources), 0.0f, MaxEnemyAttackSpeedSlowPercent);
}

float SpellManager::GetEnemyAttackSpeedMultiplier() const {
    return std::clamp(1.0f - enemyAttackSpeedSlowAffixPercent / 100.0f, MinEnemyAttackSpeedMultiplier, 1.0f);
}

namespace {
void PushBulwark(SpellManager& m) {
    float sum = 0;
    for (float v : m.thornedBulwarkBonusSources) sum += v;
    m.thornedBulwarkEquipped = sum > 0;
    m.thornedBulwarkBonusPercent = std::max(sum, 0.0f);
    if (SpellField* f = SpellField::Current(); f && f->HasCastle()) f->SetThornedBulwarkBonus(m.thornedBulwarkBonusPercent);
}
}  // namespace

void SpellManager::AddThornedBulwarkBonusSource(float percent) {
    percent = std::max(percent, 0.0f);
    if (percent == 0) return;
    thornedBulwarkBonusSources.push_back(percent);
    PushBulwark(*this);
}

void SpellManager::RemoveThornedBulwarkBonusSource(float percent) {
    if (thornedBulwarkBonusSources.empty() || percent <= 0) return;
    auto it = FindSource(thornedBulwarkBonusSources, percent, ThornedBulwarkSourceRemovalTolerance);
    if (it == thornedBulwarkBonusSources.end()) return;
    thornedBulwarkBonusSources.erase(it);
    PushBulwark(*this);
}

void SpellManager::AddThornGrowthSource(int stacks) {
    thornGrowthSources.push_back(stacks);
    SetThornGrowthBonus(*std::max_element(thornGrowthSources.begin(), thornGrowthSources.end()));
}

void SpellManager::RemoveThornGrowthSource(int stacks) {
    auto it = std::find(thornGrowthSources.begin(), thornGrowthSources.end(), stacks);
    if (it != thornGrowthSources.end()) thornGrowthSources.erase(it);
    SetThornGrowthBonus(thornGrowthSources.empty()
                            ? 0
                            : *std::max_element(thornGrowthSources.begin(), thornGrowthSources.end()));
}

void SpellManager::AddBoomerangBurnSource() {
    ++boomerangBurnSources;
    boomerangCanApplyBurn = true;
}

void SpellManager::RemoveBoomerangBurnSource() {
    boomerangBurnSources = std::max(0, boomerangBurnSources - 1);
    boomerangCanApplyBurn = boomerangBurnSources > 0;
}

void SpellManager::SetThornGrowthBonus(int stacks) {
    thornGrowthBonusStacks = std::max(stacks, 0);
    if (SpellField* f = SpellField::Current(); f && f->HasCastle()) f->SetThornGrowthBonus(thornGrowthBonusStacks);
}

// --- counts and eternal stats --------------------------------------------------------------------

int SpellManager::GetTotalMeteorCount() const { return 3 + RoundHalfToEven(meteorOverloadBonus); }
int SpellManager::GetTotalBoomerangExtraBounces() const {
    return boomerangExtraBounces + boomerangBouncesFromSkillTree + GetBoomerangExtraBouncesFromEternalStats();
}
int SpellManager::GetBoomerangExtraBouncesFromEternalStats() const {
    return std::clamp(RoundHalfToEven(EternalStat(BoomerangExtraBouncesStatId)), 0, 15);
}
float SpellManager::GetBoomerangMomentumBonus() const { return std::clamp(EternalStat(BoomerangMomentumStatId), 0.0f, 1.0f); }
float SpellManager::GetBlackHoleRadiusBonusFromEternalStats() const {
    return std::clamp(EternalStat(BlackHoleRadiusStatId), 0.0f, 0.25f);
}
float SpellManager::GetBlackHolePulseDamageBonusFromEternalStats() const {
    return std::clamp(EternalStat(BlackHolePulseDamageStatId), 0.0f, 2.0f);
}
int SpellManager::GetChainLightningExtraChainsFromEternalStats() const {
    return std::clamp(RoundHalfToEven(EternalStat(ChainLightningExtraChainsStatId)), 0, 25);
}
float SpellManager::GetPiercingArrowArmorPenFromEternalStats() const {
    return std::clamp(EternalStat(PiercingArrowArmorPenStatId), 0.0f, 2.0f);
}
float SpellManager::GetSpellCooldownReductionFromEternalStats() const {
    return std::clamp(EternalStat(SpellCooldownReductionStatId), 0.0f, MaxSpellCooldownReductionFromEternalStats);
}
int SpellManager::GetTotalChainLightningExtraChains() const {
    return chainLightningChainsFromSkillTree + GetChainLightningExtraChainsFromEternalStats();
}
float SpellManager::GetEffectiveTornadoSlowPercent() const { return std::clamp(tornadoSlowPercent, 0.0f, MaxTornadoSlowPercent); }
float SpellManager::GetTornadoSlowSpeedMultiplier() const {
    return std::clamp(1 - GetEffectiveTornadoSlowPercent() / 100, 0.0f, 1.0f);
}
bool SpellManager::HasTornadoLiftAffix() const {
    return !tornadoLiftDurationSources.empty() && tornadoLiftDurationSeconds > 0;
}
float SpellManager::GetTornadoLiftDuration() const {
    if (!HasTornadoLiftAffix()) return 0;
    return std::clamp(tornadoLiftDurationSeconds, MinTornadoLiftDurationSeconds, MaxTornadoLiftDurationSeconds);
}
float SpellManager::GetPiercingArrowArmorPen(int level) const {
    return SpellExtensions::ApplyPiercingArrowEternalArmorPenBonus(SpellExtensions::GetPiercingArrowArmorPen(level),
                                                                   GetPiercingArrowArmorPenFromEternalStats());
}

void SpellManager::TryReduceRandomSpellCooldown(float procChance) {
    if (procChance < engine::Random::Range(0.0f, 100.0f)) return;
    SpellInstance* cooling[64];
    int n = 0;
    for (const SpellInstanceRef& s : playerSpellInventory)
        if (s && s->spell && s->spell->isDamageSpell && s->currentCooldown > 0.01f && n < 64) cooling[n++] = s.get();
    if (n == 0) return;
    SpellInstance* chosen = cooling[engine::Random::Range(0, n)];
    chosen->currentCooldown = std::max(0.0f, chosen->currentCooldown * 0.8f);
}
