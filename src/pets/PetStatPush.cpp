/*
 * Turns a pet copy's open slots into totals and hands them to the archer, castle and spell ledgers
 * under the pet's ledger value. State takes the old rows back, sums the slots, applies the result
 * and remembers it in stated_. TakeBack and TakeBackAll work from those remembered totals, so
 * later changes to the slots don't affect what is removed. The passive cooldown goes to no ledger:
 * CooldownMultiplier reads it from stated_.
 */
#include "pets/PetStatPush.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"

namespace {
bool Near0(double v) { return PetStatPush::IsNearlyZero(v); }
float F(double v) { return static_cast<float>(v); }
}  // namespace

// The group tests decide which receiver is called, both when applying and when removing, so a stat
// added to Totals must also be added to its group's test.
bool PetStatPush::Totals::HasBowStats() const {
    return !Near0(Attack) || !Near0(AttackSpeed) || !Near0(CritChance) || !Near0(CritDamage) || !Near0(FinalDamage) ||
           !Near0(Accuracy) || !Near0(AttackDamagePercent);
}
bool PetStatPush::Totals::HasArmorStats() const {
    return !Near0(FlatHp) || !Near0(MaxHpPercent) || !Near0(LifeRegenFlat) || !Near0(LifeRegenPercent) ||
           !Near0(LifeOnHit) || !Near0(ThornsDamage) || !Near0(SoulPowerChance);
}
bool PetStatPush::Totals::HasSpellStats() const {
    return !Near0(SpellDamageGlobal) || !Near0(AbilityHaste) || !Near0(CooldownReductionFlat);
}
bool PetStatPush::Totals::HasPassiveStats() const { return !Near0(PassiveCooldown); }
bool PetStatPush::Totals::IsEffectivelyZero() const {
    return !HasBowStats() && !HasArmorStats() && !HasSpellStats() && !HasPassiveStats();
}

// Turns slot units into ledger units: 12 for MaxHPPercent becomes 0.12, and 50 for
// LifeRegenPercent becomes 0.005.
double PetStatPush::NormalizeForGameplay(StatType statType, double value) {
    switch (statType) {
        case StatType::MaxHPPercent:
        case StatType::SoulPowerChance: return value / 100.0;
        case StatType::LifeRegenPercent: return value / 10000.0;
        default: return value;
    }
}

PetStatPush::Totals PetStatPush::Sum(const PetInstance* instance) {
    Totals s;
    if (!instance || !instance->statSlots) return s;
    for (const PetStatSlot& slot : *instance->statSlots) {
        // Locked, empty or typeless slots add nothing.
        if (!slot.isUnlocked || !slot.hasValue || slot.statType == StatType::None) continue;
        const double v = NormalizeForGameplay(slot.statType, static_cast<double>(slot.value));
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
                // Capped per slot here and again for the sum in CooldownMultiplierFromReduction.
                // Two slots of 30 sum to 0.6 and are cut to 0.4 there; a negative value counts as
                // 0.
                s.PassiveCooldown += std::clamp(fraction, 0.0f, MaxPassiveCooldownPerStat);
                break;
            }
            case StatType::PetDamage: break;  // the passive damage reads the bond level itself
            // The set keeps a stat once however often it turns up; its value is left out of the
            // totals.
            default: unsupported_.insert(slot.statType); break;
        }
    }
    return s;
}

void PetStatPush::ToSystems(uint64_t source, const Totals& s, bool remove) {
    if (s.IsEffectivelyZero()) return;
    // Rounding happens after summing, so fractions from several slots add up first: 1.4 and 1.4
    // make 2.8 and are pushed as 3.
    auto roundInt = [](double v) { return engine::Mathf::RoundToInt(static_cast<float>(v)); };
    if (s.HasBowStats()) {
        const int attack = roundInt(s.Attack), speed = roundInt(s.AttackSpeed), accuracy = roundInt(s.Accuracy);
        if (remove)
            ArcherStats::RemovePetBowStats(source);
        else
            ArcherStats::ApplyPetBowStats(source, attack, F(s.CritChance), F(s.CritDamage), F(s.FinalDamage), speed,
                                          accuracy, F(s.AttackDamagePercent));
    }
    if (s.HasArmorStats()) {
        const engine::BigDouble flat(s.FlatHp), regen(s.LifeRegenFlat), onHit(s.LifeOnHit);
        if (remove)
            CastleStats::RemovePetArmorStats(source);
        else
            CastleStats::ApplyPetArmorStats(source, flat, F(s.MaxHpPercent), regen, F(s.LifeRegenPercent), onHit,
                                            F(s.ThornsDamage), F(s.SoulPowerChance));
    }
    if (s.HasSpellStats()) {
        if (remove)
            SpellStats::RemovePetSpellStats(source);
        else
            SpellStats::ApplyPetSpellStats(source, F(s.SpellDamageGlobal), F(s.AbilityHaste), F(s.CooldownReductionFlat));
    }
}

void PetStatPush::State(const PetInstanceRef& instance) {
    // A null copy leaves existing rows in place; removing a pet's rows takes a call to TakeBack.
    if (!instance || !instance->pet) return;
    // Must come before the zero check below, or a pet whose totals dropped to zero would keep its
    // old rows.
    TakeBack(instance->pet);
    const Totals totals = Sum(instance.get());
    if (totals.IsEffectivelyZero()) return;
    const uint64_t source = instance->pet->ledger.Value();
    ToSystems(source, totals, false);
    // Keyed by the pet, not the copy, so stating another copy with the same ledger value replaces
    // the first. Totals with just a passive cooldown are stored too, as CooldownMultiplier needs
    // them.
    stated_[source] = totals;
}

void PetStatPush::TakeBack(const PetRef& pet) {
    if (!pet) return;
    auto it = stated_.find(pet->ledger.Value());
    if (it == stated_.end()) return;
    // Copied because erasing the entry invalidates the reference to its totals.
    const Totals totals = it->second;
    stated_.erase(it);
    ToSystems(pet->ledger.Value(), totals, true);
}

void PetStatPush::TakeBackAll() {
    // ToSystems is static and leaves stated_ alone, so the loop's iterators stay valid; the map is
    // emptied afterwards.
    for (const auto& [source, totals] : stated_) ToSystems(source, totals, true);
    stated_.clear();
}

float PetStatPush::CooldownMultiplierFromReduction(double reduction) {
    // A reduction of 0.25 gives a factor of 0.75, and 0.6 is capped to 0.4 and gives 0.6. With
    // this cap the 0.05 floor below is not reached.
    const float r = std::clamp(static_cast<float>(reduction), 0.0f, MaxPassiveCooldownReduction);
    return std::clamp(1.0f - r, 0.05f, 1.0f);
}

float PetStatPush::CooldownMultiplier(const PetRef& pet) const {
    if (!pet) return 1;
    auto it = stated_.find(pet->ledger.Value());
    if (it == stated_.end()) return 1;
    return CooldownMultiplierFromReduction(it->second.PassiveCooldown);
}

float PetStatPush::AdjustedCooldownSeconds(const PetRef& pet, float baseSeconds, float minimumSeconds) const {
    // A base of 10 s with factor 0.75 gives 7.5 s, or 8 s if the minimum is 8. A negative base
    // counts as 0, and the minimum wins last.
    return std::max(minimumSeconds, std::max(0.0f, baseSeconds) * CooldownMultiplier(pet));
}
