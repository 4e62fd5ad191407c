/*
 * Checks how the castle gains thorns stacks and how it spends them on attackers. Stacks come from
 * timed generation or from GainThornsStacks, up to a cap. A hit that reaches health spends one
 * stack on the attacker, while activating invulnerability with a bulwark bonus takes all stacks
 * and stores them for a single reflection. Attackers get a huge health value so they survive, and
 * expected damage is passed through the same enemy's TakeDamage, since its intake may change the
 * amount. Game over and the run loop's resets are covered too.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "src/combat/CombatTestField.h"
#include "combat/enemy/EnemyMovement.h"
#include "run/EnemySpawner.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class CastleThorns : public vtest::CombatField {
protected:
    void Castle(double maxHealth) {
        life->baseMaxHealth = maxHealth;
        life->maxHealth = 0;
        life->RecalculateMaxHealth();
        life->currentHealth = maxHealth;
    }
    // What the enemy's intake makes of a thorns hit of that size.
    double Received(EnemyMovement* e, double amount) {
        // The measuring hit really costs the enemy health, so call this after the thorns damage
        // under test has been read.
        const BigDouble before = e->currentHealth;
        e->TakeDamage(amount, "Thorns");
        return (before - e->currentHealth).ToDouble();
    }
    void Run(float seconds) {
        // The small margin keeps rounding in the summed steps from adding one more frame than
        // asked for.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) Frame(0.05f);
    }
};

// The cooldown is 15 s minus the reduction, never below 1: 15 - 5 = 10, while a reduction of 20
// would give -5 and yields 1.
TEST_F(CastleThorns, CooldownHasAFloorOfOneSecond) {
    const std::pair<int, float> cases[] = {{0, 15}, {5, 10}, {14, 1}, {20, 1}};
    for (auto [reduction, seconds] : cases) {
        CastleStats::SetThornsCooldownReduction(reduction);
        EXPECT_FLOAT_EQ(life->CurrentThornsCooldown(), seconds) << reduction;
    }
}

TEST_F(CastleThorns, GenerationGivesAStackAtOnceThenOnePerCooldownAndOffSpendsAll) {
    CastleStats::SetThornsCooldownReduction(5);
    CastleStats::SetThornsActive(true);
    life->SyncStats();
    EXPECT_EQ(life->GetCurrentThornsStacks(), 1);
    // The two runs stand on either side of the 10 s cooldown: 9.9 s give nothing new and 10.1 s
    // give the second stack.
    Run(9.9f);
    EXPECT_EQ(life->GetCurrentThornsStacks(), 1);
    Run(0.2f);
    EXPECT_EQ(life->GetCurrentThornsStacks(), 2);
    CastleStats::SetThornsActive(false);
    life->SyncStats();
    EXPECT_EQ(life->GetCurrentThornsStacks(), 0);
    // More than a full cooldown passes, to show that switching off stops the generation as well as
    // emptying the stacks.
    Run(11);
    EXPECT_EQ(life->GetCurrentThornsStacks(), 0);
}

TEST_F(CastleThorns, GainAtTheCapStillRaisesAndGrowthBonusMovesTheCap) {
    std::pair<int, int> last{-1, -1};
    auto sub = life->OnThornsStacksChanged.Subscribe([&](int c, int m) { last = {c, m}; });
    life->GainThornsStacks(30);
    life->GainThornsStacks(5);
    EXPECT_EQ(last, (std::pair{30, 30}));
    // The bonus lifts the cap from 30 to 40, which makes room for ten more stacks.
    life->SetThornGrowthBonus(10);
    life->GainThornsStacks(10);
    EXPECT_EQ(last, (std::pair{40, 40}));
    // Taking the bonus away trims the 40 stacks to the lower cap at once and tells the listeners.
    life->SetThornGrowthBonus(0);
    EXPECT_EQ(last, (std::pair{30, 30}));
}

TEST_F(CastleThorns, HitsThatReachHealthSpendOneStackOnTheAttacker) {
    Castle(1000);
    EnemyMovement* e = enemyprobe::Face(ReadyWalker());
    e->currentHealth = 1e9;
    life->GainThornsStacks(3);
    CastleStats::ApplyArmorCardStats(1, 0, 0, 0, 0, 0, 50, 0);
    life->ApplyShield(100, false);
    // Leaves 50 of the shield, so the next hit of 100 is half absorbed and takes 50 health.
    life->DeductLife(50, e);  // all in the shield
    EXPECT_EQ(life->GetCurrentThornsStacks(), 3);
    const BigDouble before = e->currentHealth;
    life->DeductLife(100, e);  // 50 through: health 950
    EXPECT_EQ(life->GetCurrentThornsStacks(), 2);
    const double thorns = (before - e->currentHealth).ToDouble();
    EXPECT_GT(thorns, 0);
    // The damage is based on the health left after the hit, raised by the armour card's 50
    // percent: 950 x 1.5 = 1425.
    EXPECT_NEAR(thorns, Received(e, 950 * 1.5), 1e-6);
}

TEST_F(CastleThorns, BulwarkSpendsTheStacksOnInvulnerabilityAndReflectsOnce) {
    Castle(1000);
    EnemyMovement* e = enemyprobe::Face(ReadyWalker());
    e->currentHealth = 1e9;
    life->SetThornedBulwarkBonus(50);
    life->GainThornsStacks(12);
    // Moves the 12 stacks into the bulwark's store, where the first dropped hit finds them.
    life->ActivateInvulnerability(5);
    EXPECT_EQ(life->GetCurrentThornsStacks(), 0);
    EXPECT_TRUE(life->thornedBulwarkWindowActive);
    BigDouble before = e->currentHealth;
    life->DeductLife(10, e);
    const double reflected = (before - e->currentHealth).ToDouble();
    EXPECT_GT(reflected, 0);
    // 1000 health x 12 stored stacks x 0.5 bonus = 6000.
    EXPECT_NEAR(reflected, Received(e, 1000 * 12 * 0.5), 1e-6);
    EXPECT_DOUBLE_EQ(life->currentHealth.ToDouble(), 1000);
    before = e->currentHealth;
    life->DeductLife(10, e);  // no stacks gained since: nothing
    EXPECT_EQ(e->currentHealth, before);
}

TEST_F(CastleThorns, ThornsSwitchedOnBeforeTheCastleStartsGrowAtOneRate) {
    auto* other = engine::GameObject::Create("LaterCastle")->AddComponent<LifeManager>();
    CastleStats::SetThornsActive(true);  // written before the castle's first frame
    Frame();
    EXPECT_EQ(other->GetCurrentThornsStacks(), 1);
    // Just past one default cooldown of 15 s. A second timer running beside the first would show
    // up here as an extra stack.
    Run(15.1f);
    EXPECT_EQ(other->GetCurrentThornsStacks(), 2);
    CastleStats::SetThornsActive(false);
    other->SyncStats();
    // Switching on again grants the immediate stack and starts one new cooldown, so 15.1 s later
    // the count is 2 once more.
    CastleStats::SetThornsActive(true);
    other->SyncStats();
    Run(15.1f);
    EXPECT_EQ(other->GetCurrentThornsStacks(), 2);
}

// The attacker must still be active and alive at the moment of the answer. Otherwise the hit still
// lands on the castle, but neither the stacks nor the enemy change.
TEST_F(CastleThorns, AttackersNoLongerOnTheFieldTakeNoThornsAndSpendNoStack) {
    Castle(1000);
    const std::pair<const char*, void (*)(EnemyMovement*)> cases[] = {
        {"back in its pool", [](EnemyMovement* e) { e->Despawn(); }},
        {"dying", [](EnemyMovement* e) { e->isDead = true; }},
    };
    for (auto [what, leave] : cases) {
        SCOPED_TRACE(what);
        EnemyMovement* e = enemyprobe::Face(ReadyWalker());
        e->currentHealth = 1e9;
        life->currentHealth = 1000;
        // Each case starts from no stacks, whatever the previous one left behind.
        life->ResetThorns();
        life->GainThornsStacks(3);
        leave(e);
        const BigDouble before = e->currentHealth;
        life->DeductLife(10, e);
        EXPECT_EQ(life->GetCurrentThornsStacks(), 3);
        EXPECT_EQ(e->currentHealth, before);

        // A dropped hit keeps the bulwark armed for an attacker that is still there.
        life->SetThornedBulwarkBonus(50);
        life->ActivateInvulnerability(5);
        life->DeductLife(10, e);
        EXPECT_TRUE(life->thornedBulwarkWindowActive);
        EXPECT_EQ(life->thornedBulwarkConsumedStacks, 3);
        EXPECT_EQ(e->currentHealth, before);
        life->SetThornedBulwarkBonus(0);
        // Outlasts the 5 s of invulnerability; without this the next case's first hit would be
        // dropped instead of reaching health.
        Run(5.1f);
    }
}

TEST_F(CastleThorns, TheFatalHitsAttackerClearedByTheGameOverTakesNoThorns) {
    Castle(100);
    EnemyMovement* e = enemyprobe::Face(ReadyWalker());
    e->currentHealth = 1e9;
    life->GainThornsStacks(2);
    // The game over inside this call deactivates the attacker before the thorns answer is due, so
    // both stacks are kept and the enemy's health stays as it was.
    life->DeductLife(1000, e);
    EXPECT_FALSE(e->gameObject()->activeInHierarchy());  // the run loop cleared the field
    EXPECT_EQ(life->GetCurrentThornsStacks(), 2);
    EXPECT_DOUBLE_EQ(e->currentHealth.ToDouble(), 1e9);
}

TEST_F(CastleThorns, TheBossWaveResetOfTheRunLoopAlsoDisarmsTheBulwark) {
    Castle(1000);
    std::pair<int, int> last{-1, -1};
    auto sub = life->OnThornsStacksChanged.Subscribe([&](int c, int m) { last = {c, m}; });
    life->SetThornedBulwarkBonus(50);
    life->GainThornsStacks(4);
    life->ActivateInvulnerability(5);
    ASSERT_TRUE(life->thornedBulwarkWindowActive);
    // Gained while the window is open, so the reset has two things to remove: these 2 stacks and
    // the 4 already stored in the bulwark.
    life->GainThornsStacks(2);
    spawnerprobe::ResetCastleThorns(spawner);
    EXPECT_EQ(last, (std::pair{0, 30}));
    EXPECT_FALSE(life->thornedBulwarkWindowActive);
    EXPECT_EQ(life->thornedBulwarkConsumedStacks, 0);
}

}  // namespace
