// The equipped pets' open stat slots, summed per pet: the archer's share is each pet's
// rows in the stat ledger for the archer, the castle and the spells; what was stated is
// kept per pet, and a change restates the pet's rows. Also what the field's passives ask of
// the manager: the cooldown factor and the passive damage that grows with the build.
#include <algorithm>

#include "engine/math/Mathf.h"
#include "pets/PetManagerBody.h"
#include "spells/SpellManager.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"

namespace {
bool Near0(double v) { return PetManagerBody::IsNearlyZero(v); }
}  // namespace

bool PetManagerBody::PetAggregatedStats::HasBowStats() const {
    return !Near0(Attack) || !Near0(AttackSpeed) || !Near0(CritChance) || !Near0(CritDamage) || !Near0(FinalDamage) ||
           !Near0(Accuracy) || !Near0(AttackDamagePercent);
}
bool PetManagerBody::PetAggregatedStats::HasArmorStats() const {
    return !Near0(FlatHp) || !Near0(MaxHpPercent) || !Near0(LifeRegenFlat) || !Near0(LifeRegenPercent) ||
           !Near0(LifeOnHit) || !Near0(ThornsDamage) || !Near0(SoulPowerChance);
}
bool PetManagerBody::PetAggregatedStats::HasSpellStats() const {
    return !Near0(SpellDamageGlobal) || !Near0(AbilityHaste) || !Near0(CooldownReductionFlat);
}
bool PetManagerBody::PetAggregatedStats::HasPassiveStats() const { return !Near0(PassiveCooldown); }
bool PetManagerBody::PetAggregatedStats::IsEffectivelyZero() const {
    return !HasBowStats() && !HasArmorStats() && !HasSpellStats() && !HasPassiveStats();
}

double PetManagerBody::NormalizePetStatValueForGameplay(StatType statType, double value) {
    switch (statType) {
        case StatType::MaxHPPercent:
        case StatType::SoulPowerChance: return value / 100.0;
        case StatType::LifeRegenPercent: return value / 10000.0;
        default: return value;
    }
}

PetManagerBody::PetAggregatedStats PetManagerBody::CalculateAggregatedStats(const PetInstance* instance) {
    PetAggregatedStats s;
    if (!instance || !instance->statSlots) return s;
    for (const PetStatSlot& slot : *instance->statSlots) {
        if (!slot.isUnlocked || !slot.hasValue || slot.statType == StatType::None) continue;
        const double v = NormalizePetStatValueForGameplay(slot.statType, static_cast<double>(slot.value));
        switch (slot.statType) {
            case StatType::Attack: s.Attack += v; break;
            case StatType::AttackSpeed: s.AttackSpeed += v; break;
            case StatType::CritChance: s.CritChance += v; break;
            case StatType::CritDamage: s.CritDamage += v; break;
            case StatType::FinalDamage: s.FinalDamage += v; break;
            case StatType::Accuracy: s.Accuracy += v; break;
            case StatType::AttackDamagePercent: s.AttackDamagePercent += v; break;
            case StatType::FlatHP: s.FlatHp += v; break;
            case StatType::MaxHPPercent: s.MaxHpPercent += v; break;
            case StatType::LifeRegenFlat: s.LifeRegenFlat += v; break;
            case StatType::LifeRegenPercent: s.LifeRegenPercent += v; break;
            case StatType::LifeOnHit: s.LifeOnHit += v; break;
            case StatType::ThornsDamage: s.ThornsDamage += v; break;
            case StatType::SoulPowerChance: s.SoulPowerChance += v; break;
            case StatType::SpellDamageGlobal: s.SpellDamageGlobal += v; break;
            case StatType::AbilityHaste: s.AbilityHaste += v; break;
            case StatType::CooldownReductionFlat: s.CooldownReductionFlat += v; break;
            case StatType::PassiveCooldown: {
                // Slot values are percents; the template forces that unit on this stat.
                const float fraction = slot.value * 0.01f;
                s.PassiveCooldown += std::clamp(fraction, 0.0f, MaxPassiveCooldownPerStat);
                break;
            }
            case StatType::PetDamage: break;  // the passive damage reads the bond level itself
            default: LogUnsupportedStat(slot.statType); break;
        }
    }
    return s;
}

void PetManagerBody::ApplyAggregatedStatsToSystems(uint64_t source, const PetAggregatedStats& s, bool remove) {
    if (s.IsEffectivelyZero()) return;
    auto roundInt = [](double v) { return engine::Mathf::RoundToInt(static_cast<float>(v)); };
    if (s.HasBowStats()) {
        const int attack = roundInt(s.Attack), speed = roundInt(s.AttackSpeed), accuracy = roundInt(s.Accuracy);
        const auto f = [](double v) { return static_cast<float>(v); };
        if (remove)
            ArcherStats::RemovePetBowStats(source);
        else
            ArcherStats::ApplyPetBowStats(source, attack, f(s.CritChance), f(s.CritDamage), f(s.FinalDamage), speed,
                                          accuracy, f(s.AttackDamagePercent));
    }
    if (s.HasArmorStats()) {
        const engine::BigDouble flat(s.FlatHp), regen(s.LifeRegenFlat), onHit(s.LifeOnHit);
        const auto f = [](double v) { return static_cast<float>(v); };
        if (remove)
            CastleStats::RemovePetArmorStats(source);
        else
            CastleStats::ApplyPetArmorStats(source, flat, f(s.MaxHpPercent), regen, f(s.LifeRegenPercent), onHit,
                                            f(s.ThornsDamage), f(s.SoulPowerChance));
    }
    if (s.HasSpellStats()) {
        const auto damage = static_cast<float>(s.SpellDamageGlobal), haste = static_cast<float>(s.AbilityHaste),
                   flat = static_cast<float>(s.CooldownReductionFlat);
        if (remove)
            SpellStats::RemovePetSpellStats(source);
        else
            SpellStats::ApplyPetSpellStats(source, damage, haste, flat);
    }
}

void PetManagerBody::ApplyCurrentStatsForPet(const PetInstanceRef& instance) {
    if (!instance || !instance->pet) return;
    RemoveAppliedStatsForPet(instance->pet);
    PetAggregatedStats stats = CalculateAggregatedStats(instance.get());
    if (stats.IsEffectivelyZero()) return;
    ApplyAggregatedStatsToSystems(instance->pet->ledger.Value(), stats, false);
    appliedPetStats[instance->pet->ledger.Value()] = stats;
}

void PetManagerBody::RemoveAppliedStatsForPet(const PetRef& pet) {
    if (!pet) return;
    auto it = appliedPetStats.find(pet->ledger.Value());
    if (it == appliedPetStats.end()) return;
    const PetAggregatedStats stats = it->second;
    appliedPetStats.erase(it);
    ApplyAggregatedStatsToSystems(pet->ledger.Value(), stats, true);
}

void PetManagerBody::RefreshEquippedPetStats(const PetInstanceRef& instance) {
    if (!instance || !instance->pet || !IsPetEquipped(instance->pet)) return;
    ApplyCurrentStatsForPet(instance);
    EnsurePetInstancePassivesInitialized(instance);
    if (const int slot = GetSlotIndex(instance->pet); slot >= 0) SyncSlotRuntimeState(slot, instance);
}

bool PetManagerBody::IsPetEquipped(const PetRef& pet) const {
    if (!pet) return false;
    return std::any_of(slots.begin(), slots.end(), [&](const PetEquipmentSlot& s) { return s.equippedPet == pet; });
}

float PetManagerBody::GetPassiveCooldownMultiplier(const PetRef& pet) const {
    if (!pet) return 1;
    auto it = appliedPetStats.find(pet->ledger.Value());
    if (it == appliedPetStats.end()) return 1;
    return CooldownMultiplierFromReduction(it->second.PassiveCooldown);
}

float PetManagerBody::GetAdjustedPassiveCooldownSeconds(const PetRef& pet, float baseSeconds, float minimumSeconds) const {
    return std::max(minimumSeconds, std::max(0.0f, baseSeconds) * GetPassiveCooldownMultiplier(pet));
}

void PetManagerBody::ResyncAllSlotRuntimeStates() {
    EnsureSlotRuntimeCapacity();
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const PetRef pet = slots[static_cast<size_t>(i)].equippedPet;
        if (!pet) continue;
        PetInstanceRef copy = GetEquippedInstance(i);
        if (!copy) continue;
        SyncSlotRuntimeState(i, copy);
    }
}

// --- cooldowns ---------------------------------------------------------------------------

float PetManagerBody::CooldownMultiplierFromReduction(double reduction) {
    const float r = std::clamp(static_cast<float>(reduction), 0.0f, MaxPassiveCooldownReduction);
    return std::clamp(1.0f - r, 0.05f, 1.0f);
}

float PetManagerBody::GetPassiveCooldownMultiplier(const PetPassiveContext& context) {
    if (context.instance) {
        EnsurePetInstanceStatsInitialized(context.instance);
        return CooldownMultiplierFromReduction(CalculateAggregatedStats(context.instance.get()).PassiveCooldown);
    }
    return GetPassiveCooldownMultiplier(context.pet);
}

// --- passive damage -----------------------------------------------------------------------

SpellManager* PetManagerBody::GetSpellManagerTarget() const {
    if (SpellManager* s = spellManager.get()) return s;
    return SpellManager::Instance;
}

float PetManagerBody::GetSpellDamageMultiplierForPetPassives() const {
    const SpellManager* spells = GetSpellManagerTarget();
    if (!spells) return 1.0f;
    return std::max(0.0f, 1.0f + spells->TotalSpellDamageGlobal() / 100.0f);
}

int PetManagerBody::GetPetDamagePercent(const PetInstance* instance) const { return instance ? std::max(0, instance->bondLevel) : 0; }

int PetManagerBody::GetPetDamagePercent(const PetRef& pet) const {
    if (!pet) return 0;
    return GetPetDamagePercent(GetOwnedPetInstance(pet).get());
}

int PetManagerBody::GetPetDamagePercent(const PetPassiveContext& context) const {
    return context.instance ? GetPetDamagePercent(context.instance.get()) : GetPetDamagePercent(context.pet);
}

float PetManagerBody::GetPetDamageMultiplier(const PetPassiveContext& context) const {
    return 1.0f + static_cast<float>(GetPetDamagePercent(context)) / 100.0f;
}

float PetManagerBody::GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const {
    const float s = GetSpellDamageMultiplierForPetPassives();
    const float b = static_cast<float>(GetPetDamagePercent(context));
    return std::max(0.0f, baseDamagePercent) * s * (1.0f + b / 100.0f);
}

engine::BigDouble PetManagerBody::CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                        const engine::BigDouble& archerFinalDamage) const {
    if (baseDamagePercent <= 0) return engine::BigDouble::Zero;
    const float p = GetEffectivePetPassiveDamagePercent(context, baseDamagePercent);
    if (p <= 0) return engine::BigDouble::Zero;
    const SpellManager* spells = GetSpellManagerTarget();
    const float pen = spells ? 1.0f + spells->GetGlobalArmorPenDecimal() : 1.0f;
    const float f = (p / 100.0f) * std::max(0.0f, pen);
    return archerFinalDamage * engine::BigDouble(f);
}
