/*
 * Puts tornados among held enemies and checks their damage, slow, lift, chase and end. Slow and
 * lift come from worn prefix values, which reach a tornado through the manager, so a test sets the
 * value, calls SyncStats and only then spawns. Damage has two sources, a hit on entry and a shared
 * tick every half second. What a tornado has borrowed, lifted enemies and its trail group, must be
 * given back when it is disabled or its life ends.
 */
#include "combat/spells/TornadoMovement.h"

#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include "combat/enemy/EnemyBody.h"
#include "combat/feedback/DamageText.h"
#include "combat/spells/FieldEffectTemplates.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class TornadoTest : public spellfxtest::SpellActors {
protected:
    // The manager is made after the base field is up and exists in every test, since the tornado
    // gets its slow and lift strength from it.
    void SetUp() override {
        SpellActors::SetUp();
        spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    }
    // A tornado standing still (no chase) with its foot on `foot`: 1000 a second, 500 a tick.
    TornadoMovement* Standing(Vector3 foot) {
        // The tornado's own position lies 0.55 above its foot, so the spawn is raised by that
        // much. Speed is zeroed before the first frame, or it would start to chase.
        auto* t = Spawn(spellfx::TornadoTemplate(), {foot.x, foot.y + 0.55f, 0})->GetComponent<TornadoMovement>();
        t->moveSpeed = 0;
        t->Initialise(1000, 0, "Tornado", SpellRarity::Epic);
        return t;
    }
    // Counts only the references that still lead to an object, as an entry of the pool can be
    // empty.
    static int Cached() {
        int n = 0;
        for (const auto& r : TornadoMovement::DetachedTrailContainerPool()) n += r.get() != nullptr;
        return n;
    }
    SpellManager* spells = nullptr;
};

TEST_F(TornadoTest, AnEnemyInsideIsHitWithANumberOnEntryThenEveryTickWithout) {
    EnemyBody::showDamageText = true;
    EnemyBody* e = At(Still({0, 0, 0}), {0, 0, 0});
    TornadoMovement* t = Standing({0, 0, 0});
    EXPECT_NEAR(t->damagePerTick().ToDouble(), 500, 1e-9) << "half the damage base a tick";
    Run(0.1f);
    EXPECT_NEAR(Taken(e), 500, 1e-6);
    EXPECT_EQ(DamageText::ActiveCount(), 1) << "the entry shows its number";
    Run(1.05f);  // ticks at 0.5 s and 1.0 s; the entry's number has faded by now
    // The entry hit and two ticks: 3 * 500.
    EXPECT_NEAR(Taken(e), 1500, 1e-6);
    EXPECT_EQ(DamageText::ActiveCount(), 0) << "ticks show no number";

    // Out: the ticks stop with the last enemy; back in: a new entry hit, the ticks start again.
    e->transform().SetPosition({4, 0, 0});
    // Longer than one tick, so a tick loop that had kept running would show up as damage.
    Run(0.6f);
    EXPECT_FALSE(t->isDamaging());
    EXPECT_NEAR(Taken(e), 1500, 1e-6);
    e->transform().SetPosition({0, 0, 0});
    Run(0.1f);
    EXPECT_NEAR(Taken(e), 2000, 1e-6);
    EXPECT_TRUE(t->isDamaging());
    Run(0.5f);
    // 500 for coming back in and 500 for the first tick of the restarted loop.
    EXPECT_NEAR(Taken(e), 2500, 1e-6);

    // One that dies inside is dropped at the next tick.
    e->currentHealth = 1;
    Run(0.5f);
    EXPECT_TRUE(e->isDead);
    // Takes in one more tick, the one that finds the dead enemy, drops it and ends the loop
    // because nobody is left.
    Run(0.55f);
    EXPECT_EQ(t->enemiesInside(), 0);
    EXPECT_FALSE(t->isDamaging());
}

TEST_F(TornadoTest, TheSlowFollowsTheManagersPercentUpToEightyAndNoneAtZero) {
    struct Case {
        float percent;
        float multiplier;
    };
    // The multiplier is what remains of the speed: 50 percent leaves 0.5, while 95 is cut to 80
    // and leaves 0.2.
    for (const Case& k : {Case{0, 1}, Case{50, 0.5f}, Case{95, 0.2f}}) {
        SCOPED_TRACE(k.percent);
        SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoSlow), k.percent);  // worn
        spells->SyncStats();
        EnemyBody* e = At(Still({0, 0, 0}), {0, 0, 0});
        TornadoMovement* t = Standing({0, 0, 0});
        Run(0.1f);
        EXPECT_NEAR(e->movementSlowMultiplier, k.multiplier, 1e-5f);
        if (k.percent > 0) {
            // Longer than the half second between ticks, so a slow renewed by each tick does not
            // lapse in between.
            EXPECT_NEAR(e->movementSlowDuration, 0.625f, 1e-5f);
        }
        // Tornado and enemy both go before the next case, so its enemy meets just one tornado with
        // the new percentage.
        t->gameObject()->SetActive(false);
        e->ReturnToPool();
        Run(0.1f);
    }
}

TEST_F(TornadoTest, TheLiftStunsAndSwirlsEachNonBossOncePerLifeNeverABossOrAPortal) {
    // The worn value is the lift's length in seconds, which is also how long the stun holds.
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoLift), 1.0f);  // a worn lift
    spells->SyncStats();
    EnemyBody* walker = At(Still({0.3f, 0, 0}), {0.3f, 0, 0});
    EnemyBody* boss = At(Boss({-0.3f, 0, 0}), {-0.3f, 0, 0});
    EnemyBody* portal = At(Still({0, 0.2f, 0}), {0, 0.2f, 0});
    portal->isPortal = true;
    EnemyBody* snared = At(Still({0, -0.2f, 0}), {0, -0.2f, 0});
    // An enemy already held refuses the stun, and without the stun there is no lift.
    ASSERT_TRUE(snared->TryApplySnare(0.3f, snared->transform().position()));
    auto* t = Spawn(spellfx::TornadoTemplate(), {0, 0.3f, 0})->GetComponent<TornadoMovement>();
    t->moveSpeed = 0;
    // No damage, so whatever happens to the enemies comes from the lift alone.
    t->Initialise(0, 0, "Tornado", SpellRarity::Epic);
    Frame();
    EXPECT_TRUE(t->HasLifted(walker));
    EXPECT_NEAR(StunLeft(walker), 1.0f, 0.05f);
    EXPECT_FALSE(boss->isSnaredOrStunned);
    EXPECT_FALSE(portal->isSnaredOrStunned);
    EXPECT_FALSE(t->HasLifted(snared)) << "its stun was refused while the snare held";
    const float walkerStartY = walker->transform().position().y;
    // Outlasts the 0.3 s snare. The refused enemy must not have been marked as lifted, or it would
    // never get its turn.
    Run(0.4f);
    EXPECT_TRUE(t->HasLifted(snared)) << "tried again once the snare ran out";
    EXPECT_NE(walker->transform().position().y, walkerStartY) << "swirled round the orbit";

    // The late lift began at about 0.3 s and lasts 1 s; 1.6 s have passed by the end of this run.
    Run(1.2f);  // every lift is over
    EXPECT_EQ(t->liftsRunning(), 0);
    // Gives the tornado time for a second lift on an enemy still inside it, which must not come.
    Run(0.5f);
    EXPECT_FALSE(walker->isSnaredOrStunned) << "one lift per tornado life";
    EXPECT_FALSE(t->HasLifted(boss));
    EXPECT_FALSE(t->HasLifted(portal));

    // A second tornado lifts it again.
    auto* second = Spawn(spellfx::TornadoTemplate(), walker->transform().position() + Vector3{0, 0.2f, 0})
                       ->GetComponent<TornadoMovement>();
    second->moveSpeed = 0;
    Frame();
    EXPECT_TRUE(second->HasLifted(walker));
}

TEST_F(TornadoTest, DisabledMidLiftItPutsTheLiftedBackAtTheirHeight) {
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::TornadoLift), 2.0f);
    spells->SyncStats();
    EnemyBody* e = At(Still({0.5f, 0, 0}), {0.5f, 0, 0});
    auto* t = Spawn(spellfx::TornadoTemplate(), {0, 0.5f, 0})->GetComponent<TornadoMovement>();
    t->moveSpeed = 0;
    // A quarter of the two-second lift, so the enemy is surely off the ground when the tornado is
    // taken away.
    Run(0.5f);
    ASSERT_EQ(t->liftsRunning(), 1);
    const Vector3 inAir = e->transform().position();
    ASSERT_GT(inAir.y, 0.05f);
    spells->Register(SpellManager::FieldKind::Tornado, t->gameObject());
    // Clearing disables the tornado in the middle of its lift. Nothing would carry the lift on
    // after that, so the enemy's height has to be restored at once.
    spells->ClearAllTrackedProjectiles();
    EXPECT_FALSE(t->gameObject()->activeInHierarchy());
    EXPECT_NEAR(e->transform().position().y, 0, 1e-5f);
    EXPECT_NEAR(e->transform().position().x, inAir.x, 1e-5f) << "its x is kept";
    EXPECT_EQ(t->liftsRunning(), 0);
}

TEST_F(TornadoTest, ItChasesTheNearestEnemyAndEndsWithItsLifeFadingAndLeavingItsTrails) {
    EnemyBody* far = At(Still({3, 0, 0}), {3, 0, 0});
    EnemyBody* near = At(Still({-1, 0, 0}), {-1, 0, 0});
    auto* t = Spawn(spellfx::TornadoTemplate(), {0, 1, 0})->GetComponent<TornadoMovement>();
    spells->Register(SpellManager::FieldKind::Tornado, t->gameObject());
    t->Initialise(1000, 0.5f, "Tornado", SpellRarity::Epic);
    EXPECT_FLOAT_EQ(t->lifetime, 5.5f) << "base and the level's bonus";
    ASSERT_NE(t->trailGroup(), nullptr);
    EXPECT_TRUE(t->trailGroup()->transform().IsChildOf(&t->transform()));
    Run(0.6f);
    EXPECT_NEAR(t->transform().position().x, -1, 0.06f) << "on the nearer one";
    // The enemy stands at y = 0, so the chase aims 0.7 above it.
    EXPECT_NEAR(t->transform().position().y, 0.7f, 0.06f) << "its aim sits above the enemy";
    Run(0.2f);
    EXPECT_GT(Taken(near), 0);
    EXPECT_EQ(Taken(far), 0);

    auto* sprite = t->GetComponent<engine::SpriteRenderer>();
    // 0.8 s have run already, which brings the tornado to 5.25 s of its 5.5 s. The fade takes the
    // last half second, so the alpha is about 0.5.
    Run(5.5f - 0.8f - 0.25f);  // half-way through the fade
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.06f);
    // Held here because the group outlives its tornado and is looked at after the two have parted.
    engine::GameObject* trails = t->trailGroup();
    const int cachedBefore = Cached();  // the pool's warm copies have left theirs there
    Run(0.35f);
    EXPECT_FALSE(t->gameObject()->activeInHierarchy());
    EXPECT_TRUE(spells->Tracked(SpellManager::FieldKind::Tornado).empty());
    EXPECT_TRUE(trails->activeInHierarchy()) << "the trails fade where the tornado vanished";
    EXPECT_FALSE(trails->transform().IsChildOf(&t->transform()));
    Run(1.5f);
    EXPECT_FALSE(trails->activeSelf());
    EXPECT_EQ(Cached(), cachedBefore + 1) << "cached for the next tornado";

    // The next tornado takes the cached group instead of a new copy.
    auto* next = Spawn(spellfx::TornadoTemplate(), {0, 1, 0})->GetComponent<TornadoMovement>();
    // The same object as before, and the count falls back by one: the group has left the cache
    // while it is in use.
    EXPECT_EQ(next->trailGroup(), trails);
    EXPECT_EQ(Cached(), cachedBefore);
}

TEST_F(TornadoTest, WithNoEnemiesItStandsStillAndALifeOfZeroEndsOnTheNextFrame) {
    auto* t = Spawn(spellfx::TornadoTemplate(), {0, 1.8f, 0})->GetComponent<TornadoMovement>();
    Run(0.5f);
    EXPECT_EQ(t->currentTarget(), nullptr);
    EXPECT_NEAR(t->transform().position().y, 1.8f, 1e-6f);
    // The bonus of -5 cancels the base life of 5 s. The tornado must not vanish inside Initialise,
    // while its caller still works with it, but on the following frame.
    t->Initialise(1000, -5, "Tornado", SpellRarity::Epic);
    EXPECT_TRUE(t->gameObject()->activeInHierarchy());
    Frame();
    EXPECT_FALSE(t->gameObject()->activeInHierarchy());
}

}  // namespace
