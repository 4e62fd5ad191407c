// The archer's stats on a late-game save with every source of the stat ledger set.
//
// BM_ArcherStatReadPerShot is what one released arrow reads of the archer (the ledger's
// version compared, the damage with its final factors, the crit numbers, the chances and
// the armour penetration): nothing is derived again while no source moved.
// BM_ArcherRecalculateAfterOneSourceChange is one card's crit row restated, then the
// archer's full derivation from every row in the formula's order.
// Both count heap allocations per iteration; a steady frame makes none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "combat/archer/Archer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "state/ArcherStats.h"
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

}  // namespace
