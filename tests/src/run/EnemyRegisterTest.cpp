// The register of enemies on the field: who is in and in what order, who holds the
// wave back, one death hook each, and the live non-boss count kept between asks.
#include "run/EnemyRegister.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "combat/enemy/EnemyMovement.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class RegisterField : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    void FillCap() {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    }
};

// The books on bare objects: a second join changes nothing, a forgotten enemy takes its
// hook and its blocking place with it, a removed one leaves its hook to the caller, and
// taking everything empties the hooks too.
TEST_F(RegisterField, JoinsLeavesAndHooksOnTheirOwn) {
    EnemyRegister reg;
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B");
    auto* c = engine::GameObject::Create("C");
    reg.Add(a, true);
    reg.Add(b, true);
    reg.Add(c, false);
    reg.Add(a, true);
    EXPECT_EQ(reg.Count(), 3);
    EXPECT_EQ(reg.BlockingCount(), 2);
    EXPECT_EQ(reg.CountAliveNonBoss(), 0) << "no enemy component, no live enemy";

    engine::Event<> died;
    int heard = 0;
    reg.HookDeath(a->GetInstanceID(), died.Subscribe([&] { heard += 1; }));
    reg.HookDeath(a->GetInstanceID(), died.Subscribe([&] { heard += 10; }));
    died.Raise();
    EXPECT_EQ(heard, 10) << "a second hook replaces the first";
    reg.ForgetWithoutKill(a);
    EXPECT_FALSE(reg.IsRegistered(a));
    EXPECT_EQ(reg.BlockingCount(), 1);
    died.Raise();
    EXPECT_EQ(heard, 10) << "its hook went with it";

    reg.HookDeath(b->GetInstanceID(), died.Subscribe([&] { heard += 100; }));
    EXPECT_TRUE(reg.DropBlocking(b));
    EXPECT_FALSE(reg.DropBlocking(b));
    EXPECT_TRUE(reg.NoneBlocking());
    reg.Remove(b);
    reg.Remove(b);
    EXPECT_EQ(reg.Count(), 1);
    died.Raise();
    EXPECT_EQ(heard, 110) << "a removal leaves the hook to whoever removed it";
    reg.UnhookDeath(b->GetInstanceID());

    reg.Add(b, true);
    reg.HookDeath(c->GetInstanceID(), died.Subscribe([&] { heard += 1000; }));
    const std::vector<engine::Ref<engine::GameObject>> leaving = reg.TakeAll();
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(leaving[0].get(), c);
    EXPECT_EQ(leaving[1].get(), b);
    EXPECT_EQ(reg.Count(), 0);
    EXPECT_FALSE(reg.IsRegistered(c));
    EXPECT_FALSE(reg.HasBlocking());
    died.Raise();
    EXPECT_EQ(heard, 110);
}

// The count keeps each registered object's enemy component between frames; every
// change of the register, of an enemy's flags or of its component must show at once.
TEST_F(RegisterField, TheLiveCountFollowsEveryChangeOfTheRegisterAndTheEnemies) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    Frame(kDt);
    auto body = [&](size_t i) { return spawner->enemyRegister.Enemies()[i]->GetComponent<EnemyBody>(); };
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 4);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a boss", [&] { body(1)->isBoss = true; }},
        {"no longer a boss", [&] { body(1)->isBoss = false; }},
        {"a portal", [&] { body(2)->isPortal = true; }},
        {"dead", [&] { body(3)->isDead = true; }},
        {"the first leaves the register", [&] { spawner->RemoveEnemyWithoutKill(spawner->enemyRegister.Enemies()[0].get()); }},
        {"no longer a portal", [&] { body(1)->isPortal = false; }},
        {"switched off", [&] { spawner->enemyRegister.Enemies()[0]->SetActive(false); }},
        {"back on", [&] { spawner->enemyRegister.Enemies()[0]->SetActive(true); }},
        {"component off", [&] { body(1)->SetEnabled(false); }},
        {"its component destroyed", [&] { engine::DestroyImmediate(body(0)); }},
        {"a new spawn", [&] { ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA)); }},
    };
    const int expected[] = {3, 4, 3, 2, 1, 2, 1, 2, 1, 0, 1};
    static_assert(std::size(expected) == std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        EXPECT_EQ(spawner->CountAliveNonBossEnemies(), expected[i]);
    }
}

// The count keeps its total and looks again only at enemies whose changes it
// heard of; more changes than it lists at once, a kind assigned whole and a
// second register counting beside it must still give the true number.
TEST_F(RegisterField, TheKeptCountHoldsThroughManyChangesAtOnceAndAWholeKind) {
    FillCap();
    auto body = [&](size_t i) { return spawner->enemyRegister.Enemies()[i]->GetComponent<EnemyBody>(); };
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    worldRoot->SetActive(false);
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 0);
    worldRoot->SetActive(true);
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    EnemyKind boss;
    boss.isBoss = true;
    static_cast<EnemyKind&>(*body(4)) = boss;
    for (size_t i = 0; i < 3; ++i) body(i)->isDead = true;
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 16);
    static_cast<EnemyKind&>(*body(4)) = EnemyKind{};
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 17);
    spawner->RemoveEnemyWithoutKill(spawner->enemyRegister.Enemies()[10].get());
    body(0)->isDead = false;
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 17);
    EXPECT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 18);
}

// The register keeps each enemy's place in the wave-blocking list; leavers swap
// the last entry in, re-adds and sweeps of destroyed enemies move places, and the
// list must still hold each blocking enemy exactly once.
TEST_F(RegisterField, TheWaveBlockingListHoldsEachBlockingEnemyOnceThroughMovesAndSweeps) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    std::vector<engine::GameObject*> e;
    for (auto& r : spawner->enemyRegister.Enemies()) e.push_back(r.get());
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"added again as blocking", [&] { spawner->AddEnemy(e[2], true); }},
        {"the first leaves", [&] { spawner->RemoveEnemyWithoutKill(e[0]); }},
        {"the moved last leaves", [&] { spawner->RemoveEnemyWithoutKill(e[5]); }},
        {"made non-blocking", [&] { spawner->AddEnemy(e[3], false); }},
        {"non-blocking again", [&] { spawner->AddEnemy(e[3], false); }},
        {"blocking again", [&] { spawner->AddEnemy(e[3], true); }},
        {"one destroyed outright and swept", [&] {
             engine::DestroyImmediate(e[1]);
             spawner->HasProgressBlockingEnemies();
         }},
        {"blocking once more after the sweep", [&] { spawner->AddEnemy(e[4], true); }},
        {"one after the sweep leaves", [&] { spawner->RemoveEnemyWithoutKill(e[3]); }},
    };
    const int expected[] = {6, 5, 4, 3, 3, 4, 3, 3, 2};
    static_assert(std::size(expected) == std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        EXPECT_EQ(spawner->BlockingEnemyCount(), expected[i]);
    }
    int completed = 0;
    auto done = spawner->flow.WorldCompleted().Subscribe([&](int) { ++completed; });
    spawner->RemoveEnemyWithoutKill(e[2]);
    EXPECT_EQ(completed, 0);
    spawner->RemoveEnemyWithoutKill(e[4]);
    EXPECT_EQ(spawner->BlockingEnemyCount(), 0);
    EXPECT_EQ(completed, 1);
}

// Leavers drop out in place: whoever is left keeps the order they joined in,
// whether the list is walked between leaves or not, and a leaver that comes back
// joins at the end. An enemy destroyed outright keeps its (dead) entry, as before.
TEST_F(RegisterField, LeaversDropOutInPlaceAndTheRestKeepTheirOrder) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    std::vector<engine::GameObject*> e;
    for (auto& r : spawner->enemyRegister.Enemies()) e.push_back(r.get());
    const auto order = [&] {
        std::vector<engine::GameObject*> now;
        for (auto& r : spawner->enemyRegister.Enemies()) now.push_back(r.get());
        return now;
    };
    spawner->RemoveEnemyWithoutKill(e[0]);
    spawner->RemoveEnemyWithoutKill(e[3]);
    spawner->RemoveEnemyWithoutKill(e[3]);  // twice: the second finds nothing
    EXPECT_EQ(spawner->CurrentEnemyCount(), 6) << "counted before any walk";
    EXPECT_FALSE(spawner->IsRegistered(e[3]));
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[1], e[2], e[4], e[5], e[6], e[7]}));
    spawner->RemoveEnemyWithoutKill(e[7]);
    spawner->AddEnemy(e[3], true);
    spawner->RemoveEnemyWithoutKill(e[1]);
    EXPECT_TRUE(spawner->IsRegistered(e[3]));
    EXPECT_EQ(spawner->enemyRegister.Enemies()[0].get(), e[2]) << "indexing closes the holes too";
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[2], e[4], e[5], e[6], e[3]}));
    engine::DestroyImmediate(e[5]);
    spawner->RemoveEnemyWithoutKill(e[4]);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 4);
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[2], nullptr, e[6], e[3]}));
    spawner->ClearAllEnemies();
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_TRUE(order().empty());
}

TEST_F(RegisterField, AnEnemyDestroyedOutrightNoLongerHoldsTheRun) {
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    ASSERT_TRUE(spawner->HasProgressBlockingEnemies());
    engine::Destroy(spawner->enemyRegister.Enemies().front().get());
    Frame(kDt);
    EXPECT_FALSE(spawner->HasProgressBlockingEnemies());
}

TEST_F(RegisterField, ClosestEnemyToTheCastlePrefersTheFirstRegisteredOnATie) {
    auto* a = spawner->SpawnViaPool(normalA, {0, 1, 0}, worldRoot);
    auto* b = spawner->SpawnViaPool(normalB, {0, -1, 0}, worldRoot);
    auto* far = spawner->SpawnViaPool(normalA, {3, 0, 0}, worldRoot);
    spawner->AddEnemy(a, true);
    spawner->AddEnemy(b, true);
    spawner->AddEnemy(far, true);
    engine::Vector3 p;
    EXPECT_FALSE(spawner->TryGetClosestEnemyToCastle(castle, p, false)) << "nobody is targetable before the set-up frame";
    Frame(kDt);
    ASSERT_TRUE(spawner->TryGetClosestEnemyToCastle(castle, p, false));
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FALSE(spawner->TryGetClosestEnemyToCastle(nullptr, p, false));
}

// Only a death counts: an escape and a clear do not, and the kill's listeners already read
// the new count.
TEST_F(RegisterField, OnlyADeathCountsAsAKillAndItsListenersSeeTheNewCount) {
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalB));
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    Frame(kDt);
    std::vector<int> heard;
    engine::Subscription listen = spawner->OnEnemyKilled().Subscribe([&] { heard.push_back(spawner->KillsThisRun()); });
    std::vector<engine::Ref<engine::GameObject>> e = {spawner->enemyRegister.Enemies()[0],
                                                      spawner->enemyRegister.Enemies()[1]};

    spawner->RemoveEnemyWithoutKill(e[1].get());
    EXPECT_EQ(spawner->KillsThisRun(), 0);
    enemyprobe::Die(e[0]->GetComponent<EnemyMovement>());
    EXPECT_EQ(spawner->KillsThisRun(), 1);
    EXPECT_EQ(heard, std::vector<int>{1});
    spawner->ClearAllEnemies();
    EXPECT_EQ(spawner->KillsThisRun(), 1);
    EXPECT_EQ(spawner->enemyRegister.Kills(), 1);
}

}  // namespace
