#include "combat/enemy/EnemyRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using R = EnemyRegistry;

namespace {

class EnemyRegistryTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        R::ResetStatics();
        engine::PrefStore::SetDefault(nullptr);
        vtest::EngineTest::TearDown();
    }
};

TEST_F(EnemyRegistryTest, KeepsOrderRejectsDuplicatesAndPrunes) {
    auto make = [](const char* name) {
        auto* e = GameObject::Create(name)->AddComponent<EnemyBody>();
        e->healthInitializedThisSpawn = true;
        return e;
    };
    EnemyBody* a = make("a");
    EnemyBody* b = make("b");
    EnemyBody* c = make("c");
    for (auto* e : {a, b, a, c, b}) R::RegisterEnemy(e);
    R::RegisterEnemy(nullptr);
    std::vector<EnemyMovement*> buffer;
    EXPECT_EQ(R::GetActiveEnemies(&buffer, true), 3);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{a, b, c}));
    EXPECT_EQ(R::GetActiveEnemies(nullptr, true), 0);

    b->isInvincible = true;
    c->isDead = true;
    EXPECT_EQ(R::GetActiveEnemies(&buffer, true), 1);
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 2);  // invincible still counts as present

    a->gameObject()->SetActive(false);  // disabled without unregistering
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 1);
    EXPECT_EQ(R::RegisteredEnemyCount(), 2);
    a->gameObject()->SetActive(true);
    R::RegisterEnemy(a);  // pruned, so it comes back at the end
    R::GetActiveEnemies(&buffer, false);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{b, a}));

    R::UnregisterEnemy(b);
    R::UnregisterEnemy(b);
    engine::DestroyImmediate(a->gameObject());
    EXPECT_EQ(R::GetActiveEnemies(&buffer, false), 0);
    EXPECT_EQ(R::RegisteredEnemyCount(), 1);  // the dead one stays until it is disabled
}

// The targetable walk lists exactly the enemies that say they are targetable, in every
// state that takes one off the list.
TEST_F(EnemyRegistryTest, TheTargetableWalkAgreesWithEachEnemy) {
    struct Case {
        const char* name;
        std::function<void(EnemyBody&)> set;
    };
    const std::vector<Case> cases = {
        {"ready", [](EnemyBody&) {}},
        {"dead", [](EnemyBody& e) { e.isDead = true; }},
        {"health not set", [](EnemyBody& e) { e.healthInitializedThisSpawn = false; }},
        {"invincible", [](EnemyBody& e) { e.isInvincible = true; }},
        {"eternal boss in its intermission", [](EnemyBody& e) { e.isEternalBoss = e.eternalPhaseActive = true; }},
        {"eternal boss fighting", [](EnemyBody& e) { e.isEternalBoss = true; }},
        {"phase flag without a boss", [](EnemyBody& e) { e.eternalPhaseActive = true; }},
        {"switched off", [](EnemyBody& e) { e.SetEnabled(false); }},
    };
    std::vector<EnemyBody*> bodies;
    for (const Case& c : cases) {
        auto* body = GameObject::Create(c.name)->AddComponent<EnemyBody>();
        body->healthInitializedThisSpawn = true;
        bodies.push_back(body);
    }
    R::ResetStatics();
    for (auto* body : bodies) R::RegisterEnemy(body);
    std::vector<EnemyMovement*> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].set(*bodies[i]);
        if (bodies[i]->IsTargetable()) expected.push_back(bodies[i]);
    }
    ASSERT_EQ(expected, (std::vector<EnemyMovement*>{bodies[0], bodies[5], bodies[6]}));
    std::vector<EnemyMovement*> buffer;
    R::GetActiveEnemies(&buffer, true);
    EXPECT_EQ(buffer, expected);
}

// Leavers leave holes that the next walk closes: between walks the count must
// skip them, a comer must queue behind everyone still there, and the order of
// the rest must be the order they came in.
TEST_F(EnemyRegistryTest, LeaversBetweenWalksKeepTheOthersInTheOrderTheyCame) {
    std::vector<EnemyBody*> e;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        auto* body = GameObject::Create(name)->AddComponent<EnemyBody>();
        body->healthInitializedThisSpawn = true;
        e.push_back(body);
    }
    R::ResetStatics();  // the bodies registered themselves when they woke
    for (auto* body : e) R::RegisterEnemy(body);
    std::vector<EnemyMovement*> buffer;
    R::UnregisterEnemy(e[1]);
    R::UnregisterEnemy(e[3]);
    EXPECT_EQ(R::RegisteredEnemyCount(), 3);
    R::RegisterEnemy(e[1]);  // back at the end, the hole it left still open
    R::RegisterEnemy(e[2]);  // already in: stays where it was
    EXPECT_EQ(R::RegisteredEnemyCount(), 4);
    R::GetActiveEnemies(&buffer, false);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{e[0], e[2], e[4], e[1]}));

    R::UnregisterEnemy(e[0]);
    R::UnregisterEnemy(e[1]);  // the last, after the walk moved it down
    R::RegisterEnemy(e[3]);
    R::PruneEnemies();
    R::UnregisterEnemy(e[4]);
    R::GetActiveEnemies(&buffer, false);
    EXPECT_EQ(buffer, (std::vector<EnemyMovement*>{e[2], e[3]}));
    EXPECT_EQ(R::RegisteredEnemyCount(), 2);
}

// With no one walking the list, leavers' holes are closed as comers arrive; that
// must keep the order and the places of those still in, so later leavers leave
// from the right place.
TEST_F(EnemyRegistryTest, HolesClosedWithoutAWalkKeepOrderAndPlaces) {
    std::vector<EnemyBody*> e;
    for (int i = 0; i < 200; ++i) {
        auto* body = GameObject::Create("e")->AddComponent<EnemyBody>();
        body->healthInitializedThisSpawn = true;
        e.push_back(body);
    }
    R::ResetStatics();
    for (int i = 0; i < 150; ++i) R::RegisterEnemy(e[i]);
    for (int i = 0; i < 150; i += 3) R::UnregisterEnemy(e[i]);
    for (int i = 1; i < 150; i += 3) R::UnregisterEnemy(e[i]);
    for (int i = 150; i < 200; ++i) R::RegisterEnemy(e[i]);  // the holes outnumber the rest here
    EXPECT_EQ(R::RegisteredEnemyCount(), 100);
    for (int i = 2; i < 150; i += 6) R::UnregisterEnemy(e[i]);
    for (int i = 150; i < 200; i += 2) R::UnregisterEnemy(e[i]);
    std::vector<EnemyMovement*> expected, buffer;
    for (int i = 5; i < 150; i += 6) expected.push_back(e[i]);
    for (int i = 151; i < 200; i += 2) expected.push_back(e[i]);
    EXPECT_EQ(R::RegisteredEnemyCount(), static_cast<int>(expected.size()));
    R::GetActiveEnemies(&buffer, false);
    EXPECT_EQ(buffer, expected);
}

}  // namespace
