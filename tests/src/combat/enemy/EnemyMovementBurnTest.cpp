/*
 * Covers burning and splitting, the two enemy effects that reach beyond a single hit. The burn
 * tests add stacks to a walker that stands still with a million health, step time and read the
 * health lost, then kill it to see where the burn spreads, and also check the flame and the icon.
 * The split tests kill a splitter, wait out its swell and follow the children until they land.
 * Chances are set to 1 where the outcome must be certain, and leftovers from one case are removed
 * or counted so that they don't affect the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "combat/enemy/BurnStackIndicator.h"
#include "combat/enemy/StatusIndicatorManager.h"
#include "economy/CurrencyQuests.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "run/EnemySpawner.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;
using engine::Vector3;

namespace {

class Burn : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        archer->baseDamage = 100;  // expected hit 100: no crits
        // The new base damage counts only once the attack damage has been worked out again from
        // it.
        archer->RecalculateAttackDamage();
    }

    EnemyBody* StillAt(Vector3 at) {
        EnemyBody* e = ReadyWalker(1, at);
        e->canMove = false;
        e->transform().SetPosition(at);  // undo the one step it walked
        // Large enough that no burn here kills the enemy. Lost measures from the same number, so
        // the two must change together.
        e->maxHealth = e->currentHealth = 1e6;
        return e;
    }

    double Lost(EnemyBody* e) const { return 1e6 - e->currentHealth.ToDouble(); }
};

TEST_F(Burn, AddsAtLeastOneStackAndTheEmpoweredExtraOne) {
    struct Case {
        int asked;
        float extraChance;
        int added;
    };
    // Requests of 0 and -5 are both raised to one stack. An extra chance of 1 is certain and turns
    // 3 into 4.
    for (Case k : {Case{0, 0, 1}, Case{3, 0, 3}, Case{3, 1, 4}, Case{-5, 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << k.asked << " stacks, extra chance " << k.extraChance);
        archer->empoweredBurnExtraStackChance = k.extraChance;
        EnemyBody* e = StillAt({0, 0, 0});
        EXPECT_TRUE(e->TryAddBurnStack(k.asked, false));
        EXPECT_EQ(e->BurnStacks(), k.added);
        EXPECT_TRUE(e->isBurning);
        e->Despawn();
    }
    EnemyBody* dead = StillAt({0, 0, 0});
    dead->isDead = true;
    EXPECT_FALSE(dead->TryAddBurnStack(2, true));
    EXPECT_EQ(dead->BurnStacks(), 0);
}

TEST_F(Burn, TicksTenTimesASecondInProportionToStacksAndPausesWhileInvincible) {
    EnemyBody* e = StillAt({0, 0, 0});
    e->TryAddBurnStack(10, false);
    Frame(0.05f);  // the first tick comes one frame later
    // Each stack ticks for 1 % of the expected hit of 100, so ten stacks take 10 per tick.
    EXPECT_NEAR(Lost(e), 10, 1e-6);
    Frames(20, 0.05f);  // one more second: ten more ticks
    EXPECT_NEAR(Lost(e), 110, 1e-6);
    EXPECT_EQ(meter->TotalFor("Burn"), BigDouble(110));

    e->isInvincible = true;
    Frames(20, 0.05f);
    EXPECT_NEAR(Lost(e), 110, 1e-6);
    EXPECT_TRUE(e->isBurning);
    e->isInvincible = false;
    archer->burnDamageMultiplier = 2;
    Frames(2, 0.05f);
    // Two frames are 0.1 s, which is one tick: 10 stacks x 1 x 2 = 20. The ticks missed while
    // invincible are not made up afterwards.
    EXPECT_NEAR(Lost(e), 130, 1e-6);
}

TEST_F(Burn, MultipliedStacksSaturateAtTheLargestInt) {
    struct Case {
        int stacks, multiplier, expected;
    };
    // 1500000000 x 2 is 3000000000, past the int limit of 2147483647, so the result has to be
    // capped instead of wrapping to a negative count. Multiplying no stacks must not start a burn.
    const Case cases[] = {{3, 2, 6}, {3, 1, 3}, {1500000000, 2, std::numeric_limits<int>::max()}, {0, 3, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.stacks << " x " << k.multiplier);
        EnemyBody* e = StillAt({0, 0, 0});
        // Adding 0 would be raised to one stack, so the row without stacks skips the call.
        if (k.stacks > 0) e->TryAddBurnStack(k.stacks, false);
        e->MultiplyBurnStacksForModifier(k.multiplier);
        EXPECT_EQ(e->BurnStacks(), k.expected);
        e->Despawn();
    }
}

TEST_F(Burn, TheEffectEmitsByStacksAndTurnsFromOrangeToRed) {
    EnemyBody* e = StillAt({0, 0, 0});
    auto* flame = engine::GameObject::Create("Flame", &e->transform())->AddComponent<engine::ParticleSystem>();
    e->burnEffect = flame;
    struct Case {
        int total;
        float rate, green;
    };
    int stacks = 0;
    // Ten particles a second per stack, capped at 500: 60 stacks would give 600. The green values
    // fit 0.5 x (1 - stacks / 50), held at 0 from 50 stacks on.
    for (Case k : {Case{1, 10, 0.49f}, Case{25, 250, 0.25f}, Case{60, 500, 0}}) {
        // Stacks add up on the same enemy, so only the difference is added: 1, then 24, then 35.
        e->TryAddBurnStack(k.total - stacks, false);
        stacks = k.total;
        EXPECT_FLOAT_EQ(flame->emission.rateOverTime, k.rate);
        EXPECT_NEAR(flame->main.startColor.a.g, k.green, 1e-6);
        EXPECT_FLOAT_EQ(flame->main.startColor.a.r, 1);
    }
    EXPECT_TRUE(flame->isPlaying());
}

TEST_F(Burn, SpreadsOnDeathToTheNearestWithinFourUnitsWhenTheStacksAllowIt) {
    eternalStats->SetStatValue("burn_spread_chance", 1);
    eternalStats->SetStatValue("burn_spread_damage", 0.5f);
    struct Case {
        const char* what;
        float distance;
        bool eligible;
        bool spreads;
    };
    // The range includes its limit: exactly 4 still spreads, and a hundredth more does not.
    const Case cases[] = {
        {"4.0 away", 4.0f, true, true},
        {"4.01 away", 4.01f, true, false},
        {"stacks that may not spread", 1.0f, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EnemyBody* burning = StillAt({-1, 2, 0});
        EnemyBody* next = StillAt({-1 + k.distance, 2, 0});
        burning->TryAddBurnStack(5, k.eligible);
        burning->TakeDamage(1e7, "Arrow");
        ASSERT_TRUE(burning->isDead);
        // Five stacks on the dying enemy pass on a single one, along with direct damage of 0.5 x
        // 100. No frame runs before the check, so no burn tick is mixed into the 50.
        EXPECT_EQ(next->BurnStacks(), k.spreads ? 1 : 0);
        EXPECT_NEAR(Lost(next), k.spreads ? 50 : 0, 1e-6);  // half the expected hit
        // A burn that came from a spread may not spread again, which stops a chain from death to
        // death.
        EXPECT_EQ(next->hasSpreadEligibleBurn, false);
        // The survivor must be gone before the next row, or it could be picked as the nearest
        // target there.
        next->Despawn();
        Frame();
    }
}

TEST_F(Burn, SpreadPicksTheNearestNonPortalAndOnATieTheLaterRegistered) {
    eternalStats->SetStatValue("burn_spread_chance", 1);
    EnemyBody* burning = StillAt({-1, 2, 0});
    EnemyBody* far = StillAt({-1, 0, 0});      // 2 away
    EnemyBody* earlier = StillAt({0, 2, 0});   // 1 away
    EnemyBody* later = StillAt({-2, 2, 0});    // 1 away, registered after
    EnemyBody* portal = StillAt({-1, 2.5f, 0});
    // At 0.5 away the portal is the closest of all, so it would win if portals were not left out.
    portal->isPortal = true;
    burning->TryAddBurnStack(2, true);
    burning->TakeDamage(1e7, "Arrow");
    ASSERT_TRUE(burning->isDead);
    EXPECT_EQ(later->BurnStacks(), 1);
    for (EnemyBody* e : {far, earlier, portal}) EXPECT_EQ(e->BurnStacks(), 0);
}

TEST_F(Burn, TheIconCountsTheStacksUntilTheSpawnEnds) {
    // An enemy with an icon row, and the burn icon's pool.
    auto* t = MakeEnemyTemplate("Burner");
    auto* row = engine::GameObject::CreateTemplate("Icons");
    row->transform().SetParent(&t->transform(), false);
    auto* container = engine::GameObject::CreateTemplate("Container");
    container->transform().SetParent(&row->transform(), false);
    auto* manager = row->AddComponent<StatusIndicatorManager>();
    manager->indicatorContainer = container;
    // These references point at the template's own objects. Each spawned copy must end up with
    // references to its own, which the helper below checks for the label.
    t->GetComponent<EnemyBody>()->indicatorManager = manager;
    auto* icon = engine::GameObject::CreateTemplate("BurnIcon");
    auto* number = engine::GameObject::CreateTemplate("Number");
    number->transform().SetParent(&icon->transform(), false);
    icon->AddComponent<BurnStackIndicator>()->stackText = number->AddComponent<engine::Label>();
    poolManager->EnsurePool("BurnIndicator", icon, 1, true);

    EnemyBody* e = SpawnAt(t, 1, {0, 0, 0});
    Frame();
    e->canMove = false;
    // The copy's own label, not the template's.
    auto shown = [&]() -> std::string {
        auto* copy = e->indicatorManager->indicatorContainer->GetComponentInChildren<BurnStackIndicator>();
        // The bracketed texts never match a number, so a failed check says what was absent.
        if (!copy) return "(no icon)";
        auto* label = copy->gameObject()->GetComponentInChildren<engine::Label>();
        EXPECT_EQ(copy->stackText.get(), label);
        return label ? label->text() : "(no label)";
    };

    e->TryAddBurnStack(3, false);
    Frame();
    EXPECT_EQ(shown(), "3");
    e->TryAddBurnStack(2, false);
    Frame();
    EXPECT_EQ(shown(), "5");
    // Adding stacks again updates the icon already there and does not add another.
    EXPECT_EQ(e->indicatorManager->IndicatorCount(), 1u);

    // The next spawn starts without burn and without the icon.
    e->Despawn();
    Frame();
    EnemyBody* again = SpawnAt(t, 1, {0, 0, 0});
    Frame();
    EXPECT_EQ(again->BurnStacks(), 0);
    EXPECT_FALSE(again->indicatorManager->HasIndicator("Burn"));
}

class Split : public vtest::CombatField {
protected:
    EnemyBody* Splitter(Vector3 at) {
        auto* t = MakeEnemyTemplate("Splitter");
        auto* e = t->GetComponent<EnemyBody>();
        e->canSplit = true;
        e->smallerEnemyPrefab = walker;
        e->splitEnemyHealth = 40;
        EnemyBody* s = SpawnAt(t, 1, at);
        Frame();
        // Stopped and put back after its first frame, so that the directions and distances of the
        // split are measured from exactly this point.
        s->canMove = false;
        s->transform().SetPosition(at);
        return s;
    }

    // Where each child lands (flights last at most 0.175 s); after that they walk.
    std::map<EnemyBody*, Vector3> Landings(const std::vector<EnemyBody*>& kids) {
        std::map<EnemyBody*, Vector3> landed;
        // Fifteen frames are 0.25 s, more than the longest flight. A child that never lands is
        // left out of the map, so callers compare sizes before they look one up.
        for (int f = 0; f < 15 && landed.size() < kids.size(); ++f) {
            Frame();
            for (auto* k : kids)
                if (!k->isMovingToPosition && !landed.count(k)) landed[k] = k->transform().position();
        }
        return landed;
    }

    std::vector<EnemyBody*> Children(const EnemyBody* parent) const {
        std::vector<EnemyBody*> out;
        // Finds every other active enemy, not just those that came from this parent, so a test
        // with leftovers has to subtract them.
        for (auto* e : engine::FindObjectsOfType<EnemyBody>())
            if (e != parent && e->gameObject()->activeInHierarchy()) out.push_back(e);
        return out;
    }
};

TEST_F(Split, ChildrenFanOutAwayFromTheCastleAndThenWalk) {
    EnemyBody* s = Splitter({0, 0, 0});  // straight to the right of the castle
    int deaths = 0;
    auto sub = s->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    const int killsBefore = currency->killEnemiesQuest->currentKills;
    s->TakeDamage(1000, "Arrow");
    EXPECT_TRUE(Children(s).empty());  // the swell comes first
    // Ten frames are about 0.167 s: past the swell, but early enough that the children are still
    // in flight for the checks below.
    Frames(10);                         // 0.15 s swell, then the split

    auto kids = Children(s);
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(currency->killEnemiesQuest->currentKills, killsBefore + 1);
    // The splitter leaves the count and its five children enter it.
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 5);
    for (auto* k : kids) {
        EXPECT_FALSE(k->canSplit);
        EXPECT_TRUE(k->isMovingToPosition);
        // Twice the factor the run loop drew for it.
        EXPECT_GE(k->spawnMoveSpeedMultiplier, 2 * spawner->Tuning().nonBossSpawnSpeedMultiplierRange.x - 1e-5f);
        EXPECT_LE(k->spawnMoveSpeedMultiplier, 2 * spawner->Tuning().nonBossSpawnSpeedMultiplierRange.y + 1e-5f);
    }

    std::map<EnemyBody*, Vector3> landed = Landings(kids);
    ASSERT_EQ(landed.size(), kids.size());
    for (auto* k : kids) {
        Vector3 p = landed[k];
        EXPECT_GT(p.x, 0.45f);
        EXPECT_LT(p.x, 0.75f);
        // The splitter died at the origin with the castle to its left, so the angle from the
        // positive x axis is how far a child strays from the line away from the castle.
        EXPECT_LT(std::fabs(std::atan2(p.y, p.x)) * 180 / 3.14159265f, 12.5f);  // the squash keeps them close to the line
        EXPECT_FLOAT_EQ(k->transform().localRotationZ(), 0);
    }
}

// The split's burst is only for the eye: a headless step takes none from a pool that
// would surely give one, and the children come all the same.
TEST_F(Split, AHeadlessSplitLeavesOutTheBurstButNotTheChildren) {
    poolManager->EnsurePool("SplitExplosion", engine::GameObject::CreateTemplate("SplitExplosion"), 1, true);
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "drawn");
        // Copies in use are the total less the free ones. The burst of the first pass may still be
        // out, so only the increase is compared.
        const int burstsBefore = poolManager->CountOf("SplitExplosion") - poolManager->FreeCountOf("SplitExplosion");
        EnemyBody* s = Splitter({0, 0, 0});
        // The children of the first pass are still alive in the second and are subtracted below.
        const size_t others = Children(s).size();
        engine::Engine::SetHeadlessStep(headless);
        s->TakeDamage(1000, "Arrow");
        Frames(10);
        const int bursts = poolManager->CountOf("SplitExplosion") - poolManager->FreeCountOf("SplitExplosion") - burstsBefore;
        // The headless switch applies to the whole engine, so it is turned off before any check.
        engine::Engine::SetHeadlessStep(false);
        EXPECT_EQ(bursts, headless ? 0 : 1);
        EXPECT_EQ(Children(s).size() - others, 5u);
    }
}

TEST_F(Split, ChildrenLandAtLeastAWallsBreadthFromTheCastle) {
    Vector3 castle = castleObject->transform().position();
    // Only 0.05 from the castle, so the ordinary flight alone would leave the children too close.
    EnemyBody* s = Splitter({castle.x + 0.05f, castle.y, 0});
    s->TakeDamage(1000, "Arrow");
    Frames(10);
    auto kids = Children(s);
    ASSERT_EQ(kids.size(), 5u);
    for (auto& [k, p] : Landings(kids)) {
        // Without the push they would land about 0.55 from the castle.
        float away = std::sqrt((p.x - castle.x) * (p.x - castle.x) + (p.y - castle.y) * (p.y - castle.y));
        EXPECT_GE(away, 0.62f);
    }
}

TEST_F(Split, WithoutChildrenTheSplitterStillPaysAndReportsItsDeath) {
    struct Case {
        const char* what;
        bool gameOver;
        bool childTemplate;
    };
    for (Case k : {Case{"in game over", true, true}, Case{"without a child template", false, false}}) {
        SCOPED_TRACE(k.what);
        EnemyBody* s = Splitter({0, 0, 0});
        // Cleared on the spawned copy, whose template keeps its child.
        if (!k.childTemplate) s->smallerEnemyPrefab.reset();
        // Set only after the splitter has spawned, and cleared at the end of the pass so the next
        // row begins in a running game.
        spawnerprobe::SetGameOver(spawner, k.gameOver);
        int deaths = 0;
        auto sub = s->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
        BigDouble gold0 = gold->currentGold;
        s->TakeDamage(1000, "Arrow");
        // Twenty frames are about 0.33 s, well past the swell, so children would have appeared by
        // now if any were coming.
        Frames(20);
        EXPECT_TRUE(Children(s).empty());
        EXPECT_EQ(deaths, 1);
        EXPECT_GT(gold->currentGold, gold0);
        spawnerprobe::SetGameOver(spawner, false);
    }
}

}  // namespace
