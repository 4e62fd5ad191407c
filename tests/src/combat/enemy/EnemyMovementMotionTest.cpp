#include <gtest/gtest.h>

#include "spells/SpellManager.h"
#include "src/combat/CombatTestField.h"

namespace {

class EnemyMotion : public vtest::CombatField {};

TEST_F(EnemyMotion, WalkerWalksToTheCastleColliderAndEngages) {
    EnemyMovement* e = ReadyWalker(1, {3, 0, 0});
    const float startX = e->transform().position().x;
    Frames(10);
    EXPECT_LT(e->transform().position().x, startX);  // towards the castle on its left
    EXPECT_LT(e->Velocity().x, 0.0f);
    EXPECT_FALSE(e->facingRight);
    // Early waves walk 1.5 times as fast, times the spawn factor of the run loop.
    EXPECT_NEAR(e->speed, 2.0f * 1.5f * e->spawnMoveSpeedMultiplier, 1e-5);

    for (int i = 0; i < 600 && !e->canAttack; ++i) Frame();
    ASSERT_TRUE(e->canAttack);
    EXPECT_TRUE(e->animatorCanAttack);
    EXPECT_FLOAT_EQ(e->Velocity().x, 0.0f);
    // It stopped at the wall: the castle box reaches to x = -2.5, the walker's radius is 0.2.
    EXPECT_NEAR(e->transform().position().x, -2.3f, 0.15f);
    const float stoppedAt = e->transform().position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(e->transform().position().x, stoppedAt);
}

TEST_F(EnemyMotion, SpeedFactorsAndTheirFloors) {
    EnemyMovement* e = ReadyWalker();
    spawner->waveInWorld = 5;
    e->SetSpawnMoveSpeedMultiplier(0.005f);
    EXPECT_FLOAT_EQ(e->spawnMoveSpeedMultiplier, 0.01f);
    e->SetSpawnMoveSpeedMultiplier(1.0f);
    EXPECT_FLOAT_EQ(e->speed, 2.0f);
    e->SetCrowdPressureSpeedMultipliers(0.005f, 2.0f);
    EXPECT_FLOAT_EQ(e->crowdPressureMoveSpeedMultiplier, 0.01f);
    EXPECT_FLOAT_EQ(e->visualSpawnMoveSpeedMultiplier, 2.0f);
    spawner->waveInWorld = 4;
    spawner->worldNumber = 10;
    e->RecalculateSpeed();
    EXPECT_FLOAT_EQ(e->speed, 3.0f);  // wave 4 of worlds up to 10 still gets the early buff
    spawner->worldNumber = 11;
    e->RecalculateSpeed();
    EXPECT_FLOAT_EQ(e->speed, 2.0f);

    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyMovement>()->isBoss = true;
    EnemyMovement* boss = SpawnAt(t, 1);
    Frame();
    boss->SetSpawnMoveSpeedMultiplier(3);
    boss->SetCrowdPressureSpeedMultipliers(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(boss->speed, 3.0f);  // bosses ignore spawn and crowd factors
    EXPECT_FLOAT_EQ(boss->crowdPressureMoveSpeedMultiplier, 1.0f);
}

TEST_F(EnemyMotion, AttackTimerFollowsTheSpellSlow) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManager>();
    spells->enemyAttackSpeedSlowAffixPercent = 50;  // multiplier 0.5: every 2 s
    auto* t = MakeEnemyTemplate("Archer");
    t->GetComponent<EnemyMovement>()->isRanged = true;
    EnemyMovement* ranged = SpawnAt(t, 1, {-2, -0.7f, 0});  // inside the archer's range
    Frame();
    for (int i = 0; i < 60 && !ranged->canAttack; ++i) Frame();
    ASSERT_TRUE(ranged->canAttack);
    const int first = ranged->rangedAttacksLaunched;
    EXPECT_EQ(first, 1);
    Frames(60 * 2 + 5);
    EXPECT_EQ(ranged->rangedAttacksLaunched, 2);
    EXPECT_FLOAT_EQ(ranged->meleeExtraEngageRange, 0.0f);  // ranged enemies never get extra reach
}

TEST_F(EnemyMotion, SortingZonesPickTheLayer) {
    EnemyMovement* e = ReadyWalker();
    auto* front = engine::GameObject::Create("Front");
    front->SetTag("FrontCollider");
    auto* frontBox = front->AddComponent<engine::BoxCollider2D>();
    auto* back = engine::GameObject::Create("Back");
    back->SetTag("BackCollider");
    auto* backBox = back->AddComponent<engine::BoxCollider2D>();
    e->OnTriggerEnter2D(frontBox);
    e->OnTriggerEnter2D(backBox);
    EXPECT_EQ(e->SortingLayerName(), "LayerFrontCollider");
    e->OnTriggerExit2D(frontBox);
    EXPECT_EQ(e->SortingLayerName(), "LayerBackCollider");
    e->OnTriggerExit2D(backBox);
    e->OnTriggerExit2D(backBox);  // never below zero
    EXPECT_EQ(e->SortingLayerName(), "layer1");
    EXPECT_EQ(e->backColliderCount, 0);
}

TEST_F(EnemyMotion, MeleeHitsAreLimitedPerAttackInterval) {
    EnemyMovement* e = ReadyWalker();
    e->attackRate = 1.5f;
    e->meleeHitsPerAttackCycle = 3;  // at most one hit per 0.5 s
    e->OnAnimationEvent("Hit", "");
    e->OnAnimationEvent("Hit", "");
    EXPECT_EQ(e->meleeHitsDealt, 1);
    Frames(31);
    e->OnAnimationEvent("Hit", "");
    EXPECT_EQ(e->meleeHitsDealt, 2);
    EXPECT_FALSE(e->OnAnimationEvent("NoSuchEvent", ""));
}

TEST_F(EnemyMotion, SpawnSoundIsThrottledPerKind) {
    auto* t = MakeEnemyTemplate("Loud");
    t->GetComponent<EnemyMovement>()->useSpawnSoundCooldown = true;
    poolManager->EnsurePool("Loud", t, 2, true);  // filling a pool enables its copies once
    Frames(60);
    EnemyMovement* a = SpawnAt(t, 1);
    Frames(18);  // 0.3 s
    EnemyMovement* b = SpawnAt(t, 1, {2, 1, 0});
    EXPECT_TRUE(a->spawnSoundPlayed);
    EXPECT_FALSE(b->spawnSoundPlayed);
}

}  // namespace
