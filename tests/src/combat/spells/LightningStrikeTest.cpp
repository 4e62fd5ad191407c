/*
 * Checks whom a lightning strike picks, when it hits and what it leaves behind. Target choice is a
 * static search that can be tested without a strike: forced enemy first, then the marked one, then
 * the healthiest in horizontal reach. The other tests spawn a strike, set its spell, damage and
 * options, and only then activate it, since activation chooses the target and, unless a relay
 * delays it, deals the damage at once. Pool reuse, the kill refund, the chain and the relay pause
 * build on that order.
 */
#include <gtest/gtest.h>

#include "state/SpellStats.h"

#include "cards/LegendaryPrefix.h"

#include <memory>
#include <vector>

#include "combat/archer/ChainLightningTemplate.h"
#include "combat/archer/SpellCL.h"
#include "combat/archer/TargetManager.h"
#include "combat/spells/LightningController.h"
#include "combat/spells/LightningTemplate.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "spells/Spell.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManagerBody.h"
#include "SpellActorsTestSupport.h"

using engine::Vector3;

namespace {

class LightningStrike : public spellfxtest::SpellActors {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the archer moved below belongs to it.
        SpellActors::SetUp();
        source = engine::GameObject::Create("Source");
        source->transform().SetPosition({0, 0, 0});
        archer->transform().SetPosition({0, 0, 0});  // the strikes search from the archer
    }
    // The strike comes back not yet activated. It would start by itself on its first frame, so
    // everything must be configured before the first Run.
    static LightningController* Strike() {
        return Spawn(spellfx::LightningStrikeTemplate(), {0, 1.8f, 0})->GetComponent<LightningController>();
    }
    // The name set here is the one the damage meter books under, and the cooldown is what a kill
    // shortens.
    static SpellInstanceRef Copy(float cooldown) {
        auto spell = std::make_shared<Spell>();
        spell->spellName = "Lightning";
        spell->rarity = SpellRarity::Epic;
        auto s = std::make_shared<SpellInstance>(spell, 0, 1, 4);
        s->currentCooldown = cooldown;
        return s;
    }
    EnemyMovement* Resolve(float range = 3, EnemyMovement* forced = nullptr, bool strict = false) const {
        return LightningController::ResolveLightningTarget(&source->transform(), range, forced, strict);
    }
    engine::GameObject* source = nullptr;
};

TEST_F(LightningStrike, ReachIsHorizontalOnly) {
    struct Case {
        Vector3 at;
        bool inReach;
    };
    // The edge itself counts as in reach: 3.0 is hit and 3.01 is not, while a height of 9 makes no
    // difference.
    for (const Case& k : {Case{{3.0f, 6, 0}, true}, Case{{-3.0f, -4, 0}, true}, Case{{0, 9, 0}, true},
                          Case{{3.01f, 0, 0}, false}, Case{{-3.01f, 0.5f, 0}, false}}) {
        SCOPED_TRACE(::testing::Message() << "x " << k.at.x << " y " << k.at.y);
        EnemyBody* e = At(Still(k.at), k.at);
        EXPECT_EQ(Resolve(), k.inReach ? e : nullptr);
        // Removed before the next case, or an enemy in reach would still be found when nobody is
        // expected.
        e->Despawn();
        Frame();
    }
}

TEST_F(LightningStrike, TheHealthiestIsChosenTheFirstOnATieAndNobodyAtZero) {
    EnemyBody* low = At(Still({1, 0, 0}), {1, 0, 0});
    EnemyBody* first = At(Still({-1, 0, 0}), {-1, 0, 0});
    EnemyBody* second = At(Still({2, 0, 0}), {2, 0, 0});
    // The weakest enemy is spawned first, so a search that merely took the first in the list would
    // fail here.
    low->currentHealth = 50;
    first->currentHealth = second->currentHealth = 80;
    EXPECT_EQ(Resolve(), first);
    // The forced one comes first while it is valid, the marked one next.
    EXPECT_EQ(Resolve(3, low), low);
    auto* marks = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    // Marks the enemy that lost the tie, which shows that the mark outranks the healthiest.
    marks->SetTarget(second);
    EXPECT_EQ(Resolve(), second);
    // The mark is cleared first, so the search by health alone decides the last check.
    marks->SetTarget(nullptr);
    for (EnemyBody* e : {low, first, second}) e->currentHealth = 0;
    EXPECT_EQ(Resolve(), nullptr);
}

TEST_F(LightningStrike, AStrictStrikeAtAnEnemyOutOfReachHitsNobody) {
    EnemyBody* far = At(Still({5, 0, 0}), {5, 0, 0});
    EnemyBody* near = At(Still({1, 0, 0}), {1, 0, 0});
    EXPECT_EQ(Resolve(3, far, true), nullptr);
    EXPECT_EQ(Resolve(3, far, false), near) << "not strict: another one is fine";
    // A target stands in easy reach, so a strike that fell back on another enemy would show up as
    // damage to it.
    LightningController* s = Strike();
    s->SetForcedTarget(far, true);
    s->SetSpellInstance(Copy(0));
    s->Activate();
    EXPECT_EQ(s->lineRenderer->positionCount(), 0) << "nothing drawn";
    Run(0.5f);
    EXPECT_EQ(Taken(far), 0);
    EXPECT_EQ(Taken(near), 0);
    // The total reaches 1.1 s, past the strike's duration of 1 s: a strike without a target must
    // still go back.
    Run(0.6f);
    EXPECT_FALSE(s->gameObject()->activeSelf()) << "it still ends after its duration";
}

TEST_F(LightningStrike, OneHitPerActivationWithTheSpellsNameAndABoltFromTheSky) {
    EnemyBody* e = At(Still({1, 0.5f, 0}), {1, 0.5f, 0});
    LightningController* s = Strike();
    s->SetSpellInstance(Copy(0));
    s->SetDamageFromManager(100);
    s->Activate();
    // The second call must do nothing; 200 damage would mean it struck twice.
    s->Activate();
    Run(0.2f);
    EXPECT_NEAR(Taken(e), 100, 1e-4);
    EXPECT_NEAR(meter->TotalFor("Lightning").ToDouble(), 100, 1e-4);
    // The bolt has as many inner points as its jaggedness, plus one at each end.
    ASSERT_EQ(s->lineRenderer->positionCount(), s->jaggedness + 2);
    EXPECT_NEAR(s->lineRenderer->GetPosition(0).y, s->spawnHeight, 1e-4);
    // The top of the bolt is shifted sideways at random, measured from the enemy's x of 1.
    EXPECT_LE(std::fabs(s->lineRenderer->GetPosition(0).x - 1), s->searchRange + 1e-4);
    ASSERT_NE(s->lightningLight, nullptr);
    EXPECT_TRUE(s->lightningLight->enabled()) << "the impact is lit";

    // Set up by nobody: the strike runs by itself on its first frame, flagged unknown.
    LightningController* stray = Strike();
    stray->SetDamageFromManager(10);
    Run(0.1f);
    EXPECT_TRUE(stray->activated);
    EXPECT_GT(meter->TotalFor("Lightning (Unknown)").ToDouble(), 0);
}

TEST_F(LightningStrike, AKillCutsTheRemainingCooldownByTheKillFraction) {
    EnemyBody* e = At(Still({1, 0, 0}), {1, 0, 0});
    // 10 health against 100 damage makes sure the strike kills.
    e->currentHealth = 10;
    SpellInstanceRef copy = Copy(10);
    LightningController* s = Strike();
    s->SetSpellInstance(copy);
    s->SetDamageFromManager(100);
    s->cooldownReductionOnKillPct = 0.30f;
    s->Activate();
    EXPECT_TRUE(e->isDead);
    // Killing takes 30 % off what is left: 10 * (1 - 0.30) = 7. No time is run, so none of the
    // drop is ordinary cooldown.
    EXPECT_NEAR(copy->currentCooldown, 7, 1e-4);
}

TEST_F(LightningStrike, AStrikeTakenAgainFromThePoolIsNotEndedByItsLastLifesReturn) {
    // A pool of one copy makes the second spawn reuse the first object, on which a leftover timer
    // could act.
    poolManager->EnsurePool("LightningStrike", spellfx::LightningStrikeTemplate(), 1, false);
    At(Still({1, 0, 0}), {1, 0, 0});
    engine::GameObject* g = poolManager->SpawnFromPool("LightningStrike", {0, 1.8f, 0}, 0);
    ASSERT_NE(g, nullptr);
    g->GetComponent<LightningController>()->Activate();  // its return is due at 1 s
    Run(0.5f);
    poolManager->ReturnToPool(g);  // cleared off the field early
    ASSERT_EQ(poolManager->SpawnFromPool("LightningStrike", {0, 1.8f, 0}, 0), g) << "the same copy, its next life";
    auto* again = g->GetComponent<LightningController>();
    EXPECT_FALSE(again->activated);
    again->Activate();
    // 1.2 s after the first activation but only 0.7 s into the second, so a return left over from
    // the first life would already have ended it.
    Run(0.7f);  // past the first life's return
    EXPECT_TRUE(g->activeSelf());
    EXPECT_TRUE(again->lightningLight->enabled()) << "nor is its impact light put out by the old timer";
    // 1.1 s into the second life, its own return has come.
    Run(0.4f);
    EXPECT_FALSE(g->activeSelf());
}

TEST_F(LightningStrike, WithTheForkOnAHitStartsAChainFromTheEnemy) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    spells->SetChainLightning(chainlightning::ChainLightningTemplate(), spells->GetBaseChainLightningAmount());
    SpellStats::SetSpellPrefixValue(1, static_cast<int>(LegendaryPrefix::LightningFork), 1);  // worn
    // The worn prefix is written to SpellStats first; the sync lets the manager pick it up before
    // the strike lands.
    spells->SyncStats();
    EnemyBody* hit = At(Still({1, 0, 0}), {1, 0, 0});
    EnemyBody* next = At(Still({1.8f, 0.4f, 0}), {1.8f, 0.4f, 0});
    LightningController* s = Strike();
    s->SetSpellInstance(Copy(0));
    s->SetDamageFromManager(100);
    s->Activate();
    Run(0.5f);
    EXPECT_GT(Taken(next), 0) << "the chain reached the neighbour";
    // The strike hits one enemy only, so the 15 here comes from the chain alone.
    EXPECT_NEAR(Taken(next), 15, 1e-4);
    EXPECT_NEAR(Taken(hit), 100 + 15, 1e-4) << "the strike, then the chain's first link";
}

// Describes one outcome: whether the target dies during the pause, whether the strike may choose
// again, and which of the two enemies should be hit.
struct RelayCase {
    bool targetDies;
    bool retarget;
    bool firstHit, otherHit;
};

class LightningRelay : public LightningStrike, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(LightningRelay, TheBoltWaitsAtTheRelayPointThenHitsWhoIsLeft) {
    const RelayCase k = GetParam();
    EnemyBody* first = At(Still({1, 0, 0}), {1, 0, 0});
    EnemyBody* other = At(Still({-1, 0, 0}), {-1, 0, 0});
    other->currentHealth = 10;  // the lower health: the first is chosen
    const double otherFull = 10;
    LightningController* s = Strike();
    s->SetSpellInstance(Copy(0));
    // Less than the other enemy's 10 health, so a hit lowers that health without killing it.
    s->SetDamageFromManager(5);
    s->SetForcedTarget(first, true);
    // Holds the bolt for 0.3 s; the two runs below stop at 0.15 s, inside the pause, and at 0.45
    // s, after it.
    s->SetRelayPoint({0, 4, 0}, 0.3f);
    s->SetRetargetOnImpactLoss(k.retarget);
    s->Activate();
    EXPECT_NEAR(s->transform().position().y, 4, 1e-4) << "it starts at the relay point";
    Run(0.15f);
    EXPECT_EQ(s->lineRenderer->positionCount(), 0) << "no bolt during the pause";
    EXPECT_EQ(Taken(first), 0);
    // Kills the chosen target while the bolt is still waiting, which is the loss that retargeting
    // answers.
    if (k.targetDies) first->TakeDamage(spellfxtest::SpellActors::kHealth * 2, "Test");
    Run(0.3f);
    // A target killed by the test has lost health anyway, so its damage says nothing about the
    // bolt.
    if (!k.targetDies) {
        EXPECT_EQ(Taken(first) > 0, k.firstHit);
    }
    EXPECT_EQ(other->currentHealth.ToDouble() < otherFull, k.otherHit);
    // A bolt is drawn only if somebody was hit; with the target dead and no retargeting the line
    // stays empty.
    EXPECT_EQ(s->lineRenderer->positionCount() > 0, k.firstHit || k.otherHit);
}

// In order: the target lives and is hit; it dies and nobody is hit; it dies and the other enemy is
// hit instead.
INSTANTIATE_TEST_SUITE_P(Cases, LightningRelay,
                         ::testing::Values(RelayCase{false, false, true, false}, RelayCase{true, false, false, false},
                                           RelayCase{true, true, false, true}));

}  // namespace
