/*
 * Checks how the castle's health regeneration is computed, paid out and shown. The tests push
 * stats through the static CastleStats setters or write LifeManager fields directly, then let
 * frames pass or call SyncStats, and read back health, events and displayed rates. The stats are
 * static state rather than part of the castle, so a test that needs a known rate sets upgrade
 * level 0 before it sizes its castle. The boss debuff is followed from its sources, direct calls
 * and boss hits, to its effect on the tick and its removal by the run loop.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <functional>

#include "src/combat/CombatTestField.h"
#include "combat/enemy/EnemyMovement.h"
#include "run/EnemySpawner.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class CastleRegen : public vtest::CombatField {
protected:
    // Current health is written last because RecalculateMaxHealth rescales it along with the
    // maximum and would overwrite a value set earlier.
    void Castle(double maxHealth, double current) {
        life->baseMaxHealth = maxHealth;
        life->maxHealth = 0;
        life->RecalculateMaxHealth();
        life->currentHealth = current;
    }
};

// The five expected values fit 0.02 - 0.019 * exp(-level / 2000): level 0 gives 0.001 and level
// 2000 gives 0.02 - 0.00699 = 0.01301.
TEST_F(CastleRegen, UpgradeCurveApproachesTwoPercentPerTick) {
    const std::pair<int, double> cases[] = {{0, 0.001}, {100, 0.00193}, {1000, 0.00848}, {2000, 0.01301}, {10000, 0.01987}};
    for (auto [level, perTick] : cases) {
        SCOPED_TRACE(level);
        CastleStats::UpdateHealthRegenRate(level);
        life->SyncStats();
        EXPECT_NEAR(StatLedger::Game().Sum(Stat::RegenPercent, SourceKind::Upgrades), perTick, 1e-5);
        // The rate used by the tick is the upgrade share plus the castle's own base rate, so the
        // ledger's sum alone is not the final rate.
        EXPECT_NEAR(life->finalRegenPercentPerTick, perTick + life->baseHealthRegenRate, 1e-5);
    }
}

TEST_F(CastleRegen, TicksEveryTenthOfASecondAndTheBossDebuffCutsIt) {
    CastleStats::UpdateHealthRegenRate(0);  // 0.2 % of the maximum per tick
    Castle(1000, 500);
    Frames(6);  // one tick of 0.1 s
    // 1000 x 0.002 = 2 health for the tick, and ten ticks a second make the 20 shown below.
    EXPECT_NEAR(life->currentHealth.ToDouble(), 502, 1e-3);
    EXPECT_NEAR(life->GetDisplayedHealthRegenPerSecond().ToDouble(), 20, 1e-3);

    std::vector<float> raised;
    // Listeners receive a fraction although the setters take percent: 80 arrives as 0.8.
    auto sub = life->OnEternalBossLifeRegenDebuffChanged.Subscribe([&](float f) { raised.push_back(f); });
    life->AddEternalBossLifeRegenDebuffPercent(200);  // clamped to 80
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuffPercent(), 80);
    life->AddEternalBossLifeRegenDebuffPercent(5);  // no change, no event
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_FLOAT_EQ(raised[0], 0.8f);
    life->currentHealth = 500;
    Frames(6);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 500.4, 1e-3);  // 20 % of normal
    life->ResetEternalBossLifeRegenDebuff();
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuff01(), 0);
    // The reset raises its own event, the second after the clamped add.
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(CastleRegen, FullCastleRaisesNothing) {
    CastleStats::UpdateHealthRegenRate(0);
    Castle(1000, 1000);
    int changes = 0;
    auto sub = life->LifeChanged.Subscribe([&](BigDouble) { ++changes; });
    // Half a second spans five ticks, and none of them may raise LifeChanged while health is
    // already at the maximum.
    Frames(30);
    EXPECT_EQ(changes, 0);
}

TEST_F(CastleRegen, BossHitsBuildTheDebuff) {
    Castle(1000, 1000);
    EnemyMovement* boss = enemyprobe::Face(ReadyWalker());
    boss->isBoss = true;
    // Each hit adds the attacker's own percentage to the castle's total, so two hits of 3 make 6.
    boss->bossLifeRegenDebuffPerHitPercent = 3;
    life->DeductLife(1, boss);
    life->DeductLife(1, boss);
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuffPercent(), 6);
}

TEST_F(CastleRegen, TheRunLoopsClearTellsListenersTheDebuffIsGone) {
    life->AddEternalBossLifeRegenDebuffPercent(10);
    std::vector<float> raised;
    // Subscribing after the 10 percent were added keeps that event out of the list, so the single
    // 0 expected below comes from the clear.
    auto sub = life->OnEternalBossLifeRegenDebuffChanged.Subscribe([&](float f) { raised.push_back(f); });
    spawnerprobe::ClearAllEnemies(spawner);
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuffPercent(), 0);
    EXPECT_EQ(raised, std::vector<float>{0.0f});
}

// The tick and the shown rate are kept between calls: a change of any input,
// written through a setter or straight into the field, must show at once.
TEST_F(CastleRegen, EveryInputMovesTheTickAndTheShownRateAtOnce) {
    // Recomputes the expected amount from the inputs, as a reference for the kept values. The
    // percentage part is a per-tick amount and the flat part a per-second amount, so one second
    // takes ten times the first plus the flat value, while a tick takes the first plus the flat
    // value times the tick length. The boss debuff is applied last, to the sum of both.
    auto fresh = [this](double seconds) {
        life->SyncStats();
        BigDouble fromMax = life->CalculateMaxHealth(1) * BigDouble(life->finalRegenPercentPerTick);
        BigDouble flat = life->totalArmorFlatRegenPerSec;
        BigDouble raw = seconds == 1.0 ? fromMax * 10 + flat : fromMax + flat * BigDouble(LifeManager::RegenTickSeconds);
        return life->ApplyEternalBossRegenDebuffToRegen(raw).ToDouble();
    };
    // The changes are never undone between entries, so each one acts on top of those before it.
    const std::pair<const char*, std::function<void(LifeManager&)>> inputs[] = {
        {"base maximum", [](LifeManager& l) { l.baseMaxHealth = 2000; }},
        {"armour flat health", [](LifeManager&) { CastleStats::ApplyArmorCardStats(1, 300, 0, 0, 0, 0, 0, 0); }},
        {"codex flat health", [](LifeManager&) { CastleStats::SetLegendaryCodexFlatHpBonus(120); }},
        {"armour percent health", [](LifeManager&) { CastleStats::ApplyPetArmorStats(2, 0, 0.5f, 0, 0, 0, 0, 0); }},
        {"mythic percent", [](LifeManager&) { CastleStats::SetExternalMythicMaxHealthPercent(40); }},
        {"skill tree multiplier", [](LifeManager&) { CastleStats::SetHealthMultiplierFromSkillTree(1.5); }},
        {"armour multiplier", [](LifeManager&) { CastleStats::SetArmorMultiplier(3); }},
        {"upgrade level", [](LifeManager&) { CastleStats::UpdateHealthRegenRate(500); }},
        {"rate written", [](LifeManager& l) { l.finalRegenPercentPerTick = 0.004f; }},
        {"flat regeneration", [](LifeManager& l) { l.totalArmorFlatRegenPerSec = 7; }},
        {"boss debuff", [](LifeManager& l) { l.AddEternalBossLifeRegenDebuffPercent(30); }},
    };
    CastleStats::UpdateHealthRegenRate(0);
    Castle(1000, 1000);
    for (const auto& [name, change] : inputs) {
        SCOPED_TRACE(name);
        // Reading the shown rate first fills the kept value, which the change must then
        // invalidate.
        const double before = life->GetDisplayedHealthRegenPerSecond().ToDouble();
        change(*life);
        // Proves that the input really moves the rate; without it the equalities below would also
        // hold for a change that does nothing. For the directly written rate it also means that
        // the SyncStats inside fresh must not put the old rate back.
        EXPECT_NE(fresh(1.0), before);
        EXPECT_DOUBLE_EQ(life->GetDisplayedHealthRegenPerSecond().ToDouble(), fresh(1.0));
        EXPECT_DOUBLE_EQ(life->CurrentRegenAmounts().perTick.ToDouble(), fresh(LifeManager::RegenTickSeconds));
    }
    // And the tick pays what it shows.
    life->currentHealth = 1;
    // Health starts at 1, far below the maximum, so one tick is paid in full and not cut off at
    // the top.
    Frames(6);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 1 + fresh(LifeManager::RegenTickSeconds), 1e-9);
}

}  // namespace
