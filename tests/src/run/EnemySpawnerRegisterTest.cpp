/*
 * Checks the register of enemies on the field: who gets in, what is counted from it and what
 * leaving sets off. A spawn has to pass the cap before it joins currentEnemies; the live non-boss
 * count, the wave-blocking list and the search for the enemy closest to the castle all depend on
 * that register. When the last blocking enemy dies or is removed, OnWorldCompleted fires. The
 * table-driven tests on counts run their steps in order, each building on the state the previous
 * one left. The rest covers staggered batches and the worlds at which templates unlock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class Register : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    void FillCap() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // would carry on with a field that is not full.
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    }
};

TEST_F(Register, FullCapRefusesANormalSpawnAndCountsPressure) {
    FillCap();
    auto* boss = spawner->SpawnViaPool(bossA, {3, 2, 0}, worldRoot);
    spawner->AddEnemy(boss, true);  // bosses never fill the cap
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    // Each of the two refused calls adds one stack, which makes the 2 checked below. The register
    // holds 21 because the boss is in it without using a slot.
    EXPECT_FALSE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_FALSE(spawner->SpawnEnemy());
    EXPECT_EQ(spawner->CurrentEnemyCount(), 21);
    EXPECT_EQ(spawner->pressure.Stacks(), 2);
}

// The count keeps each registered object's enemy component between frames; every
// change of the register, of an enemy's flags or of its component must show at once.
TEST_F(Register, TheLiveCountFollowsEveryChangeOfTheRegisterAndTheEnemies) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    Frame(kDt);
    // The index is looked up in the register on each call, so it names a place and not a fixed
    // enemy. Once the first has left, body(1) is the enemy that used to be body(2), which is how
    // the portal flag set earlier gets cleared on the same enemy.
    auto body = [&](size_t i) { return spawner->currentEnemies[i]->GetComponent<EnemyBody>(); };
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 4);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a boss", [&] { body(1)->isBoss = true; }},
        {"no longer a boss", [&] { body(1)->isBoss = false; }},
        {"a portal", [&] { body(2)->isPortal = true; }},
        {"dead", [&] { body(3)->isDead = true; }},
        {"the first leaves the register", [&] { spawner->RemoveEnemyWithoutKill(spawner->currentEnemies[0].get()); }},
        {"no longer a portal", [&] { body(1)->isPortal = false; }},
        {"switched off", [&] { spawner->currentEnemies[0]->SetActive(false); }},
        {"back on", [&] { spawner->currentEnemies[0]->SetActive(true); }},
        {"component off", [&] { body(1)->SetEnabled(false); }},
        {"its component destroyed", [&] { engine::DestroyImmediate(body(0)); }},
        {"a new spawn", [&] { ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA)); }},
    };
    // From four: boss 3, undone 4, portal 3, dead 2. The first leaves, 1; the portal flag goes, 2;
    // off and on again, 1 and 2. Disabling one component gives 1, destroying the other 0, and the
    // new spawn brings it back to 1.
    const int expected[] = {3, 4, 3, 2, 1, 2, 1, 2, 1, 0, 1};
    // The loop runs to the length of steps and indexes expected with it, so a step added without
    // its number must not compile.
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
TEST_F(Register, TheKeptCountHoldsThroughManyChangesAtOnceAndAWholeKind) {
    FillCap();
    auto body = [&](size_t i) { return spawner->currentEnemies[i]->GetComponent<EnemyBody>(); };
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    // Switching off the parent takes all 20 out of the count in one go, though no enemy's own flag
    // or the register itself was touched.
    worldRoot->SetActive(false);
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 0);
    worldRoot->SetActive(true);
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    EnemyKind boss;
    boss.isBoss = true;
    // Assigning through the base class replaces all the kind's flags together, a different path
    // from setting isBoss alone.
    static_cast<EnemyKind&>(*body(4)) = boss;
    for (size_t i = 0; i < 3; ++i) body(i)->isDead = true;
    // 20 less one boss and three dead leaves 16.
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 16);
    static_cast<EnemyKind&>(*body(4)) = EnemyKind{};
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 17);
    // One live enemy leaves and one dead enemy revives before the next count, so the changes
    // cancel out: 17 - 1 + 1 = 17. A count that missed either would be off by one.
    spawner->RemoveEnemyWithoutKill(spawner->currentEnemies[10].get());
    body(0)->isDead = false;
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 17);
    // The register has 19 entries here, two of them dead. The cap goes by the 17 live ones, so
    // there is room.
    EXPECT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 18);
}

TEST_F(Register, DuringABossFightOnlyTheCapFirstSpawnsCountPressure) {
    FillCap();
    // The cap is full and a boss fight is on, so all five calls refuse. The stacks tell which
    // reason came first: the calls that add 0 stop at the fight, those that add 1 get as far as
    // the cap.
    spawner->bossTimerActive = true;
    SpawnerTuning::TemplateList bigs = {big};
    struct Case {
        const char* name;
        std::function<bool()> spawn;
        int stacksAdded;
    } cases[] = {
        {"SpawnEnemy", [&] { return spawner->SpawnEnemy(); }, 0},
        {"SpawnNormalEnemyFromIndex", [&] { return spawner->SpawnNormalEnemyFromIndex(0); }, 0},
        {"SpawnEnemyFromPrefab", [&] { return spawner->SpawnEnemyFromPrefab(normalA); }, 1},
        {"SpawnBigEnemy", [&] { return spawner->SpawnBigEnemy(); }, 1},
        {"SpawnBigEnemyFromList", [&] { return spawner->SpawnBigEnemyFromList(&bigs); }, 1},
    };
    for (auto& c : cases) {
        // Stacks pile up from case to case, so each case is judged by the difference it makes.
        int before = spawner->pressure.Stacks();
        EXPECT_FALSE(c.spawn()) << c.name;
        EXPECT_EQ(spawner->pressure.Stacks() - before, c.stacksAdded) << c.name;
    }
    EXPECT_EQ(spawner->CurrentEnemyCount(), 20);
}

TEST_F(Register, PlacedEnemiesStandInsideTheAreaUnderTheWorldRoot) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    for (EnemyBody* e : Live()) {
        engine::Vector3 p = e->transform().position();
        EXPECT_TRUE(panel->OverlapPoint({p.x, p.y}));
        EXPECT_EQ(e->transform().parent(), &worldRoot->transform());
        // The factor is drawn at random, so only the bounds of the default range can be checked.
        EXPECT_GE(e->spawnMoveSpeedMultiplier, 0.92f);
        EXPECT_LE(e->spawnMoveSpeedMultiplier, 1.08f);
    }
}

TEST_F(Register, AreaThatRejectsEveryDrawFallsBackToItsCentreWithAWarning) {
    auto* disc = engine::GameObject::Create("Disc");
    disc->transform().SetPosition({1, 2, 0});
    auto* circle = disc->AddComponent<engine::CircleCollider2D>();
    circle->radius = 1;
    // Every draw lands on the bounding box's corner, outside the disc.
    auto corner = std::make_shared<engine::ScriptedRandom>();
    // A value of 0 picks the low corner of the box, here (0, 1). That is about 1.41 from the
    // centre (1, 2), beyond the radius of 1.
    for (int i = 0; i < 200; ++i) corner->Values({0.0f});
    engine::Random::SetSource(corner);
    engine::LogCapture logs;
    engine::Vector3 p = spawner->GetRandomPointInCollider(circle);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_TRUE(logs.Contains("No point found inside spawn area Disc"));
    // More values are queued than the search may use, so the 72 left over show that it stopped by
    // its own limit and not for want of values.
    EXPECT_EQ(corner->PendingValues(), 200u - 128u) << "the draws are bounded";
}

TEST_F(Register, KillsAreCountedAndTheLastBlockingDeathCompletesTheWorld) {
    int kills = 0, completed = 0;
    auto a = spawner->OnEnemyKilled.Subscribe([&] { ++kills; });
    auto b = spawner->OnWorldCompleted.Subscribe([&](int) { ++completed; });
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalB));
    auto* extra = spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, false, false);
    ASSERT_NE(extra, nullptr);
    // KillTargetable finds enemies only once their set-up frame has passed.
    Frame(kDt);
    extra->GetComponent<EnemyBody>()->Die();
    EXPECT_EQ(completed, 0) << "a non-blocking death moves nothing";
    KillTargetable();
    // The non-blocking enemy counts as a kill like the other two, though its death could not
    // complete the world.
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(spawner->killsThisRun, 3);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
}

// The register keeps each enemy's place in the wave-blocking list; leavers swap
// the last entry in, re-adds and sweeps of destroyed enemies move places, and the
// list must still hold each blocking enemy exactly once.
TEST_F(Register, TheWaveBlockingListHoldsEachBlockingEnemyOnceThroughMovesAndSweeps) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    std::vector<engine::GameObject*> e;
    // The pointers are taken once at the start, so e[i] keeps naming the same enemy however the
    // register's places shift.
    for (auto& r : spawner->currentEnemies) e.push_back(r.get());
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"added again as blocking", [&] { spawner->AddEnemy(e[2], true); }},
        {"the first leaves", [&] { spawner->RemoveEnemyWithoutKill(e[0]); }},
        {"the moved last leaves", [&] { spawner->RemoveEnemyWithoutKill(e[5]); }},
        {"made non-blocking", [&] { spawner->AddEnemy(e[3], false); }},
        {"non-blocking again", [&] { spawner->AddEnemy(e[3], false); }},
        {"blocking again", [&] { spawner->AddEnemy(e[3], true); }},
        {"one destroyed outright and swept", [&] {
             // This goes around the register, which still lists the enemy.
             // HasProgressBlockingEnemies is called for its sweep, and its answer is not needed.
             engine::DestroyImmediate(e[1]);
             spawner->HasProgressBlockingEnemies();
         }},
        {"blocking once more after the sweep", [&] { spawner->AddEnemy(e[4], true); }},
        {"one after the sweep leaves", [&] { spawner->RemoveEnemyWithoutKill(e[3]); }},
    };
    // Six block at first, and adding e[2] again leaves 6. Two leave, 4; e[3] stops blocking, 3,
    // and stopping twice takes nothing more; it blocks again, 4. The sweep drops e[1], 3; e[4] was
    // already listed, 3; e[3] leaves, 2.
    const int expected[] = {6, 5, 4, 3, 3, 4, 3, 3, 2};
    static_assert(std::size(expected) == std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        EXPECT_EQ(spawner->BlockingEnemyCount(), expected[i]);
    }
    int completed = 0;
    auto done = spawner->OnWorldCompleted.Subscribe([&](int) { ++completed; });
    // Only e[2] and e[4] still block. The first removal leaves one behind, so the world may
    // complete only on the second, and just once.
    spawner->RemoveEnemyWithoutKill(e[2]);
    EXPECT_EQ(completed, 0);
    spawner->RemoveEnemyWithoutKill(e[4]);
    EXPECT_EQ(spawner->BlockingEnemyCount(), 0);
    EXPECT_EQ(completed, 1);
}

// Leavers drop out in place: whoever is left keeps the order they joined in,
// whether the list is walked between leaves or not, and a leaver that comes back
// joins at the end. An enemy destroyed outright keeps its (dead) entry, as before.
TEST_F(Register, LeaversDropOutInPlaceAndTheRestKeepTheirOrder) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    std::vector<engine::GameObject*> e;
    for (auto& r : spawner->currentEnemies) e.push_back(r.get());
    const auto order = [&] {
        std::vector<engine::GameObject*> now;
        // Going through the register is itself a walk that closes the gaps of leavers, so where
        // order() is called matters to what the nearby checks prove.
        for (auto& r : spawner->currentEnemies) now.push_back(r.get());
        return now;
    };
    spawner->RemoveEnemyWithoutKill(e[0]);
    spawner->RemoveEnemyWithoutKill(e[3]);
    spawner->RemoveEnemyWithoutKill(e[3]);  // twice: the second finds nothing
    // 8 - 2 = 6: leavers must be out of the count before their gaps are closed, and the repeated
    // removal must not be subtracted again.
    EXPECT_EQ(spawner->CurrentEnemyCount(), 6) << "counted before any walk";
    EXPECT_FALSE(spawner->IsRegistered(e[3]));
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[1], e[2], e[4], e[5], e[6], e[7]}));
    spawner->RemoveEnemyWithoutKill(e[7]);
    // The enemy rejoins between two removals with no walk in between, so its new entry at the end
    // must not be confused with its old place.
    spawner->AddEnemy(e[3], true);
    spawner->RemoveEnemyWithoutKill(e[1]);
    EXPECT_TRUE(spawner->IsRegistered(e[3]));
    EXPECT_EQ(spawner->currentEnemies[0].get(), e[2]) << "indexing closes the holes too";
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[2], e[4], e[5], e[6], e[3]}));
    engine::DestroyImmediate(e[5]);
    spawner->RemoveEnemyWithoutKill(e[4]);
    // The destroyed e[5] is still counted: its entry stays as a null pointer in its old place, so
    // code that walks the register must expect nulls.
    EXPECT_EQ(spawner->CurrentEnemyCount(), 4);
    EXPECT_EQ(order(), (std::vector<engine::GameObject*>{e[2], nullptr, e[6], e[3]}));
    // Clearing also drops the null entry, which single removals left alone.
    spawner->ClearAllEnemies();
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_TRUE(order().empty());
}

TEST_F(Register, AnEnemyDestroyedOutrightNoLongerHoldsTheRun) {
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    ASSERT_TRUE(spawner->HasProgressBlockingEnemies());
    engine::Destroy(spawner->currentEnemies.front().get());
    // The destroyed enemy is checked after a frame, as Destroy, unlike DestroyImmediate, need not
    // act within the call.
    Frame(kDt);
    EXPECT_FALSE(spawner->HasProgressBlockingEnemies());
}

TEST_F(Register, ClearingTheFieldCountsNoKillsAndReturnsEnemiesToTheirPools) {
    int kills = 0;
    auto a = spawner->OnEnemyKilled.Subscribe([&] { ++kills; });
    for (int i = 0; i < 3; ++i) spawner->SpawnEnemyFromPrefab(normalA);
    int generation = spawner->delayedSpawnGeneration;
    spawner->ClearAllEnemies();
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_FALSE(spawner->HasProgressBlockingEnemies());
    EXPECT_EQ(spawner->delayedSpawnGeneration, generation + 1);
    // As many copies free as exist means none is still out on the field.
    EXPECT_EQ(PoolManager::Instance->FreeCountOf("WalkerA"), PoolManager::Instance->CountOf("WalkerA"));
}

TEST_F(Register, StaggeredBatches) {
    // With no immediate placements asked for, the call returns 0 and the field stays empty.
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 5, 0, 0.1f, 0.2f, 1, 1, true, false), 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);

    // Immediate placements that all fail schedule nothing.
    FillCap();
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 5, 2, 0.1f, 0.2f, 1, 1, true, false), 0);
    // Two seconds would outlast three gaps of at most 0.2 s, so a wrongly scheduled remainder
    // would have had its turn.
    Run(2, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 20);
    spawner->ClearAllEnemies();

    // The result is the size of the whole batch, 6, although only 2 enemies stand at once; the
    // other 4 form one pending sequence.
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 6, 2, 0.5f, 0.5f, 1, 1, true, false), 6);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 2);
    EXPECT_EQ(spawner->pendingProgressBlockingStaggeredSpawnSequences, 1);
    // 0.6 s covers one gap of 0.5 s, so exactly one more enemy arrives.
    Run(0.6f, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 3);
    spawner->ClearAllEnemies();
    // Three seconds would be enough for the remaining three, so an empty field means the sequence
    // was dropped.
    Run(3, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0) << "the batch stops once the field is cleared";
}

TEST_F(Register, UnlockWorldsFollowTheDefaultsAndTheDesignerLists) {
    using G = EnemySpawnerBody::EnemyPrefabGroup;
    struct Case {
        G group;
        int index, world;
    } cases[] = {{G::Normal, 0, 1}, {G::Normal, 2, 21}, {G::Big, 0, 10}, {G::Big, 1, 30},
                 {G::Elite, 0, 5},  {G::Elite, 1, 30}, {G::Elite, 2, 55}, {G::Normal, -3, 1}};
    // The last row shows that a negative index is treated as 0. Elites open 25 worlds apart: 5,
    // 30, 55.
    for (auto c : cases) EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(c.group, c.index), c.world) << c.index;
    // A 0 in the designer list means no entry, so the first big enemy keeps its default of 10,
    // while 12 replaces the default of 30.
    spawnerprobe::TuningOf(spawner).bigEnemyUnlockWorlds = {0, 12};
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(G::Big, 0), 10);
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(G::Big, 1), 12);
}

TEST_F(Register, AllowedPoolKeepsTheFirstTemplateWhenEverythingIsLocked) {
    SpawnerTuning::TemplateList allowed;
    spawner->worldNumber = 3;
    // Big enemies open at world 10, so at world 3 none qualifies, and the first template is handed
    // back so that the pool is not empty.
    spawner->BuildAllowedEnemyPrefabPool(&spawner->Tuning().bigEnemyPrefabs, 2, EnemySpawnerBody::EnemyPrefabGroup::Big, allowed);
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_EQ(allowed[0].get(), big);
    spawner->worldNumber = 11;
    // Five are asked for, but only two normal templates are open at world 11. The list still held
    // the big enemy, so the call must replace its contents.
    spawner->BuildAllowedEnemyPrefabPool(&spawner->Tuning().enemyPrefabs, 5, EnemySpawnerBody::EnemyPrefabGroup::Normal, allowed);
    EXPECT_EQ(allowed.size(), 2u) << "variety is capped by the unlocked templates";
}

TEST_F(Register, SandglassElitesOpenWithTheFirstElite) {
    auto* silver = MakeTemplate("Silver");
    silver->GetComponent<EnemyBody>()->isElite = true;
    auto* gold = MakeTemplate("Gold");
    gold->GetComponent<EnemyBody>()->isElite = true;
    gold->GetComponent<EnemyBody>()->eliteDropType = EnemyBody::EliteDropType::Sandglass;
    // Gold sits at index 2, whose default world is 55; its Sandglass drop is what lets it in at
    // world 5.
    spawnerprobe::TuningOf(spawner).elitePrefabs = {silver, silver, gold};
    spawner->worldNumber = 4;
    EXPECT_FALSE(spawner->IsElitePrefabUnlockedForSpawn(2));
    spawner->worldNumber = 5;
    EXPECT_TRUE(spawner->IsElitePrefabUnlockedForSpawn(2));
    EXPECT_FALSE(spawner->IsElitePrefabUnlockedForSpawn(1)) << "a plain elite waits for its own world (30)";
    EXPECT_TRUE(spawner->SpawnEliteEnemyFromIndex(2));
}

TEST_F(Register, ClosestEnemyToTheCastlePrefersTheFirstRegisteredOnATie) {
    auto* a = spawner->SpawnViaPool(normalA, {0, 1, 0}, worldRoot);
    auto* b = spawner->SpawnViaPool(normalB, {0, -1, 0}, worldRoot);
    auto* far = spawner->SpawnViaPool(normalA, {3, 0, 0}, worldRoot);
    // The first two stand one unit above and below the origin, so the order of these calls decides
    // the tie, and y = 1 identifies the winner.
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

}  // namespace
