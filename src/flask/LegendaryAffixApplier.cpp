/*
 * Routes a legendary prefix's value to the place where its effect is kept. ApplyAffix and
 * RemoveAffix both end in Push, which asks TargetOf for the destination: archer prefixes and the
 * elite spawn chance are written at once, while spell prefixes pass through a second switch that
 * converts the value to the effect's unit. A startup hook puts the same two functions into
 * CardHooks, so the cards reach them through pointers.
 */
#include "flask/LegendaryAffixApplier.h"

#include <algorithm>
#include <cmath>

#include "cards/CardHooks.h"
#include "engine/core/Startup.h"
#include "spells/SpellManager.h"
#include "state/ArcherStats.h"
#include "state/StatLedger.h"
#include "state/SpellStats.h"

namespace {

using P = LegendaryPrefix;

// SpellStats names these two prefixes by plain integers. The checks stop the build if the enum is
// renumbered without it, which would otherwise make one side read another prefix's rows.
static_assert(SpellStats::ThornedBulwarkPrefix == static_cast<int>(P::ThornedBulwark));
static_assert(SpellStats::ThornGrowthPrefix == static_cast<int>(P::ThornGrowth));

// The cards switch their prefixes through the same pair.
engine::StartupHook fill(engine::StartupPhase::SubsystemRegistration, "LegendaryAffixApplier", [] {
    CardHooks::applyAffix = &LegendaryAffixApplier::ApplyAffix;
    CardHooks::removeAffix = &LegendaryAffixApplier::RemoveAffix;
});

}  // namespace

// A prefix not listed falls to None, and Push then does nothing with it. A new spell prefix needs
// a case here and one in Push's second switch; with only the first, it reaches the default there
// and no row is written.
LegendaryAffixApplier::Target LegendaryAffixApplier::TargetOf(LegendaryPrefix prefix) {
    switch (prefix) {
        case P::Chainlightning:
        case P::BurningWounds:
        case P::ArrowHaste:
        case P::EmpoweredBurn:
        case P::ArmorPenetration: return Target::Archer;
        case P::EliteSpawnChance: return Target::Spawner;
        case P::MeteorOverload:
        case P::BiggerCrater:
        case P::PiercingArrowEcho:
        case P::BoomerangBounces:
        case P::BoomerangBurnChance:
        case P::BlackHoleDamageSoak:
        case P::BlackHoleBiggerCenter:
        case P::LightningFork:
        case P::FireTrapSnare:
        case P::FireTrapExpansion:
        case P::ThornedBulwark:
        case P::ThornGrowth:
        case P::TornadoSlow:
        case P::GlacialAura:
        case P::TornadoLift: return Target::SpellManager;
        default: return Target::None;
    }
}

void LegendaryAffixApplier::ApplyAffix(uint64_t wearer, LegendaryPrefix prefix, float value) {
    Push(wearer, prefix, value, true);
}
void LegendaryAffixApplier::RemoveAffix(uint64_t wearer, LegendaryPrefix prefix, float value) {
    Push(wearer, prefix, value, false);
}

void LegendaryAffixApplier::Push(uint64_t wearer, LegendaryPrefix prefix, float value, bool apply) {
    switch (TargetOf(prefix)) {
        case Target::Archer:
            // The ledger outlives every field: a new field reads the rows as they are.
            if (apply) ArcherStats::ApplyLegendaryPrefixValue(wearer, static_cast<int>(prefix), value);
            else ArcherStats::RemoveLegendaryPrefixValue(wearer, static_cast<int>(prefix));
            return;
        case Target::Spawner:
            // Percent to fraction: 15 is stored as 0.15. Taking the prefix off stores 0 under the
            // same wearer key, so other wearers' shares stay.
            StatLedger::Game().Set(Stat::EliteSpawnChance, {SourceKind::LegendaryAffixes, wearer},
                                   apply ? value / 100.0f : 0.0f);
            return;
        case Target::SpellManager: break;
        case Target::None: return;
    }
    // Cuts toward zero, so a rolled 2.9 counts as 2 and never as 3.
    const auto whole = [](float v) { return std::trunc(v); };
    float row = 0;  // the wearer's value in its effect's unit
    switch (prefix) {
        case P::MeteorOverload:
        case P::FireTrapSnare:
        case P::TornadoSlow: row = value; break;
        case P::BiggerCrater:
        case P::BlackHoleDamageSoak:
        case P::BlackHoleBiggerCenter:
        // These effects are kept as fractions: 25 becomes 0.25.
        case P::FireTrapExpansion: row = value / 100.0f; break;
        case P::PiercingArrowEcho:
        case P::BoomerangBounces: row = whole(value); break;
        // Flags: a wearer counts once, so taking one off keeps another's effect.
        case P::BoomerangBurnChance:
        // The value passed in is ignored; wearing the prefix is all that matters.
        case P::LightningFork: row = 1; break;
        // A negative value counts as 0.
        case P::ThornedBulwark: row = std::max(value, 0.0f); break;
        // Not additive: the largest worn value counts, 0 once nobody wears it.
        case P::ThornGrowth: row = std::nearbyint(value); break;  // halves to even
        // Capped at the spell manager's maximum; zero or less means no slow.
        case P::GlacialAura: row = value > 0 ? std::min(value, SpellManager::MaxEnemyAttackSpeedSlowPercent) : 0.0f; break;
        case P::TornadoLift:
            // The check for a positive value comes before the clamp, because clamping alone would
            // raise 0 to the minimum duration and switch the lift on.
            row = value > 0 ? std::clamp(value, SpellManager::MinTornadoLiftDurationSeconds,
                                         SpellManager::MaxTornadoLiftDurationSeconds)
                            : 0.0f;
            break;
        default: return;
    }
    // A removal walks the same switch, but writes 0 in place of the converted value.
    SpellStats::SetSpellPrefixValue(wearer, static_cast<int>(prefix), apply ? row : 0.0f);
    // The row is written first so that the sync can pick it up. With no manager alive the row
    // still stands.
    if (SpellManager* m = SpellManager::Instance) m->SyncStats();
}
