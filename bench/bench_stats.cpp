// The stat readers on a late-game save with every source of the stat ledger set (the
// archer's, the castle's and the spells' rows).
//
// BM_ArcherStatReadPerShot is what one released arrow reads of the archer (the ledger's
// version compared, the damage with its final factors, the crit numbers, the chances and
// the armour penetration): nothing is derived again while no source moved.
// BM_ArcherRecalculateAfterOneSourceChange is one card's crit row restated, then the
// archer's full derivation from every row in the formula's order.
// BM_CastleRecalculateAfterOneSourceChange is one armour card's health restated, then the
// castle's full derivation (maximum with the ratio kept, regeneration, armour, reductions,
// thorns); BM_SpellRecalculateAfterOneSourceChange one spell card's haste, then the spell
// manager's (haste, damage, cooldown, charges, every worn prefix's total).
// BM_StatReadersSteadyFrame is one frame of the archer, the castle, the targeting and the
// spell manager with no source moving: each compares the version and reads its totals.
// All count heap allocations per iteration; a steady frame makes none.
#include <benchmark/benchmark.h>

#include <utility>

#include "AllocationCounter.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "spells/SpellManagerBody.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using engine::BigDouble;

// Rows a long-played save holds: every upgrade bought thousands of times, a grown tree,
// three cards and four pets, worn prefixes, the codex, the flask and a timed buff.
void FillLateGameLedger() {
    for (int i = 0; i < 4000; ++i) {
        ArcherStats::IncreaseAttackDamage(BigDouble(1.5e12));
        ArcherStats::IncreaseCriticalChance(0.0001f);
    }
    ArcherStats::IncreaseFireRate(1.2f);
    ArcherStats::IncreaseCriticalDamage(3.5f);
    ArcherStats::IncreaseRange(0.8f);
    ArcherStats::SetDamageMultiplierFromSkillTree(4.5f);
    ArcherStats::SetCriticalChanceBonusFromSkillTree(0.15f);
    ArcherStats::SetFireRateBonusFromSkillTree(0.6f);
    ArcherStats::SetAccuracyFromSkillTree(40);
    ArcherStats::SetArmorPenetrationBonusFromSkillTree(0.3f);
    ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0.2f);
    ArcherStats::SetBowDamageMultiplier(38);
    ArcherStats::SetGlobalBowFinalDamageMult(2.4f);
    for (uint64_t card = 1; card <= 3; ++card)
        ArcherStats::ApplyBowCardStats(card, 900, 4, 60, 35, 12, 25, 18);
    ArcherStats::AddCardAccuracy(4, 30);
    ArcherStats::SetExternalMythicDamagePercent(150);
    for (uint64_t pet = 1; pet <= 4; ++pet) ArcherStats::ApplyPetBowStats(pet, 400, 2, 30, 20, 8, 10, 15);
    ArcherStats::ApplyLegendaryPrefixValue(1, ArcherStats::ChainlightningPrefix, 20);
    ArcherStats::ApplyLegendaryPrefixValue(2, ArcherStats::ArrowHastePrefix, 6);
    ArcherStats::ApplyLegendaryPrefixValue(3, ArcherStats::ArmorPenetrationPrefix, 12);
    ArcherStats::ApplyLegendaryPrefixValue(4, ArcherStats::BurningWoundsPrefix, 25);
    ArcherStats::ApplyLegendaryPrefixValue(5, ArcherStats::EmpoweredBurnPrefix, 40);
    ArcherStats::SetCodexFinalDamage(1.85f);
    ArcherStats::SetFlaskAttackDamagePermanentBonus(0.6f);
    ArcherStats::SetFlaskAttackDamageTemporaryBonus(0.5f);
    StatLedger::Game().Set(Stat::AttackSpeedFactor, {SourceKind::SpellBuff, 1}, 1.5f);
    // The castle's and the targeting's.
    for (int i = 0; i < 4000; ++i) CastleStats::IncreaseHealth(BigDouble(2.5e11));
    CastleStats::UpdateHealthRegenRate(4000);
    CastleStats::SetHealthMultiplierFromSkillTree(BigDouble(3.2));
    CastleStats::SetArmorReductionFromSkillTree(0.2f);
    CastleStats::SetArmorFromSkillTree(900);
    CastleStats::SetThornsCooldownReduction(6);
    CastleStats::SetBossDamageReductionFromSkillTree(0.25f);
    CastleStats::SetEnemyDamageOutputReductionFromSkillTree(0.1f);
    CastleStats::SetManualTargetingUnlocked(true);
    CastleStats::SetTargetHopDepth(3);
    CastleStats::SetEnemySpeedBonus(0.1f);
    CastleStats::SetArmorMultiplier(BigDouble(24.0));
    CastleStats::SetArmorFromLevels(1200);
    for (uint64_t card = 11; card <= 13; ++card)
        CastleStats::ApplyArmorCardStats(card, BigDouble(8e11), 0.3f, BigDouble(4e9), 0.002f, BigDouble(6e9), 40, 0.03f);
    CastleStats::SetExternalMythicMaxHealthPercent(120);
    for (uint64_t pet = 1; pet <= 4; ++pet)
        CastleStats::ApplyPetArmorStats(pet, BigDouble(3e11), 0.1f, BigDouble(1e9), 0.001f, BigDouble(2e9), 15, 0.02f);
    CastleStats::SetLegendaryCodexFlatHpBonus(BigDouble(5e10));
    CastleStats::SetFlaskMaxHealthPermanentBonus(0.6f);
    CastleStats::SetFlaskMaxHealthTemporaryBonus(0.5f);
    // The spells'.
    for (uint64_t card = 21; card <= 23; ++card)
        SpellStats::ApplySpellCardStats(card, 80, 25, 12, "Boomerang", 30, {{"Fire Trap", 1}});
    for (uint64_t pet = 1; pet <= 4; ++pet) SpellStats::ApplyPetSpellStats(pet, 40, 10, 0.2f);
    SpellStats::ApplySkillTreeHaste(30);
    SpellStats::ApplySkillTreeSpellBonuses(2, 3, 4);
    for (int prefix = 3; prefix <= 21; ++prefix) SpellStats::SetSpellPrefixValue(6, prefix, 2);
    // The eternal stats the field reads, and a worn elite-chance prefix.
    StatLedger& l = StatLedger::Game();
    l.SetSourceUp(SourceKind::EternalStats, true);
    for (auto [stat, value] : {std::pair{Stat::Accuracy, 60.0f}, {Stat::ChainLightningChance, 0.1f},
                               {Stat::SplitArrowChance, 0.2f}, {Stat::SoulBloom, 0.3f},
                               {Stat::SpellCooldownReduction, 0.05f}, {Stat::ChainLightningChains, 2.0f},
                               {Stat::BoomerangBounces, 1.0f}, {Stat::SoulPowerIncome, 0.5f}})
        l.Set(stat, SourceKind::EternalStats, value);
    l.Set(Stat::EliteSpawnChance, {SourceKind::LegendaryAffixes, 7}, 0.25f);
}

Archer* MakeLateGameArcher(benchmark::State& state) {
    engine::Application::ResetForTests();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    FillLateGameLedger();
    auto* archer = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    archer->SyncStats();
    // The set-up builds what the names say: every source kind the archer reads has rows.
    if (StatLedger::Game().RowCount() < 60 || !(archer->attackDamage > BigDouble(1e15)) ||
        archer->TotalAccuracy() < 100 || archer->chainLightningChance <= 0) {
        state.SkipWithError("the late-game ledger is not filled");
        return nullptr;
    }
    return archer;
}

void BM_ArcherStatReadPerShot(benchmark::State& state) {
    Archer* archer = MakeLateGameArcher(state);
    if (!archer) return;
    uint64_t allocs = 0;
    double sink = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        archer->SyncStats();
        const BigDouble damage = archer->attackDamage * BigDouble(archer->GetCombinedFinalDamageMultiplier());
        sink += damage.ToDouble() * 1e-300 + archer->GetTotalCriticalChance() + archer->totalCriticalDamage +
                archer->chainLightningChance + archer->TotalBurnChance() + archer->GetArmorPenetrationBonus() +
                archer->GetShatteredGuardArmorPenOnHitDecimal() + archer->arrowHasteProcChance;
        allocs += vbench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocs_per_read"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    engine::Application::ResetForTests();
}
BENCHMARK(BM_ArcherStatReadPerShot);

void BM_ArcherRecalculateAfterOneSourceChange(benchmark::State& state) {
    Archer* archer = MakeLateGameArcher(state);
    if (!archer) return;
    uint64_t allocs = 0;
    bool high = false;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        high = !high;
        ArcherStats::ApplyBowCardStats(2, 900, high ? 5.0f : 4.0f, 60, 35, 12, 25, 18);
        archer->SyncStats();
        allocs += vbench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(archer->totalCriticalChance);
    state.counters["allocs_per_change"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["ledger_rows"] = static_cast<double>(StatLedger::Game().RowCount());
    engine::Application::ResetForTests();
}
BENCHMARK(BM_ArcherRecalculateAfterOneSourceChange);

// The whole late-game field of stat readers: archer, castle, targeting, spells.
struct LateGameReaders {
    Archer* archer = nullptr;
    LifeManager* castle = nullptr;
    TargetManager* targets = nullptr;
    SpellManagerBody* spells = nullptr;
    SpellInstance boomerang;
};

bool MakeLateGameReaders(benchmark::State& state, LateGameReaders& r) {
    r.archer = MakeLateGameArcher(state);
    if (!r.archer) return false;
    r.castle = engine::GameObject::Create("Castle")->AddComponent<LifeManager>();
    r.targets = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    r.spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto spell = std::make_shared<Spell>();
    spell->spellName = "Boomerang";
    spell->cooldownTime = 10;
    r.boomerang = SpellInstance(spell, 0, 1, 4);
    r.castle->SyncStats();
    r.targets->SyncStats();
    r.spells->SyncStats();
    // Every reader took its rows: the castle's maximum, the spells' haste and prefixes.
    if (StatLedger::Game().RowCount() < 150 || !(r.castle->maxHealth > BigDouble(1e16)) ||
        r.castle->finalDamageMultiplier >= 0.8f || r.targets->targetHopDepth != 3 ||
        r.spells->TotalAbilityHaste() < 100 || r.spells->GetFinalDamagePercent(r.boomerang) < 300 ||
        !r.spells->WornPrefixTotals().lightningForkOnHit) {
        state.SkipWithError("the late-game ledger is not read by every reader");
        return false;
    }
    return true;
}

void BM_CastleRecalculateAfterOneSourceChange(benchmark::State& state) {
    LateGameReaders r;
    if (!MakeLateGameReaders(state, r)) return;
    uint64_t allocs = 0;
    bool high = false;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        high = !high;
        CastleStats::ApplyArmorCardStats(12, BigDouble(high ? 9e11 : 8e11), 0.3f, BigDouble(4e9), 0.002f,
                                         BigDouble(6e9), 40, 0.03f);
        r.castle->SyncStats();
        allocs += vbench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(r.castle->maxHealth);
    state.counters["allocs_per_change"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    engine::Application::ResetForTests();
}
BENCHMARK(BM_CastleRecalculateAfterOneSourceChange);

void BM_SpellRecalculateAfterOneSourceChange(benchmark::State& state) {
    LateGameReaders r;
    if (!MakeLateGameReaders(state, r)) return;
    uint64_t allocs = 0;
    bool high = false;
    float sink = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        high = !high;
        SpellStats::ApplyPetSpellStats(3, 40, high ? 12.0f : 10.0f, 0.2f);
        sink += r.spells->GetFinalCooldown(r.boomerang);
        allocs += vbench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocs_per_change"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    engine::Application::ResetForTests();
}
BENCHMARK(BM_SpellRecalculateAfterOneSourceChange);

void BM_StatReadersSteadyFrame(benchmark::State& state) {
    LateGameReaders r;
    if (!MakeLateGameReaders(state, r)) return;
    uint64_t allocs = 0;
    double sink = 0;
    for (auto _ : state) {
        const uint64_t before = vbench::AllocationCount();
        r.archer->SyncStats();
        r.castle->SyncStats();
        r.targets->SyncStats();
        r.spells->SyncStats();
        sink += r.archer->attackDamage.ToDouble() * 1e-300 + r.archer->GetTotalCriticalChance() +
                r.castle->UnbuffedMaxHealth().ToDouble() * 1e-300 + r.castle->finalDamageMultiplier +
                r.castle->CurrentRegenAmounts().perTick.ToDouble() * 1e-300 + r.spells->GetFinalCooldown(r.boomerang) +
                r.spells->GetFinalDamagePercent(r.boomerang) + r.spells->GetEnemyAttackSpeedMultiplier() +
                static_cast<double>(r.spells->GetTotalMeteorCount());
        allocs += vbench::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["ledger_rows"] = static_cast<double>(StatLedger::Game().RowCount());
    engine::Application::ResetForTests();
}
BENCHMARK(BM_StatReadersSteadyFrame);

}  // namespace
