/*
 * Casts an ice bolt from the archer and checks the line of craters it leaves. The line's direction
 * and start are fixed as soon as the bolt is initialised, which lets the tests place enemies under
 * particular craters before any of them appears. Craters of one cast share a record of whom they
 * hit, so overlaps count once, and that record must vanish when the last crater ends.
 */
#include <gtest/gtest.h>

#include "combat/spells/Froststrike.h"
#include "combat/spells/SpellTemplates.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class FroststrikeTest : public spellfxtest::SpellActors {
protected:
    FroststrikeProjectile* Cast(EnemyBody* target, float freezeBonus = 0, int craters = 5, float spacing = 1) {
        auto* bolt = Spawn(spellfx::FroststrikeTemplate(), archer->transform().position())
                         ->GetComponent<FroststrikeProjectile>();
        // Set ahead of Initialize, so the count and spacing are in place when the cast begins.
        bolt->explosionCount = craters;
        bolt->spacingMultiplier = spacing;
        bolt->Initialize(target ? &target->transform() : nullptr, &archer->transform(), 200, "Froststrike",
                         SpellRarity::Epic, freezeBonus);
        return bolt;
    }
};

TEST_F(FroststrikeTest, TheLineRunsFromTheBoltsStopAwayFromTheArcherAndEndsItsCastCleanly) {
    EnemyBody* e = At(Still({0, 0.3f, 0}), {0, 0.3f, 0});
    FroststrikeProjectile* bolt = Cast(e);
    // Range origin: the archer (-3, 1) plus its range offset (0, -0.7); the ground point
    // is the bottom of the enemy's collider (0, 0.1).
    const Vector3 d = bolt->lineDirection();
    // The line starts its slope at (-3, 0.3) and heads for (0, 0.1), which drops 0.2 over 3 units.
    EXPECT_NEAR(d.y / d.x, (0.1f - 0.3f) / 3, 1e-4f);
    EXPECT_NEAR(bolt->startPoint().x, -3 + d.x * 1.2f, 1e-4f);
    EXPECT_NEAR(bolt->CraterSpacing(), 0.7f, 1e-5f) << "the crater's diameter";
    Run(0.4f);
    EXPECT_TRUE(bolt->lineStarted());
    // All five craters belong to one cast, hence a count of 1.
    EXPECT_EQ(FroststrikeCraterDamage::LiveCastCount(), 1);
    Run(3);
    EXPECT_EQ(FroststrikeCraterDamage::LiveCastCount(), 0) << "every crater ended: the cast is forgotten";
    EXPECT_FALSE(bolt->gameObject()->activeInHierarchy());
}

TEST_F(FroststrikeTest, AnEnemyUnderTwoCratersOfOneCastIsHitAndFrozenOnceButEachCastHitsIt) {
    EnemyBody* target = Still({2, 0.7f, 0});
    // Craters half a size apart overlap: this enemy stands on the first two.
    FroststrikeProjectile* bolt = Cast(target, 0.5f, 3, 0.5f);
    // At half spacing the craters are 0.7 * 0.5 = 0.35 apart, so 0.175 is midway between the first
    // two.
    const Vector3 at = bolt->startPoint() + bolt->lineDirection() * 0.175f;
    EnemyBody* under = At(Still(at), at);
    Run(0.6f);
    EXPECT_NEAR(Taken(under), 200, 1e-6);
    // The freeze began early in the 0.6 s run, so about a second of its 1.5 s is left.
    EXPECT_NEAR(StunLeft(under), 1.5f - 0.5f, 0.2f) << "frozen 1 s + 0.5 bonus";
    ASSERT_NE(under->GetComponentInChildren<FroststrikeFreezeFx>(), nullptr) << "with the ice over it";
    Run(1.5f);
    EXPECT_EQ(under->GetComponentInChildren<FroststrikeFreezeFx>(), nullptr) << "the overlay went with the freeze";
    Run(1);
    Cast(target, 0, 3, 0.5f);
    Run(0.6f);
    EXPECT_NEAR(Taken(under), 400, 1e-6) << "a second cast hits it again, once";
}

TEST_F(FroststrikeTest, AFreezeDrivenToZeroTakesTheCraterDefaultAndNoTargetGivesTheBoltBack) {
    EnemyBody* target = Still({0, 0.3f, 0});
    FroststrikeProjectile* bolt = Cast(target, -5, 1);
    // The bonus of -5 is held at 0, and 0 tells the crater to use its own freeze time.
    EXPECT_FLOAT_EQ(bolt->resolvedFreezeDuration(), 0);
    const Vector3 at = bolt->startPoint();
    EnemyBody* under = At(Still(at), at);
    Run(0.5f);
    EXPECT_NEAR(StunLeft(under), 1 - 0.3f, 0.25f) << "the crater's own 1 s";
    FroststrikeProjectile* lost = Cast(nullptr);
    // No Run comes in between: without a target the bolt is given back during Initialize.
    EXPECT_FALSE(lost->gameObject()->activeInHierarchy());
}

}  // namespace
