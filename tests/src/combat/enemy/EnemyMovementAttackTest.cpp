/*
 * Covers what an enemy does to the castle: how large a hit is, when it is deducted, and what
 * follows from it. Castle sets the health a hit is measured against, a walker is spawned and
 * turned into another kind by its flags, and the attack methods are then called directly instead
 * of waiting for animations or collisions. Results are read from the castle's health, the screen
 * shaker, the pools, the kill quest and the death event.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/enemy/Projectile.h"
#include "combat/feedback/ScreenShake.h"
#include "economy/CurrencyQuests.h"
#include "eternal/EternalRunModifierService.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "src/eternal/EternalTestRun.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class EnemyAttack : public vtest::CombatField {
protected:
    // A castle whose unbuffed maximum and current health are given.
    void Castle(double maxHealth, double current) {
        life->baseMaxHealth = maxHealth;
        life->maxHealth = 0;  // no ratio to keep
        life->RecalculateMaxHealth();
        // Written last, so that whatever the recalculation leaves in the current health is
        // replaced by the value asked for.
        life->currentHealth = current;
    }
    double Health() const { return life->currentHealth.ToDouble(); }
};

TEST_F(EnemyAttack, HitSizeFollowsTheEnemyKind) {
    EnemyBody* e = ReadyWalker();
    struct Case {
        const char* kind;
        double maxHealth, current, expected;
    };
    // The castle has only 10 health left in the special, splitting and first elite rows, so hits
    // of 50, 42 and 142 cannot be shares of what is left. In the last row the elite share of 142
    // in 1000 would give 0.71 of 5, which is raised to 1.
    const Case cases[] = {
        {"normal, half health", 100000, 50000, 500 + 300},
        {"normal, both parts floored at 1", 100, 20, 1 + 1},
        {"special", 1000, 10, 50},
        {"splitting", 1000, 10, 42},
        {"elite", 1000, 10, 142},
        {"elite, floored at 1", 5, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        // One enemy serves all rows, so each flag is assigned on every pass and none carries over
        // from the row before.
        e->isSpecialEnemy = kind == "special";
        e->canSplit = kind == "splitting";
        // A prefix test, so that both elite rows match.
        e->isElite = kind.rfind("elite", 0) == 0;
        Castle(c.maxHealth, c.current);
        EXPECT_NEAR(e->CalculateDamage().ToDouble(), c.expected, 1e-6);
    }
}

TEST_F(EnemyAttack, BossHitGrowsThroughTheWorldSegments) {
    const std::pair<int, double> cases[] = {{1, 42},      {10, 147.75},  {35, 4864.1},   {36, 5068.4},
                                            {70, 20528},  {90, 37076},   {150, 121647},  {200, 171560}};
    for (auto [world, hit] : cases) {
        SCOPED_TRACE(world);
        // The expected hits are rounded, hence a relative tolerance: 2e-4 allows about 0.03 at
        // 147.75 and about 34 at 171560.
        EXPECT_NEAR(EnemyBody::BossHitForWorld(world).ToDouble() / hit, 1.0, 2e-4);
    }
    // The growth factors are single precision: the whole-number examples round right only so.
    EXPECT_EQ(std::lround(EnemyBody::BossHitForWorld(150).ToDouble()), 121647);
    EXPECT_EQ(std::lround(EnemyBody::BossHitForWorld(200).ToDouble()), 171560);
    EnemyBody* e = ReadyWalker();
    e->isBoss = true;
    // For a boss, CalculateDamage takes the world from the spawner and then applies the
    // percentage: 5068.4 at 50 % is 2534.2.
    spawnerprobe::SetWorldNumber(spawner, 36);
    e->bossDamagePercent = 50;
    EXPECT_NEAR(e->CalculateDamage().ToDouble(), 5068.4 / 2, 1.0);
}

TEST_F(EnemyAttack, MeleeHitEventDeductsOncePerIntervalAndNotWhileHeld) {
    Castle(100000, 100000);
    EnemyBody* e = ReadyWalker();
    life->currentHealth = 50000;
    e->OnAnimationEvent("Hit", "");
    EXPECT_NEAR(Health(), 50000 - 800, 1e-6);
    e->OnAnimationEvent("DealDamage", "");  // within the interval
    EXPECT_NEAR(Health(), 50000 - 800, 1e-6);
    // Opening the interval again leaves the hold as the only thing that can stop the next hit.
    e->nextMeleeDamageTime = 0;
    e->isSnaredOrStunned = true;
    e->DealDamage();
    EXPECT_NEAR(Health(), 50000 - 800, 1e-6);
    EXPECT_EQ(e->meleeHitsDealt, 1);
}

TEST_F(EnemyAttack, BossHitShakesByItsShareOfTheCastle) {
    auto* shaker = engine::GameObject::Create("Shaker")->AddComponent<ScreenShake>();
    shaker->worldTransform = worldRoot;
    Castle(1000, 1000);
    EnemyBody* e = ReadyWalker();
    struct Case {
        double damage;
        float duration, strength;
        int vibrato;
    };
    // 20 % or more saturates; 1 % gives t = 0.05 on the out-expo curve.
    for (const Case& c : {Case{200, 0.18f, 0.10f, 18}, Case{900, 0.18f, 0.10f, 18}, Case{10, 0.1093f, 0.0434f, 10}}) {
        SCOPED_TRACE(c.damage);
        e->TriggerScreenShake(BigDouble(c.damage));
        EXPECT_NEAR(shaker->lastShake.duration, c.duration, 1e-3);
        EXPECT_NEAR(shaker->lastShake.strength, c.strength, 1e-3);
        EXPECT_EQ(shaker->lastShake.vibrato, c.vibrato);
        EXPECT_FLOAT_EQ(shaker->lastShake.randomness, 90);
    }
    // Taken after the direct calls above, so that only the shake started by DealDamage is counted.
    const int before = shaker->shakesStarted;
    e->isBoss = true;
    spawnerprobe::SetWorldNumber(spawner, 1);
    e->DealDamage();
    EXPECT_EQ(shaker->shakesStarted, before + 1);
    EXPECT_NEAR(Health(), 1000 - 42, 1e-6);
}

TEST_F(EnemyAttack, EliteHitCracksTheGroundBelowTheCastleUnderTheWorldRoot) {
    struct Case {
        const char* name;
        const char* poolTag;  // nullptr: the template has no pool id
        bool pooled;
    };
    for (const Case& c : {Case{"pooled", "GroundCrack", true}, Case{"no pool id", nullptr, false},
                          Case{"blank pool tag", "  ", false}}) {
        SCOPED_TRACE(c.name);
        auto* crack = engine::GameObject::CreateTemplate(std::string("Crack ") + c.name);
        if (c.poolTag) {
            auto* id = crack->AddComponent<PooledId>();
            id->tag = c.poolTag;
            id->prewarm = 2;
        }
        Castle(1000, 1000);
        EnemyBody* e = ReadyWalker();
        e->isElite = true;
        e->bodenRissPrefab = crack;
        // The new crack is appended as the last child, so the old count is also its index.
        const int before = worldRoot->transform().childCount();
        e->DealDamage();
        EXPECT_NEAR(Health(), 1000 - 142, 1e-6);
        ASSERT_EQ(worldRoot->transform().childCount(), before + 1);
        engine::GameObject* placed = worldRoot->transform().GetChild(before)->gameObject();
        EXPECT_NEAR(placed->transform().position().x, -3, 1e-5);
        EXPECT_NEAR(placed->transform().position().y, -0.4f, 1e-5);
        EXPECT_TRUE(placed->activeSelf());
        if (c.poolTag) {
            // The test makes no pool for the crack itself, so one under this tag can only have
            // come from the hit. A blank tag must not create a pool, though the crack is still
            // placed.
            EXPECT_EQ(poolManager->HasPool(c.poolTag), c.pooled);
        }
        e->Despawn();
    }
}

TEST_F(EnemyAttack, RangedShotFixesItsHitAtLaunchAndDeductsOnceOnArrival) {
    auto* shotTemplate = engine::GameObject::CreateTemplate("Shot");
    auto* body = shotTemplate->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    shotTemplate->AddComponent<Projectile>();
    poolManager->EnsurePool("Projectile", shotTemplate, 2, true);

    Castle(100000, 50000);
    EnemyBody* e = ReadyWalker(1, {2, 0, 0});
    e->isRanged = true;
    e->PerformRangedAttack();
    Projectile* shot = nullptr;
    // The pool is warmed with two copies, so the launched shot is picked out by its owner.
    for (auto* p : engine::FindObjectsOfType<Projectile>())
        if (p->owner.get() == e) shot = p;
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(shot->damage.ToDouble(), 800, 1e-6);
    const engine::Vector2 v = shot->GetComponent<engine::Rigidbody2D>()->velocity;
    EXPECT_NEAR(v.Magnitude(), 10, 1e-4);
    EXPECT_LT(v.x, 0);  // towards the castle on the left

    // The 800 was worked out from 50000 of 100000 health at launch.
    life->currentHealth = 100000;  // a later castle state does not change the shot
    engine::Collider2D* wall = castleObject->GetComponent<engine::Collider2D>();
    shot->OnTriggerEnter2D(wall);
    shot->OnTriggerEnter2D(wall);  // a second castle collider
    // The deduction follows the contact after a short delay, so health is checked only once these
    // frames have run.
    Frames(15);                    // 0.25 s, past the longest delay
    EXPECT_NEAR(Health(), 100000 - 800, 1e-6);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_FALSE(shot->owner);  // a reused shot never reports the last shooter
}

TEST_F(EnemyAttack, SuicideRunnerExplodesForAShareOfTheUnbuffedMaximumAndLeaves) {
    Castle(1000, 1000);
    EnemyBody* e = ReadyWalker();
    e->isSuicideRunner = true;
    int deaths = 0;
    auto sub = e->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    const int kills = currency->killEnemiesQuest->currentKills;
    e->Explode();
    // The second call must find the runner already gone: one blast takes 5 % of 1000, and health,
    // deaths and kills would all show another.
    e->Explode();
    EXPECT_NEAR(Health(), 950, 1e-6);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(currency->killEnemiesQuest->currentKills, kills + 1);
    EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(EnemyAttack, ARunnerKilledByThornsAnsweringItsBlastDiesOnce) {
    Castle(1000, 1000);
    EnemyBody* e = ReadyWalker();
    e->isSuicideRunner = true;
    // No frame runs between the blast and the checks, so the thorns answer inside Explode. It uses
    // up the stack and kills a runner that is about to die of its own blast, and the two ways to
    // die must count as one.
    life->GainThornsStacks(1);
    int deaths = 0;
    auto sub = e->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    const int kills = currency->killEnemiesQuest->currentKills;
    e->Explode();
    EXPECT_NEAR(Health(), 950, 1e-6);
    EXPECT_EQ(life->GetCurrentThornsStacks(), 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(currency->killEnemiesQuest->currentKills, kills + 1);
    EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(EnemyAttack, RunModifierScalesEveryHitButTheBlast) {
    EternalRunModifierDefinition harsh;
    harsh.Id = EternalRunModifierId::GlassCannon;
    harsh.EnemyDamageMultiplier = 1.5f;
    // The definition is replaced before the run begins, so the run starts with the 1.5 multiplier.
    EternalRunModifierService::SetDefinition(harsh);
    eternaltest::BeginModifierRun(EternalRunModifierId::GlassCannon);
    Castle(100000, 50000);
    EnemyBody* e = ReadyWalker();
    // Half health gives 800 as before, and the modifier makes it 1200.
    EXPECT_NEAR(e->CalculateDamage().ToDouble(), 800 * 1.5, 1e-3);
    life->currentHealth = 100000;
    e->isSuicideRunner = true;
    e->Explode();
    // The blast stays at 5 % of 100000, which is 5000. Scaled by the modifier it would be 7500 and
    // leave 92500.
    EXPECT_NEAR(Health(), 95000, 1e-3);
    // The run and its definitions are static state shared by all tests, so both are put back here.
    eternaltest::EndModifierRun();
    EternalRunModifierService::Reset();
}

}  // namespace
