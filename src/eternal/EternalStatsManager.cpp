#include "eternal/EternalStatsManager.h"

#include "engine/core/GameObject.h"
#include "state/RunView.h"
#include "state/StatLedger.h"

namespace {

// The ids the game reads, with the ledger's stat for each; others stay on the screen only.
struct IdStat {
    std::string_view id;
    Stat stat;
};
constexpr IdStat kReadStats[] = {
    {"accuracy", Stat::Accuracy},
    {"soul_bloom", Stat::SoulBloom},
    {"soul_particle_chance", Stat::SoulParticleChance},
    {"eternal_soul_power_income", Stat::SoulPowerIncome},
    {"burn_spread_chance", Stat::BurnSpreadChance},
    {"burn_spread_damage", Stat::BurnSpreadDamage},
    {"chain_lightning_chance", Stat::ChainLightningChance},
    {"chain_lightning_damage", Stat::ChainLightningDamage},
    {"chain_lightning_extra_chains", Stat::ChainLightningChains},
    {"boomerang_extra_bounces", Stat::BoomerangBounces},
    {"boomerang_momentum", Stat::BoomerangMomentum},
    {"black_hole_radius", Stat::BlackHoleRadius},
    {"black_hole_pulse_damage", Stat::BlackHolePulseDamage},
    {"piercing_arrow_armor_pen", Stat::PiercingArrowArmorPen},
    {"spell_cooldown_reduction", Stat::SpellCooldownReduction},
    {"attack_speed_buff_bonus", Stat::AttackSpeedBuffBonus},
    {"split_arrow_chance", Stat::SplitArrowChance},
    {"split_volley", Stat::SplitVolley},
};

const IdStat* FindRead(std::string_view id) {
    for (const IdStat& r : kReadStats)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

float EternalStatsManager::GetStatValue(std::string_view statId) const {
    if (RunView::IsEternalWaveActive()) return 0.0f;
    auto it = statValues_.find(statId);
    return it == statValues_.end() ? 0.0f : it->second;
}

void EternalStatsManager::SetStatValue(std::string_view statId, float value) {
    auto it = statValues_.find(statId);
    if (it == statValues_.end()) it = statValues_.emplace(std::string(statId), value).first;
    else it->second = value;
    StateRow(statId, value);
}

void EternalStatsManager::ClearStatValues() {
    statValues_.clear();
    if (Instance == this) StatLedger::Game().ClearKind(SourceKind::EternalStats);
}

void EternalStatsManager::StateRow(std::string_view statId, float value) const {
    if (Instance != this) return;  // a duplicate on its way out grants nothing
    if (const IdStat* r = FindRead(statId)) StatLedger::Game().Set(r->stat, SourceKind::EternalStats, value);
}

void EternalStatsManager::Awake() {
    if (!ClaimInstance()) return;
    StatLedger& ledger = StatLedger::Game();
    ledger.ClearKind(SourceKind::EternalStats);
    for (const auto& [id, value] : statValues_) StateRow(id, value);
    ledger.SetSourceUp(SourceKind::EternalStats, true);
}

void EternalStatsManager::OnDestroy() {
    if (Instance == this) {
        // The stats leave the game with their manager.
        StatLedger::Game().ClearKind(SourceKind::EternalStats);
        StatLedger::Game().SetSourceUp(SourceKind::EternalStats, false);
    }
    ReleaseInstance();
}
