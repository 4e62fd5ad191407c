#include <gtest/gtest.h>

#include "src/combat/CombatTestField.h"
#include "combat/enemy/EnemyMovement.h"
#include "run/EnemySpawner.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class CastleRegen : public vtest::CombatField {
protected:
    void Castle(double maxHealth, double current) {
        life->baseMaxHealth = maxHealth;
        life->maxHealth = 0;
        life->RecalculateMaxHealth();
        life->currentHealth = current;
    }
};

TEST_F(CastleRegen, UpgradeCurveApproachesTwoPercentPerTick) {
    const std::pair<int, double> cases[] = {{0, 0.001}, {100, 0.00193}, {1000, 0.00848}, {2000, 0.01301}, {10000, 0.01987}};
    for (auto [level, perTick] : cases) {
        SCOPED_TRACE(level);
        life->UpdateHealthRegenRate(level);
        EXPECT_NEAR(life->skillRegenPercentPerTick, perTick, 1e-5);
        EXPECT_NEAR(life->finalRegenPercentPerTick, perTick + life->baseHealthRegenRate, 1e-5);
    }
}

TEST_F(CastleRegen, TicksEveryTenthOfASecondAndTheBossDebuffCutsIt) {
    life->UpdateHealthRegenRate(0);  // 0.2 % of the maximum per tick
    Castle(1000, 500);
    Frames(6);  // one tick of 0.1 s
    EXPECT_NEAR(life->currentHealth.ToDouble(), 502, 1e-3);
    EXPECT_NEAR(life->GetDisplayedHealthRegenPerSecond().ToDouble(), 20, 1e-3);

    std::vector<float> raised;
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
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(CastleRegen, FullCastleRaisesNothing) {
    life->UpdateHealthRegenRate(0);
    Castle(1000, 1000);
    int changes = 0;
    auto sub = life->LifeChanged.Subscribe([&](BigDouble) { ++changes; });
    Frames(30);
    EXPECT_EQ(changes, 0);
}

TEST_F(CastleRegen, BossHitsBuildTheDebuff) {
    Castle(1000, 1000);
    EnemyMovement* boss = enemyprobe::Face(ReadyWalker());
    boss->isBoss = true;
    boss->bossLifeRegenDebuffPerHitPercent = 3;
    life->DeductLife(1, boss);
    life->DeductLife(1, boss);
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuffPercent(), 6);
}

TEST_F(CastleRegen, TheRunLoopsClearTellsListenersTheDebuffIsGone) {
    life->AddEternalBossLifeRegenDebuffPercent(10);
    std::vector<float> raised;
    auto sub = life->OnEternalBossLifeRegenDebuffChanged.Subscribe([&](float f) { raised.push_back(f); });
    spawnerprobe::ClearAllEnemies(spawner);
    EXPECT_FLOAT_EQ(life->GetEternalBossLifeRegenDebuffPercent(), 0);
    EXPECT_EQ(raised, std::vector<float>{0.0f});
}

}  // namespace
