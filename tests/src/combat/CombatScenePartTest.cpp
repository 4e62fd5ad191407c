#include <gtest/gtest.h>

#include "economy/CurrencyQuests.h"
#include "state/CastleStats.h"

#include <cmath>

#include "app/boot/LoadingScreen.h"
#include "app/pools/PoolManager.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/FloatingHealthBar.h"
#include "combat/feedback/DamageMeterManager.h"
#include "combat/feedback/DamageText.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "app/save/PPAdapter.h"
#include "engine/ui/Label.h"
#include "run/EnemySpawner.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

// The game scene as the game builds it, driven frame by frame without a window.
class CombatScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        QuietGameScene::SetUp();
        ASSERT_NE(spawner, nullptr);
        life = engine::FindObjectOfType<LifeManager>();
    }
    LifeManager* life = nullptr;
};

TEST_F(CombatScene, TheGameSceneHoldsTheFieldObjects) {
    ASSERT_NE(life, nullptr);
    EXPECT_TRUE(life->gameObject()->CompareTag("castle"));
    ASSERT_NE(Archer::Instance, nullptr);
    EXPECT_EQ(Archer::Instance->lifeManager.get(), life);
    // Both stand in the field root the screen shake moves.
    ASSERT_TRUE(spawner->WorldRoot());
    EXPECT_EQ(life->transform().parent(), &spawner->WorldRoot()->transform());
    EXPECT_EQ(Archer::Instance->transform().parent(), &spawner->WorldRoot()->transform());
    EXPECT_NE(DamageMeterManager::Instance, nullptr);
    ASSERT_NE(PoolManager::Instance, nullptr);
    EXPECT_GT(PoolManager::Instance->FreeCountOf("DamageText"), 0);
    for (const char* kind : {"walker", "big", "elite", "boss", "event", "thief", "splitter", "ranged"}) {
        SCOPED_TRACE(kind);
        engine::GameObject* prefab = EnemyCatalog::GetTemplate(kind);
        ASSERT_NE(prefab, nullptr);
        EXPECT_TRUE(prefab->CompareTag("Enemy"));
    }
    EXPECT_GT(PoolManager::Instance->FreeCountOf("Walker"), 0);
    for (const char* effect : {"DeathParticle", "NormalDeathParticle", "NormalDeathParticleFrozen", "LightningDeathParticle"})
        EXPECT_TRUE(PoolManager::Instance->HasPool(effect)) << effect;
}

TEST_F(CombatScene, AHeadlessFightFromSpawnToPool) {
    // The hits below are scripted: the archer stays out of this fight.
    ASSERT_NE(Archer::Instance, nullptr);
    Archer::Instance->SetEnabled(false);
    spawnerprobe::SetWorldNumber(spawner, 12);
    std::vector<EnemyBody*> walkers;
    for (int i = 0; i < 3; ++i)
        walkers.push_back(EnemyBody::Of(EnemyCatalog::Spawn("walker", {-0.8f + 0.8f * static_cast<float>(i), 1.5f, 0})));
    for (auto* w : walkers) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->IsTargetable());
    }
    Frame();
    const double expected = 5 * std::pow(1.01, 11);
    for (auto* w : walkers) {
        EXPECT_TRUE(w->IsTargetable());
        EXPECT_NEAR(w->currentHealth.ToDouble(), expected, 1e-9);
    }

    // They reach the wall, engage, and their attack animation fires the hit event.
    for (int i = 0; i < 60 * 8; ++i) Frame();
    for (auto* w : walkers) {
        EXPECT_TRUE(w->canAttack);
        EXPECT_GT(w->meleeHitsDealt, 0);
    }

    // Scripted hits kill the first walker: numbers show, its bar follows, it pays and goes back.
    EnemyBody* target = walkers[0];
    int deaths = 0;
    auto sub = target->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    BigDouble goldBefore = GoldManager::Instance->currentGold;
    int questBefore = CurrencyManager::Instance->killEnemiesQuest->currentKills;
    target->TakeDamage(expected / 2, "Arrow");
    EXPECT_NEAR(target->healthBar->fillAmount(), 0.5f, 1e-4);
    EXPECT_GE(DamageText::ActiveCount(), 1);
    EXPECT_LE(DamageText::ActiveCount(), DamageText::MaxVisible);
    target->TakeDamage(expected, "Arrow");
    EXPECT_EQ(deaths, 1);
    EXPECT_GT(GoldManager::Instance->currentGold, goldBefore);
    EXPECT_EQ(CurrencyManager::Instance->killEnemiesQuest->currentKills, questBefore + 1);
    EXPECT_FALSE(target->gameObject()->activeSelf());
    EXPECT_EQ(target->gameObject()->transform().parent(), &PoolManager::Instance->transform());
    EXPECT_EQ(target->lastDeathEffectTag, "NormalDeathParticle");

    // The castle takes a hit and keeps its ratio when its maximum grows (refilled
    // first: the walkers' own hits have landed on it by now).
    life->currentHealth = life->maxHealth;
    life->DeductLife(life->maxHealth / 2, walkers[1]);
    CastleStats::IncreaseHealth(life->baseMaxHealth);
    life->SyncStats();
    EXPECT_NEAR((life->currentHealth / life->maxHealth).ToDouble(), 0.5, 1e-9);
}

// The castle's side of the fight in the built scene: shots, blasts and boss hits
// take its life, and a fall goes through the game over and back.
TEST_F(CombatScene, TheCastleTakesEveryKindOfHitThenFallsAndRecovers) {
    ASSERT_NE(life, nullptr);
    Archer::Instance->SetEnabled(false);
    spawnerprobe::SetWorldNumber(spawner, 3);
    life->ActivateInvulnerability(0);  // no window left from the scene's start
    auto runUntil = [&](auto done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    };

    // A ranged enemy: its shot deducts only after it touches the wall.
    EnemyBody* ranged = EnemyBody::Of(EnemyCatalog::Spawn("ranged", {3.0f, 0, 0}));
    ASSERT_NE(ranged, nullptr);
    ASSERT_TRUE(runUntil([&] { return ranged->rangedAttacksLaunched > 0; }, 60 * 10));
    const BigDouble beforeShot = life->currentHealth;
    Frame();
    EXPECT_EQ(life->currentHealth, beforeShot);  // still in flight
    ASSERT_TRUE(runUntil([&] { return life->currentHealth < beforeShot; }, 60 * 2));
    ranged->TakeDamage(ranged->currentHealth * 10, "Arrow");
    Frames(30);

    // A suicide runner leaves with its blast.
    life->currentHealth = life->maxHealth;
    EnemyBody* runner = EnemyBody::Of(EnemyCatalog::Spawn("walker", {1.5f, 0, 0}));
    ASSERT_NE(runner, nullptr);
    runner->isSuicideRunner = true;
    ASSERT_TRUE(runUntil([&] { return !runner->gameObject()->activeSelf(); }, 60 * 10));
    EXPECT_LT(life->currentHealth, life->maxHealth);

    // A boss hits by its world.
    life->currentHealth = life->maxHealth;
    EnemyBody* boss = EnemyBody::Of(EnemyCatalog::Spawn("boss", {2.0f, 0, 0}));
    ASSERT_NE(boss, nullptr);
    int bossHits = 0;
    auto hits = life->LifeChanged.Subscribe([&](BigDouble) { ++bossHits; });
    ASSERT_TRUE(runUntil([&] { return life->currentHealth < life->maxHealth; }, 60 * 10));
    hits.Reset();
    EXPECT_GT(bossHits, 0);

    // The fall: the panel shows (no saved choice), the castle refills, the run recovers.
    MyGame::PPAdapter::DeleteKey(LifeManager::GameOverPanelPrefKey);
    life->suppressGameOverPanelThisRun = false;
    life->currentHealth = BigDouble(0.01);
    ASSERT_TRUE(runUntil([&] { return life->deathsHandled > 0; }, 60 * 10));
    EXPECT_TRUE(spawner->IsGameOver());
    EXPECT_EQ(life->currentHealth, life->maxHealth);
    ASSERT_TRUE(life->gameOverPanel);
    EXPECT_TRUE(life->gameOverPanel->activeSelf());
    ASSERT_TRUE(runUntil([&] { return !spawner->IsGameOver(); }, 60 * 3));

    // With the choice saved a later fall shows only the red text.
    life->OnGameOverOkClicked();
    life->suppressGameOverPanelThisRun = true;
    Frames(60 * 3);  // past the invulnerability after the game over
    life->DeductLife(life->maxHealth * 100, nullptr);
    EXPECT_EQ(life->deathsHandled, 2);
    EXPECT_FALSE(life->gameOverPanel->activeSelf());
    ASSERT_TRUE(life->gameOverText);
    EXPECT_TRUE(life->gameOverText->gameObject()->activeSelf());
    EXPECT_EQ(life->gameOverText->text(), "Grow stronger!");
}

}  // namespace
