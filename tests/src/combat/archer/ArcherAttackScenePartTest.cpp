/*
 * Plays the archer's attack in the full game scene instead of on a hand-built field. Loading the
 * scene sets up the archer, pools and managers, and the tests then spawn walkers from the catalog
 * and either let frames run or pass taps straight to the selector. The last test checks the layer
 * rules that decide which objects an arrow can meet.
 */
#include <gtest/gtest.h>

#include "app/boot/LoadingScreen.h"
#include "app/pools/PoolManager.h"
#include "app/ui/CollectorInput.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/archer/TargetSelector.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "economy/GoldCoinScript.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "run/EnemySpawner.h"
#include "src/combat/QuietGameScene.h"

namespace {

// The game scene as the game builds it; the test sends the enemies itself.
class AttackScene : public vtest::QuietGameScene {};

TEST_F(AttackScene, TheArcherShootsWalkingEnemiesDeadWithPooledArrows) {
    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    ASSERT_TRUE(archer->firePoint);
    ASSERT_TRUE(archer->animator);
    EXPECT_GT(PoolManager::Instance->FreeCountOf("Arrow"), 0);

    EnemyMovement* walker = EnemyCatalog::Spawn("walker", {2.2f, -1.0f, 0});
    ASSERT_NE(walker, nullptr);
    int deaths = 0;
    auto sub = walker->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    // Read before the fight, as the upper bound on released arrows is worked out from it.
    const float rate = archer->totalFireRate;
    // At most 720 frames, or 12 seconds at 60 frames a second; the loop ends early on the first
    // death.
    for (int i = 0; i < 60 * 12 && deaths == 0; ++i) Frame();
    EXPECT_EQ(deaths, 1);
    // Arrows leave at the fire rate once the walker is in range (the castle's thorns help).
    EXPECT_GE(archer->arrowsReleased, 2);
    // At a rate of 1 the bound is 12 + 1 = 13: one arrow a second, plus one for a release right at
    // the start.
    EXPECT_LE(archer->arrowsReleased, static_cast<int>(12 * rate) + 1);
    EXPECT_GT(DamageMeterManager::Instance->TotalFor("Arrow"), engine::BigDouble::Zero);
    EXPECT_GT(PoolManager::Instance->CountOf("ArrowTrail"), 0);
}

TEST_F(AttackScene, TapsMarkEnemiesAndCollectTheCoinsOnTheField) {
    ASSERT_NE(TargetManager::Instance, nullptr);
    ASSERT_TRUE(TargetManager::Instance->markerGO);
    ASSERT_NE(CollectorInput::Instance, nullptr);
    auto* selector = engine::FindObjectOfType<TargetSelector>();
    ASSERT_NE(selector, nullptr);

    EnemyMovement* walker = EnemyCatalog::Spawn("walker", {2.2f, 1.5f, 0});
    Frame();
    // Read after the frame, since the walker is moving and becomes targetable only once a frame
    // has run.
    engine::Vector3 at = walker->transform().position();
    selector->HandleTapAt({at.x, at.y});
    EXPECT_EQ(TargetManager::Instance->CurrentTarget.get(), walker);

    auto coins = engine::FindObjectsOfType<GoldCoinScript>();
    ASSERT_FALSE(coins.empty());
    engine::BigDouble before = GoldManager::Instance->currentGold;
    engine::Vector3 coin = coins[0]->transform().position();
    selector->HandleTapAt({coin.x, coin.y});
    // Half a second for the coin to be collected, so the gold need not arrive on the tap itself.
    Frames(30);
    EXPECT_GT(GoldManager::Instance->currentGold, before);
    EXPECT_EQ(TargetManager::Instance->CurrentTarget.get(), walker);  // the coin took that tap
}

// Only pairs some handler acts on are tested by the trigger world: arrows strike
// enemies (bosses fight on the default layer), the field and the coins are found
// by taps alone.
TEST_F(AttackScene, ArrowsPairOnlyWithWhatTheyCanStrike) {
    using engine::LayerMask;
    using engine::Physics2D;
    const int arrow = LayerMask::NameToLayer("Arrow");
    const int enemy = LayerMask::NameToLayer("Enemy");
    const int ground = LayerMask::NameToLayer("Ground");
    const int pickup = LayerMask::NameToLayer("Pickup");
    const int standard = LayerMask::NameToLayer("Default");
    // An unknown layer name gives -1, which would make the pair checks below meaningless.
    ASSERT_GE(arrow, 0);
    ASSERT_GE(enemy, 0);
    ASSERT_GE(ground, 0);
    ASSERT_GE(pickup, 0);
    // True means the pair is ignored, so arrows pass through each other, while the two false
    // results below are the pairs that do meet.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(arrow, arrow));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(arrow, enemy));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(arrow, standard));
    // Runs over every layer index, the layer's own included, so a newly added layer must also be
    // set to ignore ground and pickups.
    for (int other = 0; other < LayerMask::kLayerCount; ++other) {
        EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(ground, other)) << "ground with layer " << other;
        EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(pickup, other)) << "pickups with layer " << other;
    }

    Archer* archer = Archer::Instance;
    ASSERT_NE(archer, nullptr);
    ASSERT_TRUE(archer->ArrowPrefab);
    // The pair rules help only if the arrows really are on the layer they were set for.
    EXPECT_EQ(archer->ArrowPrefab->layer(), arrow);
}

}  // namespace
