// The ledger's rows summed into the spells' totals, the prefixes clamped to what their
// spells take.
#include "spells/SpellBonusTotals.h"

#include <algorithm>

#include "spells/SpellManager.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;
using S = Stat;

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

void SpellBonusTotals::Sync(const StatLedger& l, const std::function<void(Moved)>& afterwards) {
    const uint64_t version = l.Version();
    if (version == version_ || syncing_) return;
    syncing_ = true;
    version_ = version;
    haste_ = l.Sum(S::AbilityHaste, K::SoulCards) + (l.Sum(S::AbilityHaste, K::Pets) + l.Sum(S::AbilityHaste, K::PetPassives)) + l.Sum(S::AbilityHaste, K::SkillTree);
    damageGlobal_ = l.Sum(S::SpellDamage, K::SoulCards) + (l.Sum(S::SpellDamage, K::Pets) + l.Sum(S::SpellDamage, K::PetPassives));
    cooldownFlat_ = (l.Sum(S::SpellCooldownFlat, K::Pets) + l.Sum(S::SpellCooldownFlat, K::PetPassives));
    armorPen_ = l.Sum(S::SpellArmorPen, K::SoulCards);
    boomerangBounces_ = static_cast<int>(l.Sum(S::BoomerangBounces, K::SkillTree));
    chainLightningChains_ = static_cast<int>(l.Sum(S::ChainLightningChains, K::SkillTree));
    prefixes_ = DerivePrefixes(l);
    // Charges move only when their rows did.
    float charges = 0;
    l.ForEachRow(S::SpellExtraCharges, [&](SourceId, uint16_t sub, float v) { charges += v * static_cast<float>(sub); });
    const int traps = static_cast<int>(l.Sum(S::FireTrapCharges, K::SkillTree));
    const Moved moved{charges != extraChargesSignature_, traps != fireTrapCharges_};
    extraChargesSignature_ = charges;
    fireTrapCharges_ = traps;
    if (afterwards) afterwards(moved);
    syncing_ = false;
}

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
            case SpellPrefix::PiercingArrowEcho: arrows += static_cast<int>(v); break;
            case SpellPrefix::BoomerangBounces: bounces += static_cast<int>(v); break;
            case SpellPrefix::BoomerangBurnChance: ++burners; break;
            case SpellPrefix::BlackHoleDamageSoak: soak += v; break;
            case SpellPrefix::BlackHoleBiggerCenter: center += v; break;
            case SpellPrefix::LightningFork: ++forks; break;
            case SpellPrefix::FireTrapSnare: snare += v; break;
            case SpellPrefix::FireTrapExpansion: trapSize += v; break;
            case SpellPrefix::ThornedBulwark: bulwark += std::max(v, 0.0f); break;
            case SpellPrefix::ThornGrowth:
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
