#include "flask/LegendaryAffixApplier.h"

#include <algorithm>
#include <cmath>

#include "cards/CardHooks.h"
#include "engine/core/Startup.h"
#include "spells/SpellManager.h"
#include "state/ArcherStats.h"
#include "state/RunRequests.h"

namespace {

using P = LegendaryPrefix;

void Add(float& field, float amount, bool apply) {
    field = apply ? field + amount : std::max(0.0f, field - amount);
}
void Add(int& field, int amount, bool apply) { field = apply ? field + amount : std::max(0, field - amount); }

// The cards switch their prefixes through the same pair.
engine::StartupHook fill(engine::StartupPhase::SubsystemRegistration, "LegendaryAffixApplier", [] {
    CardHooks::applyAffix = &LegendaryAffixApplier::ApplyAffix;
    CardHooks::removeAffix = &LegendaryAffixApplier::RemoveAffix;
});

}  // namespace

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
    Push(wearer, prefix, value, true, false);
}
void LegendaryAffixApplier::RemoveAffix(uint64_t wearer, LegendaryPrefix prefix, float value) {
    Push(wearer, prefix, value, false, false);
}
void LegendaryAffixApplier::ApplyFieldShare(uint64_t wearer, LegendaryPrefix prefix, float value) {
    Push(wearer, prefix, value, true, true);
}

void LegendaryAffixApplier::Push(uint64_t wearer, LegendaryPrefix prefix, float value, bool apply, bool fieldOnly) {
    switch (TargetOf(prefix)) {
        case Target::Archer:
            // The ledger outlives every field: a new field's archer reads the row as it is.
            if (fieldOnly) return;
            if (apply) ArcherStats::ApplyLegendaryPrefixValue(wearer, static_cast<int>(prefix), value);
            else ArcherStats::RemoveLegendaryPrefixValue(wearer, static_cast<int>(prefix));
            return;
        case Target::Spawner:
            if (RunRequests* run = RunRequests::Current()) run->AddEliteSpawnChanceBonus((apply ? 1 : -1) * value / 100.0f);
            return;
        case Target::SpellManager: break;
        case Target::None: return;
    }
    SpellManager* m = SpellManager::Instance;
    if (fieldOnly || !m) return;
    const int whole = static_cast<int>(std::trunc(value));
    switch (prefix) {
        case P::MeteorOverload: Add(m->meteorOverloadBonus, value, apply); break;
        case P::BiggerCrater: Add(m->biggerCraterBonus, value / 100.0f, apply); break;
        case P::PiercingArrowEcho: Add(m->piercingArrowExtraArrows, whole, apply); break;
        case P::BoomerangBounces: Add(m->boomerangExtraBounces, whole, apply); break;
        // Counted per wearer, so taking one off keeps another's effect.
        case P::BoomerangBurnChance:
            if (apply) m->AddBoomerangBurnSource();
            else m->RemoveBoomerangBurnSource();
            break;
        case P::BlackHoleDamageSoak: Add(m->blackHoleDamageSoakBonus, value / 100.0f, apply); break;
        case P::BlackHoleBiggerCenter: Add(m->blackHoleBiggerCenterBonus, value / 100.0f, apply); break;
        case P::LightningFork:
            if (apply) {
                ++m->lightningForkSources;
            } else if (--m->lightningForkSources < 1) {
                m->lightningForkSources = 0;
            }
            m->lightningForkOnHit = m->lightningForkSources > 0;
            break;
        case P::FireTrapSnare: Add(m->fireTrapSnareDuration, value, apply); break;
        case P::FireTrapExpansion: Add(m->fireTrapSizeBonus, value / 100.0f, apply); break;
        case P::ThornedBulwark:
            if (apply) m->AddThornedBulwarkBonusSource(value);
            else m->RemoveThornedBulwarkBonusSource(value);
            break;
        // Not additive: the largest worn value counts, 0 once nobody wears it.
        case P::ThornGrowth: {
            const int stacks = static_cast<int>(std::nearbyint(value));  // halves to even
            if (apply) m->AddThornGrowthSource(stacks);
            else m->RemoveThornGrowthSource(stacks);
            break;
        }
        case P::TornadoSlow: Add(m->tornadoSlowPercent, value, apply); break;
        case P::GlacialAura:
            if (apply) m->AddEnemyAttackSpeedSlowAffixPercent(value);
            else m->RemoveEnemyAttackSpeedSlowAffixPercent(value);
            break;
        case P::TornadoLift:
            if (apply) m->AddTornadoLiftSource(value);
            else m->RemoveTornadoLiftSource(value);
            break;
        default: break;
    }
}
