/*
 * Spawns enemies on a simulated combat field, puts them into special roles and steps frames by
 * hand to see how each role sets health, moves, fights or leaves. The role calls come right after
 * the spawn and before the first frame, because the set-up in that frame has to keep what the role
 * chose. The portal, event and patrol tests mostly read the enemy itself. The thief tests also
 * follow the spawner's enemy count and the loot box counters, where an escape leaves its traces.
 */
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "rewards/LootBoxManager.h"
#include "engine/physics/BoxCollider2D.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "run/EnemySpawnerBody.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class SpecialRoles : public vtest::CombatField {
protected:
    // The flag goes on the template, so the spawned copy carries it from the start. The 4 is the
    // streak that returns to the chests if the thief escapes without releasing anything.
    EnemyBody* Thief(engine::Vector3 at = {0, 0, 0}) {
        auto* t = MakeEnemyTemplate("Thief");
        t->GetComponent<EnemyBody>()->isSpecialEnemy = true;
        EnemyBody* thief = SpawnAt(t, 1, at);
        thief->SetSpecialEnemySpawnSnapshot(4);
        return thief;
    }
    // A spawn area right of the castle, for the run loop's batch spawns.
    void GiveSpawnArea() {
        auto* area = engine::GameObject::Create("SpawnArea");
        area->transform().SetPosition({4, 0, 0});
        auto* box = area->AddComponent<engine::BoxCollider2D>();
        box->size = {1, 2};
        box->isTrigger = true;
        spawnerprobe::SceneRefsOf(spawner).spawnPanel = box;
    }
};

TEST_F(SpecialRoles, PortalHealthHasAFloorAndResizesWithOrWithoutItsMissingHealth) {
    EnemyBody* zero = SpawnAt(walker, 7);
    // A request for 0 is raised to 1 at once, before any frame has run.
    zero->ConfigureAsOverflowPortal(0);
    EXPECT_EQ(zero->currentHealth, BigDouble::One);

    EnemyBody* portal = SpawnAt(walker, 7, {2, 1, 0});
    portal->ConfigureAsOverflowPortal(1000);
    Frames(30, 0.02f);  // the set-up frame keeps the role's health; the portal stands still
    EXPECT_EQ(portal->currentHealth, BigDouble(1000));
    EXPECT_FLOAT_EQ(portal->transform().position().x, 2);
    EXPECT_FALSE(portal->canAttack);
    portal->currentHealth = 400;
    // With true the missing health is carried over: 1000 - 400 = 600 is missing, so a maximum of
    // 2000 gives 2000 - 600 = 1400. With false the portal is simply filled.
    portal->SetOverflowPortalMaxHealth(2000, true);
    EXPECT_EQ(portal->maxHealth, BigDouble(2000));
    EXPECT_EQ(portal->currentHealth, BigDouble(1400));
    portal->SetOverflowPortalMaxHealth(2000, false);
    EXPECT_EQ(portal->currentHealth, BigDouble(2000));
    portal->SetOverflowPortalMaxHealth(0, true);  // a new maximum has the same floor
    EXPECT_EQ(portal->maxHealth, BigDouble::One);
    EXPECT_EQ(portal->currentHealth, BigDouble::One);
}

TEST_F(SpecialRoles, PortalReleaseFightsAsAnEliteWithTheGivenHealth) {
    EnemyBody* e = SpawnAt(walker, 9);
    // The 50 must survive the set-up frame unscaled, although the enemy was spawned for world 9.
    e->ConfigureAsOverflowPortalSpawn(50);
    Frame();
    EXPECT_TRUE(e->isElite);
    EXPECT_EQ(e->eliteHealth, BigDouble(50));
    EXPECT_EQ(e->currentHealth, BigDouble(50));
    EXPECT_TRUE(e->IsTargetable());
}

TEST_F(SpecialRoles, OneShotEventEnemyDiesToAnyHitAndTheDummyStandsStill) {
    EnemyBody* event = SpawnAt(walker, 30);
    event->ConfigureAsOneShotEventEnemy();
    Frame();
    EXPECT_EQ(event->currentHealth, BigDouble::One);
    event->TakeDamageNoText(1, "Arrow");  // its world's scaling does not apply
    EXPECT_TRUE(event->isDead);

    EnemyBody* dummy = SpawnAt(walker, 30, {1, 0, 0});
    // Asking for 0 health gives 1 here too, and the full second of frames below would show any
    // drift from x = 1.
    dummy->ConfigureAsEternalIntroDummy(0, true);
    Frames(50, 0.02f);
    EXPECT_EQ(dummy->currentHealth, BigDouble::One);
    EXPECT_TRUE(dummy->suppressRewardsAndProgress);
    EXPECT_FLOAT_EQ(dummy->transform().position().x, 1);
}

TEST_F(SpecialRoles, PassivePatrollerWalksBetweenItsEndsAndNeverAttacks) {
    EnemyBody* e = SpawnAt(walker, 1, {1, 1.42f, 0});
    e->ConfigurePassiveEventPatrol();
    EXPECT_FALSE(e->movingRight);
    EXPECT_FALSE(e->facingRight);
    BigDouble castleHealth = life->currentHealth;
    // Both start outside the patrol's path, so the first sample taken replaces them.
    float minX = 10, maxXAfterTurn = -10;
    bool turned = false;
    for (int i = 0; i < 400; ++i) {  // 8 s at speed 2: to the left end, then most of the way back
        Frame(0.02f);
        float x = e->transform().position().x;
        minX = std::min(minX, x);
        if (e->movingRight) turned = true;
        if (turned) maxXAfterTurn = std::max(maxXAfterTurn, x);
        EXPECT_FALSE(e->canAttack);
    }
    // From x = 1 the left end at -3 is 4 units away, 2 s at speed 2, which leaves 6 s for the way
    // back past 2.
    EXPECT_NEAR(minX, -3, 0.1f);
    EXPECT_TRUE(turned);
    EXPECT_GT(maxXAfterTurn, 2);
    EXPECT_FLOAT_EQ(e->transform().position().y, 1.42f);
    EXPECT_EQ(life->currentHealth, castleHealth);
}

TEST_F(SpecialRoles, ThiefEscapesAfterFleeingAndGivesTheSpawnBackWithoutAFallback) {
    auto* chests = engine::GameObject::Create("Chests")->AddComponent<LootBoxManager>();
    chests->specialsLeftToday = 1;
    EnemyBody* thief = Thief();
    // Counted with the thief already on the field, so its escape shows as one less.
    int before = EnemySpawnerBody::Of(spawner)->CurrentEnemyCount();
    Frames(5, 0.02f);
    EXPECT_TRUE(thief->isMovingAway);
    EXPECT_TRUE(thief->ignoreCastleForGraceTime);
    EXPECT_GT(thief->transform().position().x, 0);  // away from the castle on the left
    // Held for a second: the flee timer waits.
    thief->ApplySnare(1);
    float held = thief->moveAwayTimer;
    // These 50 frames last exactly as long as the snare. The 100 after them add 2 s to the timer,
    // and the tolerance of 0.03 leaves room for one frame of slip.
    Frames(50, 0.02f);
    EXPECT_NEAR(thief->moveAwayTimer, held, 0.03f);
    Frames(100, 0.02f);
    EXPECT_TRUE(thief->gameObject()->activeInHierarchy());
    EXPECT_NEAR(thief->moveAwayTimer, held + 2.0f, 0.03f);
    Frames(40, 0.02f);
    EXPECT_FALSE(thief->gameObject()->activeInHierarchy());
    EXPECT_EQ(EnemySpawnerBody::Of(spawner)->CurrentEnemyCount(), before - 1);
    EXPECT_EQ(currency->soulShards, 0);
    // The snapshot of 4 is back as the streak, and the special is returned to the day's allowance:
    // 1 + 1 = 2.
    EXPECT_EQ(chests->opensSinceLastSpecial, 4);
    EXPECT_EQ(chests->specialsLeftToday, 2);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("SpecialEnemy_OpenStreak"), 4);
}

TEST_F(SpecialRoles, EscapedThiefReleasesItsFallbackTwoAtOnceTheRestStaggered) {
    GiveSpawnArea();
    auto* chests = engine::GameObject::Create("Chests")->AddComponent<LootBoxManager>();
    const int streak = chests->opensSinceLastSpecial;
    EnemyBody* thief = Thief();
    thief->specialEnemyEscapeFallbackPrefab = walker;
    // The flight lasts five frames of 0.02 s. Ten frames therefore include the escape but leave at
    // most 0.1 s after it, less than the shortest stagger of 0.12 s, so just the first two
    // replacements are out.
    thief->moveAwayDuration = 0.1f;
    int before = EnemySpawnerBody::Of(spawner)->CurrentEnemyCount();
    Frames(10, 0.02f);
    ASSERT_FALSE(thief->gameObject()->activeInHierarchy());
    EXPECT_GE(thief->lastEscapeFallbackCount, 12);
    EXPECT_LE(thief->lastEscapeFallbackCount, 37);
    EXPECT_EQ(EnemySpawnerBody::Of(spawner)->CurrentEnemyCount(), before - 1 + 2);
    Frames(12, 0.02f);  // the next one comes 0.12 to 0.2 s later
    // A lower bound, because 0.24 s covers the longest wait of 0.2 s but can also fit two short
    // ones of 0.12 s.
    EXPECT_GE(EnemySpawnerBody::Of(spawner)->CurrentEnemyCount(), before - 1 + 3);
    EXPECT_EQ(chests->opensSinceLastSpecial, streak);  // released something: no refund
}

}  // namespace
