/*
 * Throws bolas and boomerangs at enemies on a small field and checks whom they catch, how hard
 * they hit and how they end. Each projectile is spawned from its template and then given its
 * numbers through Initialize, and the order matters: a bola does not open before that call. The
 * tests step frames and read the outcome from the enemies, as stun left or damage taken. A
 * finished net or boomerang shows as an inactive object.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "combat/archer/TargetManager.h"
#include "combat/spells/BolaShot.h"
#include "combat/spells/BoomerangSpell.h"
#include "combat/spells/SpellTemplates.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class BolaTest : public spellfxtest::SpellActors {
protected:
    // Only spawns the bola. Each test calls Initialize itself, so that the state between the two
    // steps can be checked.
    BolaShotProjectile* Throw(Vector3 from) {
        return Spawn(spellfx::BolaTemplate(), from)->GetComponent<BolaShotProjectile>();
    }
};

TEST_F(BolaTest, TheNetHoldsItsEnemyOneSecondPlusTheLevelBonus) {
    EnemyBody* e = Still({2, 1, 0});
    BolaShotProjectile* bola = Throw({-3, 1, 0});
    ASSERT_TRUE(bola->wasLaunchedTowardsTarget());
    bola->Initialize(0.5f);
    // The frame limit ends the loop even if the bola never opens; the check after it then reports
    // the failure.
    for (int i = 0; i < 180 && !bola->hasDeployed(); ++i) Frame();
    ASSERT_TRUE(bola->hasDeployed());
    BolaShotEffect* net = bola->lastNet();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->wrapped(), e);
    // One second plus the bonus of 0.5 passed to Initialize.
    EXPECT_FLOAT_EQ(net->totalDuration, 1.5f);
    EXPECT_NEAR(StunLeft(e), 1.5f, 0.05f);
    EXPECT_EQ(net->transform().parent(), &e->transform()) << "the net rides on its enemy";
    Run(1.6f);
    EXPECT_FALSE(net->gameObject()->activeInHierarchy());
    EXPECT_FALSE(e->isSnaredOrStunned);
}

TEST_F(BolaTest, ABolaOnItsAimPointOpensOnlyOnceItKnowsItsNetTime) {
    EnemyBody* e = Still({0, 0.5f, 0});  // aim point (0, 0)
    BolaShotProjectile* bola = Throw({0, 0, 0});
    EXPECT_FALSE(bola->hasDeployed()) << "spawning alone does not open it";
    // No frame passes here: the bola is already at its aim point, so Initialize opens it within
    // the call, with 1 + 0.25 s of hold.
    bola->Initialize(0.25f);
    EXPECT_TRUE(bola->hasDeployed());
    EXPECT_NEAR(StunLeft(e), 1.25f, 0.02f);
}

TEST_F(BolaTest, ANetPassesOverAFarPriorityTargetForTheNearestLivingEnemy) {
    EnemyBody* far = Still({2, 0, 0});
    EnemyBody* near = Still({0.5f, 0.3f, 0});
    auto* net = Spawn(spellfx::BolaNetTemplate(), {0, 0, 0})->GetComponent<BolaShotEffect>();
    // The far enemy is handed over as the priority target, 2 units away, yet the net takes the one
    // at about 0.58.
    net->Initialize(1, &far->transform());
    EXPECT_EQ(net->wrapped(), near);
    EXPECT_FALSE(far->isSnaredOrStunned);
    // Both enemies are still on the field, but even the nearer is about 3 units from here, so the
    // net finds nobody within reach.
    auto* empty = Spawn(spellfx::BolaNetTemplate(), {-1, 3, 0})->GetComponent<BolaShotEffect>();
    empty->Initialize(1, nullptr);
    EXPECT_FALSE(empty->gameObject()->activeInHierarchy()) << "no enemy: it vanishes at once";
}

class BoomerangTest : public spellfxtest::SpellActors {
protected:
    // A hit without momentum deals a third of the damage given, whatever the number of bounces:
    // with 300, the tests below see 100 a hit for three, two and one bounces.
    BoomerangSpell* Throw(EnemyBody* first, int bounces, float momentum, float damage = 300) {
        auto* b = Spawn(spellfx::BoomerangTemplate(), {-3, 1, 0})->GetComponent<BoomerangSpell>();
        b->Initialize({-3, 1, 0}, first ? &first->transform() : nullptr, damage, bounces, "Boomerang",
                      SpellRarity::Common, momentum);
        return b;
    }
};

TEST_F(BoomerangTest, MomentumGrowsEachHitFromOneToOnePlusTheBonus) {
    EnemyBody* e = Still({0, 1, 0});
    BoomerangSpell* b = Throw(e, 3, 0.5f);
    double last = 0;
    std::vector<double> hits;
    for (int i = 0; i < 60 * 20 && b->gameObject()->activeInHierarchy(); ++i) {
        Frame();
        // Damage is read as the rise since the last frame, so each hit is recorded on its own and
        // not as a running total.
        if (Taken(e) > last + 1e-9) {
            hits.push_back(Taken(e) - last);
            last = Taken(e);
        }
    }
    ASSERT_EQ(hits.size(), 3u) << "with one enemy every bounce hits it";
    EXPECT_NEAR(hits[0], 100, 1e-6);
    // The bonus of 0.5 is spread evenly from the first hit to the last: multipliers 1, 1.25 and
    // 1.5.
    EXPECT_NEAR(hits[1], 125, 1e-6);
    EXPECT_NEAR(hits[2], 150, 1e-6);
    EXPECT_FALSE(b->gameObject()->activeInHierarchy()) << "back in its pool";
}

TEST_F(BoomerangTest, OneBounceAndAFlatMultiplierForABudgetOfOne) {
    EnemyBody* e = Still({0, 1, 0});
    // A budget of 0 is raised to one bounce. With a single hit there is no later one for the
    // momentum to grow towards, so even a bonus of 1 leaves the multiplier at 1.
    BoomerangSpell* b = Throw(e, 0, 1);
    EXPECT_EQ(b->maxBounces, 1);
    EXPECT_FLOAT_EQ(b->GetMomentumDamageMultiplier(), 1);
    Run(8);
    EXPECT_NEAR(Taken(e), 100, 1e-6);
}

TEST_F(BoomerangTest, TheMarkedTargetIsChosenOverCloserOnesAndCrossedEnemiesAreSpared) {
    auto* tm = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    EnemyBody* marked = Still({2, 1, 0});
    EnemyBody* between = Still({0, 1, 0});
    Frame();
    CastleStats::SetManualTargetingUnlocked(true);
    // The unlock is a castle stat, so it is synced to the target manager before a target is set by
    // hand.
    tm->SyncStats();
    tm->SetTarget(marked);
    ASSERT_EQ(tm->CurrentTarget.get(), marked);
    BoomerangSpell* b = Throw(marked, 2, 0);
    for (int i = 0; i < 60 * 20 && b->gameObject()->activeInHierarchy(); ++i) Frame();
    // Both bounces go to the marked enemy, 2 * 100, although the other stands closer to the throw
    // point and at the same height.
    EXPECT_NEAR(Taken(marked), 200, 1e-6);
    EXPECT_EQ(Taken(between), 0);
}

TEST_F(BoomerangTest, WhenTheFieldEmptiesItFliesBackToTheThrowPointInFront) {
    EnemyBody* e = Still({2, 1, 0});
    BoomerangSpell* b = Throw(e, 3, 0);
    Run(0.2f);
    // The only enemy leaves while the boomerang is still in flight, so no target remains and no
    // damage has been dealt.
    e->ReturnToPool();
    for (int i = 0; i < 10 && !b->returning(); ++i) Frame();
    ASSERT_TRUE(b->returning());
    EXPECT_EQ(b->currentLayer(), "BoomerangFront");
    Run(1.05f);
    EXPECT_FALSE(b->gameObject()->activeInHierarchy());
    EXPECT_EQ(Taken(e), 0);
}

TEST_F(BoomerangTest, ClearingTheFieldMidFlightStopsItWithNoFurtherDamage) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* e = Still({2, 1, 0});
    BoomerangSpell* b = Throw(e, 3, 0);
    // The boomerang was spawned directly, so the test registers it for the clearing call to find.
    spells->Register(SpellManager::FieldKind::Boomerang, b->gameObject());
    Run(0.3f);
    spells->ClearAllTrackedProjectiles();
    EXPECT_FALSE(b->gameObject()->activeInHierarchy());
    EXPECT_EQ(b->trailA(), nullptr) << "its trails were let go";
    // Time enough for a boomerang still in flight to reach the enemy, so zero damage means that it
    // really stopped.
    Run(3);
    EXPECT_EQ(Taken(e), 0);
}

}  // namespace
