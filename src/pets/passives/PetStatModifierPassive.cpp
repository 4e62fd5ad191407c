/*
 * Turns an asset's list of stat modifiers into entries in the game's stat ledger, one ledger
 * source per activation. OnEquip assigns the activation a source number, and ApplyModifiers sums
 * the modifiers by stat, converts units and writes the totals under that number. OnUnequip clears
 * everything under the same number, so nothing has to be subtracted. The number must be in
 * activeContexts whenever ApplyModifiers runs, which fixes the order of steps in both methods.
 */
#include "pets/passives/PetStatModifierPassive.h"

#include <algorithm>
#include <cmath>

#include "app/data/DataFile.h"
#include "engine/core/Log.h"
#include "engine/data/BigDouble.h"
#include "pets/PetCatalog.h"
#include "pets/passives/PetPassiveClasses.h"
#include "state/StatLedger.h"

namespace {

using S = Stat;
using T = StatType;

// Every activation its own source, never reused within the process.
uint64_t nextSource = 1;

// The engine's approximate zero: below 1e-6 of the value's size, or the smallest tolerance.
bool ApproximatelyZero(float v) {
    // For floats the second bound decides: magnitudes below about 9.5e-7 count as zero, and larger
    // ones do not.
    return std::fabs(v) < std::max(1e-6f * std::fabs(v), 1.1920929e-7f * 8.0f);
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// Totals of one activation, in the units of the data. The three flags record which groups of stats
// had a non-zero modifier, and a group without one is not written to the ledger.
struct Sums {
    int attack = 0, attackSpeed = 0, accuracy = 0;
    float critChance = 0, critDamage = 0, finalDamage = 0, attackDamagePercent = 0;
    engine::BigDouble flatHP = 0, flatRegen = 0, lifeOnHit = 0;
    float percentHP = 0, percentRegen = 0, thorns = 0, soulPower = 0;
    float spellDamage = 0, haste = 0, cooldownFlat = 0;
    bool archer = false, castle = false, spells = false;
};

// Builds the asset from the record's "modifiers" list. An entry whose stat name cannot be parsed
// is warned about and skipped, while the rest of the list still loads.
PetPassiveClasses::Registrar registrar(PetStatModifierPassiveSO::Class, [](const MyGame::DataFile& rec) -> PetPassiveRef {
    auto p = std::make_shared<PetStatModifierPassiveSO>();
    for (const MyGame::DataFile& m : rec.Records("modifiers")) {
        PetStatModifierPassiveSO::StatModifier mod;
        const std::string type = m.Get("statType", std::string("None"));
        if (!PetCatalog::ParseStatType(type, mod.statType)) {
            m.Warn("statType", "not a stat: " + type);
            continue;
        }
        mod.value = m.Get("value", 0.0f, -1.0e9f, 1.0e9f);
        p->modifiers.push_back(mod);
    }
    return p;
});

}  // namespace

void PetStatModifierPassiveSO::OnEquip(const PetPassiveContext& context) {
    const PetPassiveRuntimeKey key = PetPassiveRuntimeKey::Of(context);
    // A repeated equip of a running activation changes nothing and keeps its source number.
    if (activeContexts.count(key)) return;
    // Stored before applying, because ApplyModifiers finds the number through SourceOf and returns
    // early without it.
    activeContexts[key] = nextSource++;
    ApplyModifiers(context, false);
}

void PetStatModifierPassiveSO::OnUnequip(const PetPassiveContext& context) {
    const PetPassiveRuntimeKey key = PetPassiveRuntimeKey::Of(context);
    if (!activeContexts.count(key)) return;
    // Applied before the erase for the same reason: once the key is gone, the ledger source to
    // clear can no longer be found.
    ApplyModifiers(context, true);
    activeContexts.erase(key);
}

// Gives 0 for an activation that is not running; nextSource starts at 1, so no real source has
// that number.
uint64_t PetStatModifierPassiveSO::SourceOf(const PetPassiveContext& context) const {
    auto it = activeContexts.find(PetPassiveRuntimeKey::Of(context));
    return it == activeContexts.end() ? 0 : it->second;
}

void PetStatModifierPassiveSO::ApplyModifiers(const PetPassiveContext& context, bool remove) {
    if (modifiers.empty()) return;
    const uint64_t instance = SourceOf(context);
    if (!instance) return;
    Sums s;
    for (const StatModifier& m : modifiers) {
        if (ApproximatelyZero(m.value)) continue;
        switch (m.statType) {
            // Whole-number stats are rounded one modifier at a time, before summing: two Attack
            // modifiers of 2.5 add 2 + 2 = 4, not 5.
            case T::Attack: s.attack += RoundHalfEven(m.value); s.archer = true; break;
            case T::AttackSpeed: s.attackSpeed += RoundHalfEven(m.value); s.archer = true; break;
            case T::CritChance: s.critChance += m.value; s.archer = true; break;
            case T::CritDamage: s.critDamage += m.value; s.archer = true; break;
            case T::FinalDamage: s.finalDamage += m.value; s.archer = true; break;
            case T::Accuracy: s.accuracy += RoundHalfEven(m.value); s.archer = true; break;
            case T::AttackDamagePercent: s.attackDamagePercent += m.value; s.archer = true; break;
            case T::FlatHP: s.flatHP += engine::BigDouble(m.value); s.castle = true; break;
            case T::MaxHPPercent: s.percentHP += m.value; s.castle = true; break;
            case T::LifeRegenFlat: s.flatRegen += engine::BigDouble(m.value); s.castle = true; break;
            case T::LifeRegenPercent: s.percentRegen += m.value; s.castle = true; break;
            case T::LifeOnHit: s.lifeOnHit += engine::BigDouble(m.value); s.castle = true; break;
            case T::ThornsDamage: s.thorns += m.value; s.castle = true; break;
            case T::SoulPowerChance: s.soulPower += m.value; s.castle = true; break;
            case T::SpellDamageGlobal: s.spellDamage += m.value; s.spells = true; break;
            case T::AbilityHaste: s.haste += m.value; s.spells = true; break;
            case T::CooldownReductionFlat: s.cooldownFlat += m.value; s.spells = true; break;
            case T::PetDamage: break;  // the passive damage reads the bond level itself
            // An unsupported stat is logged and adds nothing; the other modifiers still apply.
            default:
                engine::Log::Warning("[PetStatModifierPassiveSO] Stat type '" + std::string(StatTypeName(m.statType)) +
                                     "' is not supported.");
                break;
        }
    }
    StatLedger& l = StatLedger::Game();
    const SourceId id{SourceKind::PetPassives, instance};
    // Removal needs only the source id, not the sums: one call clears whatever the equip wrote in
    // any group.
    if (remove) {
        l.ClearSource(id);
        return;
    }
    // The units the pets' own bow, armour and spell pushes use (state/ArcherStats.h and kin).
    if (s.archer) {
        // One modifier in the group is enough for all seven archer stats to be set, those without
        // a modifier to 0.
        l.Set(S::AttackFlat, id, static_cast<float>(s.attack));
        // A negative total is written as 0 here, as it is for Accuracy and AttackPercent; the
        // other archer stats keep their sign.
        l.Set(S::FinalDamagePercent, id, std::max(0.0f, s.finalDamage));
        // Crit chance, crit damage and attack speed go from percent to fraction: 5 becomes 0.05.
        // FinalDamagePercent and AttackPercent stay in percent, so 5 stays 5.
        l.Set(S::CritChance, id, s.critChance / 100.0f);
        l.Set(S::CritDamage, id, s.critDamage / 100.0f);
        l.Set(S::AttackSpeed, id, static_cast<float>(s.attackSpeed) / 100.0f);
        l.Set(S::Accuracy, id, s.accuracy > 0 ? static_cast<float>(s.accuracy) : 0.0f);
        l.Set(S::AttackPercent, id, std::max(0.0f, s.attackDamagePercent));
    }
    if (s.castle) {
        // Castle totals go in as summed, with no division or floor, so negative ones are passed
        // on. The flat amounts and life on hit are summed as BigDouble and use SetBig.
        l.SetBig(S::HealthFlat, id, s.flatHP);
        l.Set(S::HealthPercent, id, s.percentHP);
        l.SetBig(S::RegenFlat, id, s.flatRegen);
        l.Set(S::RegenPercent, id, s.percentRegen);
        l.SetBig(S::LifeOnHit, id, s.lifeOnHit);
        l.Set(S::ThornsDamagePercent, id, s.thorns);
        l.Set(S::SoulPowerChance, id, s.soulPower);
    }
    // Spell totals are likewise passed on unscaled and with their sign.
    if (s.spells) {
        l.Set(S::SpellDamage, id, s.spellDamage);
        l.Set(S::AbilityHaste, id, s.haste);
        l.Set(S::SpellCooldownFlat, id, s.cooldownFlat);
    }
}
