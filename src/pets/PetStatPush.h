#pragma once
// The equipped pets' open stat slots, summed per pet, as each pet's rows in the stat ledger
// for the archer, the castle and the spells (state/ArcherStats.h, CastleStats.h,
// SpellStats.h; the pet's instance is its PetDefinition::ledger). What each pet stated is
// kept, so a change restates the pet's rows and a removal takes exactly them back; the
// passive-cooldown factor of a pet is read from it. Owned by the pet manager; included
// only by the pets' own sources (and their tests).
//
//   push.State(copy);                           // the copy's pet restated
//   float f = push.CooldownMultiplier(pet);     // 0.6 .. 1
//   push.TakeBack(pet);
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "pets/PetRecords.h"

class PetStatPush {
public:
    static constexpr double Epsilon = 0.0001;
    static constexpr float MaxPassiveCooldownReduction = 0.4f;
    static constexpr float MaxPassiveCooldownPerStat = 0.4f;

    // One pet's open slots summed, in the units the rows take.
    struct Totals {
        double Attack = 0, AttackSpeed = 0, CritChance = 0, CritDamage = 0, FinalDamage = 0, Accuracy = 0,
               AttackDamagePercent = 0;
        double FlatHp = 0, MaxHpPercent = 0, LifeRegenFlat = 0, LifeRegenPercent = 0, LifeOnHit = 0, ThornsDamage = 0,
               SoulPowerChance = 0;
        double SpellDamageGlobal = 0, AbilityHaste = 0, CooldownReductionFlat = 0;
        double PassiveCooldown = 0;
        bool HasBowStats() const;
        bool HasArmorStats() const;
        bool HasSpellStats() const;
        bool HasPassiveStats() const;
        bool IsEffectivelyZero() const;
    };

    // The copy's open slots (a stat the pets do not push is noted once, see Warned).
    Totals Sum(const PetInstance* instance);
    // The copy's pet restated: its old rows back, the new ones in (none when all is zero).
    void State(const PetInstanceRef& instance);
    void TakeBack(const PetRef& pet);
    // Every pet's rows back (the receivers outlive the manager).
    void TakeBackAll();

    // 1 for a pet that stated no passive cooldown.
    float CooldownMultiplier(const PetRef& pet) const;
    float AdjustedCooldownSeconds(const PetRef& pet, float baseSeconds, float minimumSeconds) const;
    size_t StatedCount() const { return stated_.size(); }
    bool HasStated(const PetRef& pet) const { return pet && stated_.count(pet->ledger.Value()); }
    bool Warned(StatType stat) const { return unsupported_.count(stat) > 0; }
    // What the pet stated, as a test needs it (no rows are written).
    void FakeStatedForTests(const PetRef& pet, const Totals& totals) { stated_[pet->ledger.Value()] = totals; }

    static double NormalizeForGameplay(StatType statType, double value);
    static bool IsNearlyZero(double value) { return value >= -Epsilon && value <= Epsilon; }
    // The reduction capped at 40 %, as a factor of at least 0.05.
    static float CooldownMultiplierFromReduction(double reduction);

private:
    static void ToSystems(uint64_t source, const Totals& totals, bool remove);

    // By the pet's ledger instance.
    std::map<uint64_t, Totals> stated_;
    std::set<StatType> unsupported_;
};
