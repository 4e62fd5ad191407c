/*
 * Runs two lasting ground spells on a simulated clock and reads their effect from the damage that
 * enemies have taken. Each fixture has a helper that spawns a template and configures it in the
 * same call; from then on Run alone moves time, so expectations depend on the seconds added up
 * since that call. The crater tests follow one activation through hot, cool and gone, then reuse
 * the same object. The black hole tests follow enemies from being held to the explosion, whose
 * damage grows with the number drawn in, or to an early clearing that cancels it.
 */
#include <gtest/gtest.h>

#include "combat/spells/BlackHoleEffect.h"
#include "combat/spells/CraterDamage.h"
#include "combat/spells/SpellTemplates.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class CraterTest : public spellfxtest::SpellActors {
protected:
    // Damage is fixed at 100, so Taken reads as a percentage of one burn. The 1 before bossFactor
    // is the scale: the value that ends up in localScale.
    CraterDamage* Crater(Vector3 at, float window = 1.5f, float lifetime = 2, float bossFactor = 1) {
        auto* c = Spawn(spellfx::CraterTemplate(), at)->GetComponent<CraterDamage>();
        c->Activate(100, "Meteor", SpellRarity::Legendary, window, lifetime, 1, bossFactor);
        return c;
    }
};

TEST_F(CraterTest, EachEnemyBurnsOncePerActivationAndBossesByTheMeteorsFactor) {
    EnemyBody* stays = Still({0, 0, 0});
    EnemyBody* boss = Boss({0.3f, 0.1f, 0});
    EnemyBody* comesBack = Still({0.2f, -0.2f, 0});
    // The argument 15 yields a factor of 1.15, so the boss loses 100 * 1.15 = 115 where the others
    // lose 100.
    CraterDamage* crater = Crater({0, 0, 0}, 1.5f, 2, SpellExtensions::GetMeteorBossDamageMultiplier(15));
    Run(0.3f);
    // Leaving and re-entering happens at 0.3 s and 0.6 s, well inside the 1.5 s window. A crater
    // that forgot an enemy on exit would burn this one twice and show 200.
    comesBack->transform().SetPosition({4, 0, 0});  // out
    Run(0.3f);
    comesBack->transform().SetPosition({0.2f, -0.2f, 0});  // and in again
    Run(0.3f);
    EXPECT_NEAR(Taken(stays), 100, 1e-6);
    EXPECT_NEAR(Taken(comesBack), 100, 1e-6);
    // The factor travels as a float, which cannot hold 1.15 exactly, hence a looser tolerance than
    // for the plain 100.
    EXPECT_NEAR(Taken(boss), 115, 1e-3);
    EXPECT_EQ(crater->DamagedCount(), 3);

    // Cool after the window; gone at the lifetime.
    Run(0.7f);
    // At 0.9 + 0.7 = 1.6 s the crater is past its window of 1.5 s but short of its lifetime of 2
    // s, so it is still there without burning.
    EXPECT_FALSE(crater->IsHot());
    EnemyBody* late = Still({0.1f, 0.1f, 0});
    Run(0.1f);
    EXPECT_EQ(Taken(late), 0);
    // Brings the total to 2.2 s, beyond the lifetime.
    Run(0.5f);
    EXPECT_FALSE(crater->gameObject()->activeInHierarchy());

    // Taken from the pool again, the same crater hits everyone anew.
    crater->gameObject()->SetActive(true);
    // Checked before Activate is called: reactivating the object is enough to empty the record of
    // burnt enemies.
    EXPECT_EQ(crater->DamagedCount(), 0);
    crater->Activate(100, "Meteor", SpellRarity::Legendary, 1.5f, 2, 1, 1);
    Run(0.1f);
    // Damage adds up over both lives of the crater: 100 from the first and 100 from the second.
    EXPECT_NEAR(Taken(stays), 200, 1e-6);
}

TEST_F(CraterTest, ZeroWindowTakesTheDefaultAndAShortLifetimeEndsRightAfterTheWindow) {
    CraterDamage* c = Crater({0, 0, 0}, 0, 0.5f);
    // 1.4 s is far past the lifetime of 0.5 s, yet the crater must still be hot: a lifetime
    // shorter than the window does not cut the window off.
    Run(1.4f);
    EXPECT_TRUE(c->IsHot()) << "a window of 0 is 1.5 s";
    Run(0.15f);
    EXPECT_FALSE(c->gameObject()->activeInHierarchy()) << "the lifetime is shorter than the window";
    CraterDamage* big = Crater({0, 0, 0}, 1, 1);
    // A second Activate on a live crater replaces the values of the first, and the rarity may be
    // absent. The boss factor of 0.5 is raised to 1, so a crater never hits bosses for less than
    // its base damage.
    big->Activate(100, "Meteor", std::nullopt, 1, 1, 1.5f, 0.5f);
    EXPECT_NEAR(big->transform().localScale().x, 1.5f, 1e-6f);
    EXPECT_FLOAT_EQ(big->bossDamageMultiplier, 1) << "the boss factor is at least 1";
}

class BlackHoleTest : public spellfxtest::SpellActors {
protected:
    // The default bonus of -3.5 leaves 1.5 s of life, which keeps the runs short. With 1000
    // damage, a factor of 1.3 reads as 1300.
    BlackHoleEffect* Open(Vector3 at, float soak = 0, float pulse = 0, float durationBonus = -3.5f) {
        auto* h = Spawn(spellfx::BlackHoleTemplate(), at)->GetComponent<BlackHoleEffect>();
        h->Initialise(1000, "Black Hole", SpellRarity::Mythic, durationBonus, 0, soak, pulse, 1);
        return h;
    }
};

TEST_F(BlackHoleTest, WithoutEnemiesItOpensLoweredToItsCeilingAndItsLifeHasAFloor) {
    // A start height of 1.8 lies above the ceiling, and a bonus of -10 would make the duration
    // negative if it were not held at 0.05 s.
    BlackHoleEffect* h = Open({0, 1.8f, 0}, 0, 0, -10);
    EXPECT_FLOAT_EQ(h->transform().position().y, BlackHoleEffect::MAX_SPAWN_Y);
    EXPECT_FLOAT_EQ(h->duration, 0.05f);
}

TEST_F(BlackHoleTest, TheExplosionGrowsWithTheEnemiesDrawnInAndHitsBossesOverTheCore) {
    EnemyBody* a = At(Still({0, 0, 0}), {0, 0, 0});
    EnemyBody* b = At(Still({0.1f, 0.05f, 0}), {0.1f, 0.05f, 0});
    EnemyBody* c = At(Still({-0.1f, -0.05f, 0}), {-0.1f, -0.05f, 0});
    EnemyBody* boss = At(Boss({0.15f, 0, 0}), {0.15f, 0, 0});
    EnemyBody* outside = At(Still({1.5f, 0.6f, 0}), {1.5f, 0.6f, 0});  // in the pull, far from the core
    // A soak bonus of 0.1 adds a tenth of the base damage for each enemy drawn in.
    BlackHoleEffect* h = Open({0, 0, 0}, 0.1f);
    Run(0.1f);
    EXPECT_TRUE(a->isSoaked);
    EXPECT_FALSE(boss->isSoaked) << "bosses are neither held nor moved";
    EXPECT_NEAR(boss->transform().position().x, 0.15f, 0.01f);
    const Vector3 before = outside->transform().position();
    Run(0.1f);
    const Vector3 after = outside->transform().position();
    EXPECT_LT(std::hypot(after.x, after.y), std::hypot(before.x, before.y)) << "drawn toward the centre";
    EXPECT_NEAR(a->transform().position().x, 0, 0.01f) << "one at the centre stays put";

    Run(1.5f);  // 1.5 s of life
    // The runs add up to 1.7 s, past the 1.5 s of life. The damage figures below mean something
    // only after the explosion, so the test stops here without one.
    ASSERT_TRUE(h->hasExploded());
    // The fourth drawn-in enemy may have reached the core by then: count what it counted.
    const double factor = 1 + 0.1 * h->suckedCount();
    EXPECT_GE(h->suckedCount(), 3);
    // With three counted this is 1000 * 1.3 = 1300, with four 1400.
    EXPECT_NEAR(h->lastExplosionDamage().ToDouble(), 1000 * factor, 1e-3);
    // The boss was never held, yet it stands in the core and takes the same damage as the others.
    for (EnemyBody* e : {a, b, c, boss}) EXPECT_NEAR(Taken(e), 1000 * factor, 1e-3);
    EXPECT_FALSE(a->isSoaked) << "released by the explosion";
}

TEST_F(BlackHoleTest, ThreeEnemiesInTheCoreWithSoakBonusDealOnePointThreeTimesAndThePulseAddsOnTop) {
    struct Case {
        float pulse;
        double factor;
    };
    // The bonuses are added, not multiplied: three enemies and a pulse of 0.5 give 1 + 0.3 + 0.5 =
    // 1.8. A pulse of 5 counts as 2, so 1 + 0.3 + 2 = 3.3.
    for (const Case& k : {Case{0, 1.3}, Case{0.5f, 1.8}, Case{5, 3.3}}) {
        SCOPED_TRACE(k.pulse);
        EnemyBody* es[3] = {At(Still({0, 0, 0}), {0, 0, 0}), At(Still({0.1f, 0.05f, 0}), {0.1f, 0.05f, 0}),
                            At(Still({-0.1f, -0.05f, 0}), {-0.1f, -0.05f, 0})};
        BlackHoleEffect* h = Open({0, 0, 0}, 0.1f, k.pulse);
        Run(1.6f);
        ASSERT_TRUE(h->hasExploded());
        EXPECT_EQ(h->suckedCount(), 3);
        EXPECT_NEAR(Taken(es[0]), 1000 * k.factor, 1e-3) << "the pulse bonus is held to 2";
        // Enemies left standing would be drawn into the next case's hole and spoil its count of
        // three.
        for (EnemyBody* e : es) e->ReturnToPool();
        Run(2.1f);  // back in its pool
        EXPECT_FALSE(h->gameObject()->activeInHierarchy());
    }
}

TEST_F(BlackHoleTest, ClearingTheFieldBeforeTheExplosionFreesTheHeldAndDealsNothing) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* e = Still({0.5f, 0, 0});
    BlackHoleEffect* h = Open({0, 0, 0});
    // The hole was spawned directly, so it is put on the manager's list by hand; clearing works on
    // what is listed there.
    spells->Register(SpellManager::FieldKind::BlackHole, h->gameObject());
    Run(0.3f);
    ASSERT_TRUE(e->isSoaked);
    spells->ClearAllTrackedProjectiles();
    EXPECT_FALSE(h->gameObject()->activeInHierarchy());
    // Releasing the held enemies must not depend on the explosion, or this one would stay soaked
    // for good.
    EXPECT_FALSE(e->isSoaked);
    // Goes well past the 1.5 s of life, so an explosion still pending after the clearing would
    // show up as damage.
    Run(2);
    EXPECT_EQ(Taken(e), 0);
    EXPECT_TRUE(spells->Tracked(SpellManager::FieldKind::BlackHole).empty());
}

}  // namespace
