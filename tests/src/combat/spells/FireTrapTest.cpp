/*
 * Plants fire traps directly or throws them at enemies, and checks arming, ticking, snaring,
 * ownership and landing points. A trap arms for about a second and a half, waits for an enemy,
 * then burns in half-second ticks and destroys itself; the tests step across those moments with
 * Run. Ownership of a burning enemy is shared between traps and looked up through a static call,
 * so overlapping traps must respect it and a destroyed trap must give it up. The throwing tests
 * check the aim point first and then where the trap ends up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/spells/FireTrap.h"
#include "combat/spells/FireTrapProjectile.h"
#include "combat/spells/SpellTemplates.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class FireTrapTest : public spellfxtest::SpellActors {
protected:
    // Held by reference: a burnt-out trap destroys itself.
    engine::Ref<FireTrap> Plant(Vector3 at, float damage = 800, float bonusSeconds = 0) {
        auto* t = Spawn(spellfx::FireTrapTemplate(), at)->GetComponent<FireTrap>();
        // Bonus seconds are added to a burn time of 4 s, and the damage is the total over the
        // whole burn, not per tick.
        t->ApplyBonuses(damage, bonusSeconds, "Fire Trap", SpellRarity::Rare);
        return t;
    }
};

// 4 s at one tick per half second makes eight ticks, so 800 damage falls in portions of 100.
TEST_F(FireTrapTest, AFourSecondTrapDealsItsDamageInEightTicksToAnEnemyInsideBeforeItArmed) {
    EnemyBody* e = Still({0, 0, 0});
    engine::Ref<FireTrap> trap = Plant({0, 0, 0});
    // 1.4 s and 1.6 s bracket the moment of arming, so the checks do not hang on the exact frame.
    Run(1.4f);
    EXPECT_FALSE(trap->isActivated()) << "still arming";
    EXPECT_EQ(Taken(e), 0);
    Run(0.2f);
    EXPECT_TRUE(trap->isActivated()) << "burns as soon as it is armed";
    EXPECT_NEAR(Taken(e), 100, 1e-6) << "the first tick falls at once";
    // Reaches 5.7 s, beyond arming plus the 4 s burn. A ninth tick at the end would show as 900.
    Run(4.1f);
    EXPECT_NEAR(Taken(e), 800, 1e-6);
    // The reference turns false once its trap is destroyed; a raw pointer could not be tested
    // here.
    EXPECT_FALSE(trap) << "a burnt-out trap is gone";
}

TEST_F(FireTrapTest, AnArmedTrapThatNoEnemyEntersNeverBurnsOrExpires) {
    engine::Ref<FireTrap> trap = Plant({0, 0, 0});
    // Arming and a full burn together take about 5.5 s, so a trap that started burning without an
    // enemy would be gone by 8 s.
    Run(8);
    ASSERT_TRUE(trap);
    EXPECT_TRUE(trap->canActivate());
    EXPECT_FALSE(trap->isActivated());
}

TEST_F(FireTrapTest, WhereTrapsOverlapTheFirstToBurnAnEnemyOwnsItUntilItLeaves) {
    EnemyBody* e = Still({0, 0, 0});
    // The traps sit 0.2 to either side of the enemy, which therefore stands in both. The half
    // second between plantings decides which one burns it first.
    engine::Ref<FireTrap> first = Plant({-0.2f, 0, 0});
    Run(0.5f);
    engine::Ref<FireTrap> second = Plant({0.2f, 0, 0});
    Run(1.1f);  // the first armed and burns
    EXPECT_EQ(FireTrap::OwnerOf(e), first.get());
    Run(1.0f);  // the second armed too: it may not burn the enemy
    EXPECT_TRUE(second->isActivated());
    // The first trap has burnt since about 1.5 s and is now at 2.6 s, which gives three ticks of
    // 100. Damage from the second on top would exceed 300.
    EXPECT_NEAR(Taken(e), 100.0 * 3, 1e-6) << "ticks of the first only (0, 0.5, 1.0 s)";
    // Out of the first, still in the second: the second burns it from its next tick.
    e->transform().SetPosition({0.6f, 0, 0});
    // Slightly longer than the half second between ticks, so the second trap gets at least one
    // chance to take over the enemy. At x = 0.6 it is 0.8 from the first trap and 0.4 from the
    // second.
    Run(0.55f);
    EXPECT_EQ(FireTrap::OwnerOf(e), second.get());
}

TEST_F(FireTrapTest, AnEnemyThatLeavesWithinTheSnareDelayIsNotSnaredAndOneThatStaysIs) {
    engine::Ref<FireTrap> trap = Plant({0, 0, 0});
    // A trap burns only once an enemy is inside, so this one sets it off before the other two come
    // in.
    EnemyBody* trigger = Still({0, 0, 0});
    Run(1.6f);
    ASSERT_TRUE(trap->isActivated());
    trap.get()->snareDuration = 2;  // what the trap's snare affix would give
    // Both start outside the trap and are moved in together, so their snare delays begin at the
    // same time.
    EnemyBody* passer = Still({3, 0, 0});
    EnemyBody* stayer = Still({3, 1, 0});
    passer->transform().SetPosition({0.1f, 0, 0});
    stayer->transform().SetPosition({-0.1f, 0, 0});
    // One enemy is inside for 0.1 s and the other for 0.3 s; the snare delay has to fall between
    // the two.
    Run(0.1f);
    passer->transform().SetPosition({3, 0, 0});
    Run(0.2f);
    EXPECT_FALSE(passer->isSnaredOrStunned);
    EXPECT_FALSE(trap->HasSnared(passer));
    EXPECT_TRUE(stayer->isSnaredOrStunned);
    EXPECT_TRUE(trap->HasSnared(stayer));
    (void)trigger;
}

TEST_F(FireTrapTest, ABurnTimeOfZeroEndsTheTrapAtActivationWithoutATick) {
    EnemyBody* e = Still({0, 0, 0});
    // A bonus of -4 cancels the 4 s of burn time. The trap still arms and is set off, but ends
    // before the tick that otherwise falls at once.
    engine::Ref<FireTrap> trap = Plant({0, 0, 0}, 800, -4);
    Run(1.6f);
    EXPECT_FALSE(trap);
    EXPECT_EQ(Taken(e), 0);
}

TEST_F(FireTrapTest, ClearingTheFieldDestroysEveryListedTrapAndItsBurningStops) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    EnemyBody* e = Still({0, 0, 0});
    engine::Ref<FireTrap> trap = Plant({0, 0, 0});
    spells->Register(SpellManager::FieldKind::FireTrap, trap->gameObject());
    Run(1.6f);
    // One tick has already landed by 1.6 s, so the later check compares with this value and not
    // with zero.
    const double before = Taken(e);
    spells->ClearAllTrackedProjectiles();
    // Long enough for about four more ticks if the burning went on.
    Run(2);
    EXPECT_FALSE(trap);
    EXPECT_EQ(Taken(e), before);
    // An entry left behind would keep other traps from burning this enemy.
    EXPECT_EQ(FireTrap::OwnerOf(e), nullptr);
}

class FireTrapThrowTest : public spellfxtest::SpellActors {
protected:
    // The aim point is settled inside Initialise, so tests can read it straight after the throw.
    FireTrapProjectile* Throw(Vector3 from, EnemyBody* target) {
        auto* p = Spawn(spellfx::FireTrapProjectileTemplate(), from)->GetComponent<FireTrapProjectile>();
        p->Initialise(800, 0, "Fire Trap", SpellRarity::Rare, target ? &target->transform() : nullptr);
        return p;
    }
    engine::Vector2 Castle() const {
        const Vector3 c = castleObject->transform().position();
        return {c.x, c.y};
    }
};

TEST_F(FireTrapThrowTest, ATrapThrownAtAnEnemyBesideTheCastleLandsNoCloserThanTheMinimum) {
    EnemyBody* e = At(Still({-2.6f, 0.6f, 0}), {-2.6f, 0.6f, 0});  // 0.41 from the castle at (-3, 0) once lowered
    FireTrapProjectile* p = Throw({0, 1, 0}, e);
    const engine::Vector2 aim = p->intendedImpactPosition();
    EXPECT_GE((aim - Castle()).Magnitude(), p->minimumCastlePlantDistance - 1e-4f);
    // The limit of 600 frames turns a trap that never lands into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 600 && !p->hasPlanted(); ++i) Frame();
    ASSERT_TRUE(p->hasPlanted());
    const Vector3 at = p->plantedTrap()->transform().position();
    EXPECT_GE(std::hypot(at.x - Castle().x, at.y - Castle().y), p->minimumCastlePlantDistance - 1e-4f);
    EXPECT_NEAR(at.x, aim.x, 1e-4f) << "planted on the aim point, whatever stopped the flight";
}

TEST_F(FireTrapThrowTest, TheAimPullsTowardTheCastleAndSitsLowerForBosses) {
    EnemyBody* walker = At(Still({2, 1, 0}), {2, 1, 0});
    EnemyBody* boss = At(Boss({2, 1, 0}), {2, 1, 0});
    FireTrapProjectile* p = Throw({0, 1, 0}, walker);
    // Pulled one unit toward the castle from the foot point (2, 0.5).
    const engine::Vector2 w = p->AimPointFor(&walker->transform());
    EXPECT_NEAR((engine::Vector2{2, 0.5f} - w).Magnitude(), 1, 2e-3f);
    // The distance of 1 alone would also fit a shift away from the castle; the smaller x settles
    // the direction.
    EXPECT_LT(w.x, 2);
    // With the pull at zero, AimPointFor returns the bare foot points, so the two heights can be
    // compared directly.
    p->targetedPlantPullTowardsCastle = 0;
    const engine::Vector2 feet = p->AimPointFor(&walker->transform());
    const engine::Vector2 bossFeet = p->AimPointFor(&boss->transform());
    EXPECT_NEAR(feet.y - bossFeet.y, 0.069f, 2e-3f);
}

TEST_F(FireTrapThrowTest, AnAimWithinATenthOfTheThrowerPlantsAtOnceAndASteepAimTakesSeventyFive) {
    EnemyBody* e = At(Still({2, 1.5f, 0}), {2, 1.5f, 0});
    // The foot point (2, 1) pulled a unit toward the castle: the thrower stands right there.
    FireTrapProjectile* probe = Throw({0, 0, 0}, e);
    const engine::Vector2 aim = probe->intendedImpactPosition();
    // 0.05 away is within the limit of 0.1, so the trap is planted during Initialise, with no
    // frame run.
    FireTrapProjectile* p = Throw({aim.x + 0.05f, aim.y, 0}, e);
    EXPECT_TRUE(p->hasPlanted());
    // From 1 to the left and 2 below, the aim lies at about 63 degrees, steeper than 45, and the
    // launch angle becomes 75.
    FireTrapProjectile* steep = Throw({aim.x - 1, aim.y - 2, 0}, e);
    const engine::Vector2 v = steep->GetComponent<engine::Rigidbody2D>()->velocity;
    EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, 75, 0.05f);
}

}  // namespace
