#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <set>

#include "combat/archer/ChainLightningTemplate.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/archer/AttackTestField.h"

using engine::BigDouble;
using engine::Vector3;

namespace {

class ArrowHit : public vtest::AttackField {
protected:
    void SetUp() override {
        AttackField::SetUp();
        archer->baseCriticalDamage = 0.5f;
        archer->RecalculateCriticalDamage();
    }

    // A still enemy with health to spare.
    EnemyBody* Dummy(Vector3 at) {
        EnemyBody* e = Still(at);
        e->maxHealth = e->currentHealth = 1000;
        return e;
    }

    // Fires one arrow from the archer at the enemy and hands it back.
    Arrow* ShootAt(EnemyBody* e, bool split = false) {
        std::set<Arrow*> before;
        for (Arrow* a : LiveArrows()) before.insert(a);
        EXPECT_TRUE(archer->TrySpawnArrowAtTarget(e->gameObject(), archer->IsFreezingArrowBuffActive(), split));
        for (Arrow* a : LiveArrows())
            if (!before.count(a)) return a;
        return nullptr;
    }

    // An arrow aimed at nobody, flying from a point with a velocity.
    Arrow* Loose(Vector3 from, engine::Vector2 velocity) {
        engine::GameObject* g = poolManager->SpawnFromPool("Arrow", from, 0.0f);
        g->GetComponent<engine::Rigidbody2D>()->velocity = velocity;
        auto* a = g->GetComponent<Arrow>();
        a->damage = 1;
        return a;
    }

    bool HasHit(Arrow* a) const { return a->hasHit; }

    double Lost(EnemyBody* e) const { return 1000 - e->currentHealth.ToDouble(); }
};

TEST_F(ArrowHit, PassesThroughEveryEnemyButItsOwnAndHitsTheFirstWhenAimedAtNone) {
    EnemyBody* blocker = Dummy({-1.5f, 1, 0});
    EnemyBody* aimed = Dummy({0, 1, 0});
    Arrow* a = ShootAt(aimed);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
    EXPECT_EQ(Lost(blocker), 0);
    EXPECT_GT(Lost(aimed), 0);

    Arrow* free = Loose({-2.5f, 1, 0}, {10, 0});
    ASSERT_TRUE(RunUntil([&] { return HasHit(free); }));
    EXPECT_GT(Lost(blocker), 0);

    // An aimed-at enemy gone back to its pool still counts: the arrow flies on.
    EnemyBody* gone = Dummy({0, -1, 0});
    EnemyBody* inTheWay = Dummy({-1.5f, 0.07f, 0});  // on the line from the fire point
    Arrow* late = ShootAt(gone);
    gone->Despawn();
    Frames(30);
    EXPECT_FALSE(late->hasHit);
    EXPECT_EQ(Lost(inTheWay), 0);
    late->Despawn();

    // One destroyed outright no longer holds the arrow back: it takes the next enemy it meets.
    EnemyBody* doomed = Dummy({0, -1, 0});
    Arrow* orphan = ShootAt(doomed);
    engine::Destroy(doomed->gameObject());
    ASSERT_TRUE(RunUntil([&] { return HasHit(orphan); }, 60));
    EXPECT_GT(Lost(inTheWay), 0);
}

TEST_F(ArrowHit, CritsWhenTheDrawIsAtOrBelowTheChance) {
    struct Case {
        float chance, draw;
        bool crit;
    };
    const Case cases[] = {{1, 1, true}, {0, 0, true}, {0.4f, 0.5f, false}, {0.4f, 0.4f, true}, {0, 0.01f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "chance " << k.chance << " draw " << k.draw);
        EnemyBody* e = Dummy({-1, 1, 0});
        Arrow* a = ShootAt(e);
        a->damage = 10;
        a->criticalChance = k.chance;
        Script({k.draw, 0.99f});  // the crit draw, then the enemy's dodge draw
        ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
        EXPECT_NEAR(Lost(e), k.crit ? 15 : 10, 1e-9);
        EXPECT_EQ(e->lastDamageSourceId, "Arrow");
        e->Despawn();
        Frames(5);
    }
}

TEST_F(ArrowHit, OnlyFullArrowsBringTheirOnHitEffects) {
    auto* marks = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    engine::GameObject* bolt = chainlightning::ChainLightningTemplate();
    CastleStats::ApplyArmorCardStats(1, 0, 0, 0, 0, 5, 0, 0);  // life on hit
    archer->SyncStats();  // before the archer's own fields below are set by hand
    archer->markedASCapFromSkillTree = 0.5f;
    archer->shatteredGuardArmorPenOnHitPercent = 10;
    archer->chainLightningChance = 1;
    archer->totalBurnChance = 1;

    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split arrow" : "full arrow");
        EnemyBody* e = Dummy({-1, 1, 0});
        EnemyBody* neighbour = Dummy({-0.5f, 1.5f, 0});
        marks->SetTarget(e);
        life->currentHealth = 10;
        archer->markedASActive = 0;
        meter->ResetMeter();
        Arrow* a = ShootAt(e, split);
        a->chainLightningEffect = bolt;
        ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
        Frames(10);  // the bolt's jump

        // A full arrow's armour break already counts for its own hit.
        EXPECT_NEAR(meter->TotalFor(split ? "Split Arrow" : "Arrow").ToDouble(), split ? 1 : 1.1, 1e-6);
        EXPECT_EQ(archer->markedASActive > 0, !split);
        EXPECT_FLOAT_EQ(e->armorPenDebuff, split ? 0.0f : 0.1f);
        EXPECT_NEAR(life->currentHealth.ToDouble(), split ? 10 : 15, 0.5);  // the castle also regenerates a little
        EXPECT_EQ(e->burnStacks, split ? 0 : 1);
        // The chain strikes both in reach once each with its share of the archer's damage,
        // the struck one through the armour break of the arrow's own hit.
        EXPECT_NEAR(meter->TotalFor("Chain Lightning").ToDouble(),
                    split ? 0 : 0.15 * (1.1 + 1) * archer->CalculateFinalDamage().ToDouble(), 1e-5);
        EXPECT_EQ(Lost(neighbour) > 0, !split);
        e->Despawn();
        neighbour->Despawn();
        Frames(5);
    }
}

TEST_F(ArrowHit, AnIceArrowSlowsAndStrikesTheAreaOnceEach) {
    EnemyBody* struck = Dummy({-1, 1, 0});
    EnemyBody* near = Dummy({-0.7f, 1.3f, 0});
    EnemyBody* far = Dummy({0.5f, 1, 0});
    archer->ApplyFreezingArrowBuff(10, 2, 0.25f, 0.5f);  // area radius 0.5

    Arrow* a = ShootAt(struck);
    ASSERT_TRUE(a->isFreezingArrow);
    ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
    const double area = archer->CalculateFinalDamage().ToDouble();
    EXPECT_NEAR(meter->TotalFor("Freezing Arrow Buff").ToDouble(), 2 * area, 1e-9);  // the struck one and its neighbour
    EXPECT_NEAR(Lost(struck), 1 + area, 1e-9);
    EXPECT_NEAR(Lost(near), area, 1e-9);
    EXPECT_EQ(Lost(far), 0);
    EXPECT_TRUE(struck->freezingDebuffActive);
    EXPECT_FLOAT_EQ(struck->freezingArrowSlowMultiplier, 0.5f);
    EXPECT_TRUE(near->freezingDebuffActive);
    EXPECT_FALSE(far->freezingDebuffActive);

    // With the spell owned its own damage applies; a split ice arrow brings neither slow nor area.
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto freezing = std::make_shared<Spell>();
    freezing->spellName = "Freezing Arrow Buff";
    freezing->baseDamagePercent = 300;
    spells->inventory.Add(std::make_shared<SpellInstance>(freezing, 0, 1, 4));
    meter->ResetMeter();
    Arrow* b = ShootAt(far);
    ASSERT_TRUE(RunUntil([&] { return HasHit(b); }));
    EXPECT_NEAR(meter->TotalFor("Freezing Arrow Buff").ToDouble(), 3 * area, 1e-9);

    EnemyBody* plain = Dummy({-1, 0.2f, 0});
    Arrow* c = ShootAt(plain, true);
    ASSERT_TRUE(RunUntil([&] { return HasHit(c); }));
    EXPECT_FALSE(plain->freezingDebuffActive);
    EXPECT_NEAR(Lost(plain), 1, 1e-9);
}

TEST_F(ArrowHit, TheIceAreaReachesAtLeastItsSmallestRadiusAndAtMostSixtyFourColliders) {
    // Enemy circles have radius 0.2: one centred 0.24 from the hit point reaches
    // into a 0.05 area, one at 0.26 does not.
    struct Case {
        float radius;
        bool nearStruck;
    };
    for (Case k : {Case{0, true}, Case{0.01f, true}, Case{0.1f, true}}) {
        SCOPED_TRACE(::testing::Message() << "radius " << k.radius);
        EnemyBody* struck = Dummy({-1, 1, 0});
        EnemyBody* near = Dummy({-1, 1.24f, 0});
        EnemyBody* out = Dummy({-1, 0.74f, 0});
        Arrow* a = ShootAt(struck);
        a->isFreezingArrow = true;
        a->freezingAoeRadius = k.radius;
        ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
        EXPECT_EQ(Lost(near) > 0, k.nearStruck);
        EXPECT_EQ(Lost(out) > 0, k.radius >= 0.06f);
        for (EnemyBody* e : {struck, near, out}) e->Despawn();
        Frames(5);
    }

    // A crowd of 70 on the hit point: the shared buffer sees 64 colliders, and the
    // struck enemy takes its area hit whether or not it was among them.
    EnemyBody* struck = Dummy({-1, 1, 0});
    std::vector<EnemyBody*> crowd;
    for (int i = 0; i < 70; ++i) crowd.push_back(SpawnAt(walker, 1, {-1, 1.01f, 0}));
    Frame();  // their health set-up
    for (EnemyBody* e : crowd) {
        e->canMove = false;
        e->maxHealth = e->currentHealth = 1000;
    }
    meter->ResetMeter();
    Arrow* a = ShootAt(struck);
    a->isFreezingArrow = true;
    a->freezingAoeRadius = 0.3f;
    ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
    int hitInCrowd = 0;
    for (EnemyBody* e : crowd) hitInCrowd += Lost(e) > 0 ? 1 : 0;
    // The arrow's own tip and the struck enemy may take slots of the 64.
    EXPECT_GE(hitInCrowd, 62);
    EXPECT_LE(hitInCrowd, 64);
    const double area = archer->CalculateFinalDamage().ToDouble();
    EXPECT_NEAR(meter->TotalFor("Freezing Arrow Buff").ToDouble(), (hitInCrowd + 1) * area, 1e-6);
    EXPECT_NEAR(Lost(struck), 1 + area, 1e-9);
}

TEST_F(ArrowHit, LeavesTheFieldAtItsBoundsOrAfterTenSecondsInFlight) {
    struct Case {
        const char* what;
        Vector3 from;
        engine::Vector2 velocity;
        float seconds;
        bool returned;
    };
    const Case cases[] = {
        {"below -6", {0, -6.01f, 0}, {0, 0}, 0.1f, true},
        {"beyond x 10", {10.01f, 0, 0}, {0, 0}, 0.1f, true},
        {"high up is still the field", {0, 10, 0}, {0, 0}, 1, false},
        {"flying up the field for 9.5 s", {0, 0, 0}, {0, 0.3f}, 9.5f, false},
        {"flying up the field for 10.1 s", {0, 0, 0}, {0, 0.3f}, 10.1f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Arrow* a = Loose(k.from, k.velocity);
        Frames(static_cast<int>(k.seconds * 50), 0.02f);
        EXPECT_EQ(!a->gameObject()->activeSelf(), k.returned);
        if (a->gameObject()->activeSelf()) a->Despawn();
    }
}

TEST_F(ArrowHit, EmbedsForAMomentThenReturnsWhileItsTrailFadesWhereItWas) {
    EnemyBody* e = Dummy({-1, 1, 0});
    Arrow* a = ShootAt(e);
    engine::GameObject* trailObject = a->trailGO.get();
    ASSERT_NE(trailObject, nullptr);
    ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
    EXPECT_FALSE(a->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(a->GetComponent<engine::Rigidbody2D>()->velocity, engine::Vector2{});

    // 0.042 s of sticking in: a few frames, ending at the enemy's centre.
    int frames = 0;
    float lastX = 0;
    while (a->gameObject()->activeSelf() && frames < 10) {
        lastX = a->transform().position().x;
        Frame();
        ++frames;
    }
    EXPECT_LE(frames, 4);
    EXPECT_NEAR(lastX, e->transform().position().x, 1e-4);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->gameObject()->transform().parent(), &poolManager->transform());

    // The trail stays where it was, not emitting, for its lifetime plus 0.3 s: it waits
    // under the pools already, switched on, so no one is handed it while it fades.
    EXPECT_TRUE(trailObject->activeSelf());
    EXPECT_EQ(trailObject->transform().parent(), &poolManager->transform());
    EXPECT_NE(poolManager->BorrowFromPool(a->trailPoolTag), trailObject);
    EXPECT_FALSE(trailObject->GetComponent<engine::TrailRenderer>()->emitting);
    const engine::Vector3 fadesAt = trailObject->transform().position();
    EXPECT_NEAR(fadesAt.x, lastX, 0.5f);
    Frames(27);  // 0.45 s
    EXPECT_TRUE(trailObject->activeSelf());
    EXPECT_EQ(trailObject->transform().position(), fadesAt);
    Frames(4);
    EXPECT_FALSE(trailObject->activeSelf());
    EXPECT_EQ(trailObject->transform().parent(), &poolManager->transform());
}

TEST_F(ArrowHit, FliesHitsAndReturnsWithoutATrailOnTheHeadlessStep) {
    EnemyBody* e = Dummy({-1, 1, 0});
    engine::Engine::SetHeadlessStep(true);
    const int trailsBefore = poolManager->CountOf("ArrowTrail");
    Arrow* a = ShootAt(e);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->trailGO.get(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return HasHit(a); }));
    EXPECT_GT(Lost(e), 0.0);
    Frames(5);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->gameObject()->transform().parent(), &poolManager->transform());
    EXPECT_EQ(poolManager->CountOf("ArrowTrail"), trailsBefore);
    engine::Engine::SetHeadlessStep(false);
    // Drawn again, the next arrow brings its trail.
    Arrow* b = ShootAt(e);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->trailGO.get(), nullptr);
}

}  // namespace
