/*
 * Throws grenades and deals card volleys, then checks flight, landing and damage. A grenade picks
 * its own target on Initialize, with a marked enemy ahead of a nearer one, and its launch velocity
 * can be read before any time passes; on arrival, or when its fuse runs out, it hands over to a
 * separate pooled blast. A card is given its target and its place in the volley, flies in a lane
 * beside the direct line and falls back on a neighbour if the target is gone. Pooled objects must
 * come back with their original values.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <cmath>

#include "combat/archer/TargetManager.h"
#include "combat/spells/CardProjectile.h"
#include "combat/spells/GrenadeProjectile.h"
#include "combat/spells/SpellTemplates.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody2D.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class GrenadeTest : public spellfxtest::SpellActors {
protected:
    GrenadeProjectile* Throw(Vector3 from, float damage = 500, int level = 1) {
        auto* g = Spawn(spellfx::GrenadeTemplate(), from)->GetComponent<GrenadeProjectile>();
        g->Initialize(damage, level, "Grenade", SpellRarity::Common);
        return g;
    }
    static engine::Vector2 Velocity(GrenadeProjectile* g) {
        return g->GetComponent<engine::Rigidbody2D>()->velocity;
    }
    // The player's marked enemy: the grenade aims at it before any nearer one.
    void Mark(EnemyBody* e) {
        // Created on the first call only, so tests that mark nobody run without a target manager.
        if (!targets) targets = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
        CastleStats::SetManualTargetingUnlocked(true);
        // The unlock is written to CastleStats first and synced into the manager before a target
        // is set, so the mark is made with targeting already unlocked.
        targets->SyncStats();
        targets->SetTarget(e);
    }
    TargetManager* targets = nullptr;
};

TEST_F(GrenadeTest, TheThrowArcsAtTheFeetSteepensAboveTheLineAndGoesStraightWithoutAnArc) {
    struct Case {
        const char* what;
        Vector3 enemy;      // the grenade starts at the origin; it aims 0.5 below the enemy
        bool gravity;
        float angle;        // degrees of the launch
        float straightSpeed;  // 0: an arc
    };
    // Angles are judged from the aim point, not the enemy: an enemy at (3, 1.5) gives an aim of
    // (3, 1), about 18 degrees up, and a 45 degree launch. An enemy at (1, 2.5) gives (1, 2),
    // about 63 degrees up, and a 75 degree launch.
    const Case cases[] = {
        {"below the 45 degree line", {3, 1.5f, 0}, true, 45, 0},
        {"above it: 75 degrees", {1, 2.5f, 0}, true, 75, 0},
        {"straight above: no arc, 10 a second", {0.05f, 3.5f, 0}, true, std::atan2(3.0f, 0.05f) * engine::Mathf::Rad2Deg, 10},
        {"no gravity: straight", {2, 0.5f, 0}, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gravity is global to the physics, so each case sets its own before the throw.
        engine::Physics2D::SetGravity(c.gravity ? engine::Vector2{0, -9.81f} : engine::Vector2{});
        EnemyBody* e = At(Still(c.enemy), c.enemy);
        GrenadeProjectile* g = Throw({0, 0, 0});
        const engine::Vector2 v = Velocity(g);
        EXPECT_TRUE(g->wasLaunchedTowardsTarget());
        EXPECT_NEAR(std::atan2(v.y, v.x) * engine::Mathf::Rad2Deg, c.angle, 0.05f);
        if (c.straightSpeed > 0) {
            EXPECT_NEAR(v.Magnitude(), c.straightSpeed, 1e-3f);
        } else {
            // The arc passes through the aim point: x(t) = dx at t, y(t) = dy there.
            const float dx = c.enemy.x, dy = c.enemy.y - 0.5f;
            // For the first case the launch gives about 4.7 a second sideways, so t is 3 / 4.7 =
            // 0.64 s; the height then is 3 - 2 = 1, the aim point's.
            const float t = dx / v.x;
            EXPECT_NEAR(v.y * t - 0.5f * 9.81f * t * t, dy, 1e-3f);
        }
        // Grenade and enemy both leave before the next case, whose grenade would otherwise have
        // two enemies to choose from.
        PoolUtils::DespawnOrDestroy(g->gameObject());
        e->ReturnToPool();
        Frame();
    }
}

TEST_F(GrenadeTest, OneSpawnedOnItsAimPointExplodesAtOnceWithItsDamage) {
    // Without the mark the grenade would go for the other enemy, which stands much nearer.
    Mark(At(Still({0, 0.5f, 0}), {0, 0.5f, 0}));  // aim point (0, 0): where the grenade is
    EnemyBody* near = At(Still({0.1f, 0.05f, 0}), {0.1f, 0.05f, 0});
    GrenadeProjectile* g = Throw({0, 0, 0}, 500);
    // Checked without running a frame: the explosion happens inside Initialize.
    EXPECT_TRUE(g->hasExploded());
    EXPECT_NEAR(Taken(near), 500, 1e-6) << "the blast carries the damage it was given";
}

TEST_F(GrenadeTest, TheBlastIsAnEllipseThatALevelBonusWidensAndAReusedBlastForgets) {
    // With half axes of 0.4 and 0.2, the corner enemy gives (0.35/0.4)^2 + (0.15/0.2)^2 = 1.33,
    // outside; the other gives 0.56 + 0.25 = 0.81, inside.
    EnemyBody* corner = At(Still({0.35f, 0.15f, 0}), {0.35f, 0.15f, 0});  // inside the box, outside the ellipse
    EnemyBody* inside = At(Still({-0.3f, -0.1f, 0}), {-0.3f, -0.1f, 0});
    EnemyBody* aim = At(Still({0, 0.5f, 0}), {0, 0.5f, 0});
    Mark(aim);
    Throw({0, 0, 0}, 100);
    EXPECT_EQ(Taken(corner), 0);
    EXPECT_NEAR(Taken(inside), 100, 1e-6);

    Run(0.6f);  // the blast has gone back to its pool
    // Puts all three back on their exact spots, so only the size of the blast differs between the
    // two throws.
    for (auto [e, p] : {std::pair{corner, Vector3{0.35f, 0.15f, 0}}, std::pair{inside, Vector3{-0.3f, -0.1f, 0}},
                        std::pair{aim, Vector3{0, 0.5f, 0}}})
        At(e, p);
    // Level 20: +50 %: both the look and the ellipse grow by half.
    GrenadeProjectile* big = Throw({0, 0, 0}, 100, 20);
    ASSERT_TRUE(big->hasExploded());
    // The grown half axes are 0.6 and 0.3, so the same enemy now gives 0.34 + 0.25 = 0.59 and is
    // hit for the first time.
    EXPECT_NEAR(Taken(corner), 100, 1e-6);
    GrenadeExplosion* blast = nullptr;
    // The search may also turn up blasts resting in the pool, so the active one is picked out.
    for (GrenadeExplosion* b : engine::FindObjectsOfType<GrenadeExplosion>())
        if (b->gameObject()->activeInHierarchy()) blast = b;
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(blast->explosionSize.x, 0.6f, 1e-5f);
    EXPECT_NEAR(blast->explosionSize.y, 0.3f, 1e-5f);
    EXPECT_NEAR(blast->transform().localScale().x, 1.5f, 1e-5f);
    Run(0.6f);
    ASSERT_FALSE(blast->gameObject()->activeInHierarchy());
    blast->gameObject()->SetActive(true);  // what the pool does when it hands it out again
    // The size must return to 0.4 on reuse; otherwise each widened blast would start from the last
    // one's size and keep growing.
    EXPECT_NEAR(blast->explosionSize.x, 0.4f, 1e-5f);
}

TEST_F(GrenadeTest, WithoutATargetItFallsAndGoesOffOnItsFuse) {
    GrenadeProjectile* g = Throw({0, 8, 0});
    EXPECT_FALSE(g->wasLaunchedTowardsTarget());
    Run(1);
    // Free fall covers about 4.9 units in the first second, so a drop of 4 leaves some margin.
    EXPECT_LT(g->transform().position().y, 8 - 4) << "it falls under gravity";
    EXPECT_FALSE(g->hasExploded());
    Run(4.1f);
    EXPECT_FALSE(g->gameObject()->activeInHierarchy()) << "the 5 s fuse";
}

class CardTest : public spellfxtest::SpellActors {
protected:
    CardProjectile* Card(EnemyBody* target, int index, int count, float damage = 60) {
        auto* c = Spawn(spellfx::CardTemplate(), {-3, 1, 0})->GetComponent<CardProjectile>();
        c->Init(target ? &target->transform() : nullptr, damage, index, count, "Card Barrage", SpellRarity::Rare);
        return c;
    }
};

TEST_F(CardTest, AVolleyFansOutSymmetricallyAndLandsOnItsTargets) {
    EnemyBody* e = Still({1, 1, 0});
    // Lanes are 0.35 apart and centred on zero: for four cards, index 0 lies at (0 - 1.5) * 0.35 =
    // -0.525.
    const float lanes4[] = {-0.525f, -0.175f, 0.175f, 0.525f};
    CardProjectile* cards[4];
    for (int i = 0; i < 4; ++i) {
        cards[i] = Card(e, i, 4);
        EXPECT_NEAR(cards[i]->laneOffset(), lanes4[i], 1e-6f);
    }
    // The middle of five cards flies dead straight. It is a real card aimed at the same enemy,
    // which is why five hits are counted below.
    EXPECT_NEAR(Card(e, 2, 5)->laneOffset(), 0, 1e-6f);
    Run(0.2f);
    // Mid-flight the outer cards sit apart sideways (the line runs along x here).
    EXPECT_LT(cards[0]->transform().position().y, cards[3]->transform().position().y);
    Run(0.35f);
    EXPECT_NEAR(Taken(e), 5 * 60, 1e-6);
    for (CardProjectile* c : cards) EXPECT_FALSE(c->gameObject()->activeInHierarchy());
}

TEST_F(CardTest, BossesTakeTheHitUnstunnedOthersAreStunnedAMoment) {
    EnemyBody* walker = Still({1, 1, 0});
    EnemyBody* boss = Boss({1, -1, 0});
    Card(walker, 0, 1);
    Card(boss, 0, 1);
    // Stops soon after the cards land, so that nearly the whole stun is still left to measure.
    Run(0.46f);
    EXPECT_NEAR(Taken(walker), 60, 1e-6);
    EXPECT_NEAR(Taken(boss), 60, 1e-6);
    EXPECT_NEAR(StunLeft(walker), CardProjectile::CardBarrageStunDuration, 0.03f);
    EXPECT_FALSE(boss->isSnaredOrStunned);
}

TEST_F(CardTest, ACardWhoseEnemyFellHitsWhoeverStandsWithinAUnitOfItsAim) {
    EnemyBody* target = Still({1, 1, 0});
    // About 0.67 from the aim at (1, 1), within the unit; the third enemy is 2 away.
    EnemyBody* neighbour = Still({1.6f, 1.3f, 0});
    EnemyBody* far = Still({3, 1, 0});
    Card(target, 0, 1);
    Run(0.2f);
    // The card is in the air at 0.2 s and loses its target there, so it has to finish the flight
    // to the remembered point.
    target->ReturnToPool();  // gone mid-flight
    Run(0.3f);
    EXPECT_NEAR(Taken(neighbour), 60, 1e-6);
    EXPECT_EQ(Taken(far), 0);
}

}  // namespace
