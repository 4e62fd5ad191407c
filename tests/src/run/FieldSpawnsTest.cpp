// How enemies come onto the field outside the bosses: the cap and its pressure, placement,
// kills and the world's completion, staggered batches and which templates a world has unlocked.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "combat/enemy/EnemyBody.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "run/FieldSpawns.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Drives a spawner on a small field and checks what its spawn, clear and unlock calls leave
// behind: live counts, pressure stacks, kill totals, pool counts and pending batches. The base
// field is set up before the spawner is made, and tests that need a crowd fill it with 20 ordinary
// enemies so that the next ordinary spawn is refused. Unlock tests move the world through
// runPosition, and some rewrite the tuning through spawnerprobe, before they ask the spawner.
class FieldSpawnsField : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    // A refused spawn before the twentieth fails here. The ASSERT returns from this helper alone,
    // so the calling test still runs on with the failure recorded.
    void FillCap() {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    }
};

TEST_F(FieldSpawnsField, FullCapRefusesANormalSpawnAndCountsPressure) {
    FillCap();
    auto* boss = spawner->SpawnViaPool(bossA, {3, 2, 0}, worldRoot);
    spawner->AddEnemy(boss, true);  // bosses never fill the cap
    // The two counters part here: the non-boss count stays at 20, while CurrentEnemyCount takes in
    // the boss and reads 21.
    EXPECT_EQ(spawner->CountAliveNonBossEnemies(), 20);
    EXPECT_FALSE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_FALSE(spawner->SpawnEnemy());
    EXPECT_EQ(spawner->CurrentEnemyCount(), 21);
    // One stack for each of the two refusals above; the 20 successful spawns and the boss added
    // none.
    EXPECT_EQ(spawner->pressure.Stacks(), 2);
}

TEST_F(FieldSpawnsField, DuringABossFightOnlyTheCapFirstSpawnsCountPressure) {
    FillCap();
    spawner->bossClock.SetActive(true);
    // Passed by pointer from the last lambda, so the list has to outlive the loop that runs the
    // cases.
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
        // Stacks carry over from row to row (0, 0, 1, 2, 3 after the five rows), so each row is
        // judged by its own difference and not by the total.
        int before = spawner->pressure.Stacks();
        EXPECT_FALSE(c.spawn()) << c.name;
        EXPECT_EQ(spawner->pressure.Stacks() - before, c.stacksAdded) << c.name;
    }
    EXPECT_EQ(spawner->CurrentEnemyCount(), 20);
}

TEST_F(FieldSpawnsField, PlacedEnemiesStandInsideTheAreaUnderTheWorldRoot) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    for (EnemyBody* e : Live()) {
        engine::Vector3 p = e->transform().position();
        EXPECT_TRUE(panel->OverlapPoint({p.x, p.y}));
        EXPECT_EQ(e->transform().parent(), &worldRoot->transform());
        // The speed factor drawn at spawn stays within 8 percent of 1 on either side.
        EXPECT_GE(e->spawnMoveSpeedMultiplier, 0.92f);
        EXPECT_LE(e->spawnMoveSpeedMultiplier, 1.08f);
    }
}

TEST_F(FieldSpawnsField, AreaThatRejectsEveryDrawFallsBackToItsCentreWithAWarning) {
    auto* disc = engine::GameObject::Create("Disc");
    // With radius 1 around (1, 2) the bounding box starts at (0, 1). That corner is about 1.41
    // from the centre, so a draw of 0 on both axes misses the disc.
    disc->transform().SetPosition({1, 2, 0});
    auto* circle = disc->AddComponent<engine::CircleCollider2D>();
    circle->radius = 1;
    // Every draw lands on the bounding box's corner, outside the disc.
    auto corner = std::make_shared<engine::ScriptedRandom>();
    for (int i = 0; i < 200; ++i) corner->Values({0.0f});
    engine::Random::SetSource(corner);
    // Has to exist before the call below, or the warning would be logged with nothing capturing
    // it.
    engine::LogCapture logs;
    engine::Vector3 p = spawner->GetRandomPointInCollider(circle);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_TRUE(logs.Contains("No point found inside spawn area Disc"));
    // 72 of the 200 scripted values are left over, so the search ended at its own bound of 128
    // values and not because the script ran dry.
    EXPECT_EQ(corner->PendingValues(), 200u - 128u) << "the draws are bounded";
}

TEST_F(FieldSpawnsField, KillsAreCountedAndTheLastBlockingDeathCompletesTheWorld) {
    int kills = 0, completed = 0;
    auto a = spawner->OnEnemyKilled().Subscribe([&] { ++kills; });
    auto b = spawner->flow.WorldCompleted().Subscribe([&](int) { ++completed; });
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    ASSERT_TRUE(spawner->SpawnEnemyFromPrefab(normalB));
    auto* extra = spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, false, false);
    ASSERT_NE(extra, nullptr);
    Frame(kDt);
    extra->GetComponent<EnemyBody>()->Die();
    EXPECT_EQ(completed, 0) << "a non-blocking death moves nothing";
    KillTargetable();
    // The extra's death counts as a kill like the two others, 1 + 2 = 3, yet the three deaths
    // complete the world a single time.
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(spawner->KillsThisRun(), 3);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
}

TEST_F(FieldSpawnsField, ClearingTheFieldCountsNoKillsAndReturnsEnemiesToTheirPools) {
    int kills = 0;
    auto a = spawner->OnEnemyKilled().Subscribe([&] { ++kills; });
    for (int i = 0; i < 3; ++i) spawner->SpawnEnemyFromPrefab(normalA);
    // Read before the clear, because the check is on the step: one clear moves the generation on
    // by exactly one.
    int generation = spawner->spawns.Generation();
    spawner->ClearAllEnemies();
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_FALSE(spawner->HasProgressBlockingEnemies());
    EXPECT_EQ(spawner->spawns.Generation(), generation + 1);
    // Free count equal to total count means no WalkerA instance is still out on the field.
    EXPECT_EQ(PoolManager::Instance->FreeCountOf("WalkerA"), PoolManager::Instance->CountOf("WalkerA"));
}

TEST_F(FieldSpawnsField, StaggeredBatches) {
    // The first number is the size of the batch and the second how many are placed at once. With
    // none placed at once the call returns 0 and the field stays empty.
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 5, 0, 0.1f, 0.2f, 1, 1, true, false), 0);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);

    // Immediate placements that all fail schedule nothing.
    FillCap();
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 5, 2, 0.1f, 0.2f, 1, 1, true, false), 0);
    Run(2, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 20);
    spawner->ClearAllEnemies();

    // The return value covers the whole batch of 6, though 2 stand on the field at once and 4 are
    // still to come. Equal shortest and longest delays of 0.5 s make the arrivals predictable.
    EXPECT_EQ(spawner->SpawnEnemyBatchFromSpawnPanelStaggered(normalA, 6, 2, 0.5f, 0.5f, 1, 1, true, false), 6);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 2);
    // Counts batches, not enemies: four enemies are waiting, but they belong to one batch.
    EXPECT_EQ(spawner->spawns.PendingBlockingBatches(), 1);
    // One 0.5 s delay fits into 0.6 s, so a single enemy joins the first two.
    Run(0.6f, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 3);
    spawner->ClearAllEnemies();
    // The three enemies left would have come within the next 1.5 s, so 3 s is long enough to show
    // that none does.
    Run(3, false);
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0) << "the batch stops once the field is cleared";
}

TEST_F(FieldSpawnsField, UnlockWorldsFollowTheDefaultsAndTheDesignerLists) {
    using G = EnemySpawnerBody::EnemyPrefabGroup;
    // Worlds that hold with no designer list set. The last row shows that a negative index is
    // answered like index 0: -3 gives world 1.
    struct Case {
        G group;
        int index, world;
    } cases[] = {{G::Normal, 0, 1}, {G::Normal, 2, 21}, {G::Big, 0, 10}, {G::Big, 1, 30},
                 {G::Elite, 0, 5},  {G::Elite, 1, 30}, {G::Elite, 2, 55}, {G::Normal, -3, 1}};
    for (auto c : cases) EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(c.group, c.index), c.world) << c.index;
    // An entry of 0 means no override, so index 0 keeps its default of 10, while the 12 at index 1
    // replaces the default of 30.
    spawnerprobe::TuningOf(spawner).bigEnemyUnlockWorlds = {0, 12};
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(G::Big, 0), 10);
    EXPECT_EQ(spawner->GetEnemyUnlockWorldNumber(G::Big, 1), 12);
}

TEST_F(FieldSpawnsField, AllowedPoolKeepsTheFirstTemplateWhenEverythingIsLocked) {
    SpawnerTuning::TemplateList allowed;
    // World 3 lies below 10, where the first big template opens, so the whole list is locked and
    // the fallback decides.
    spawner->runPosition.SetWorld(3);
    spawner->BuildAllowedEnemyPrefabPool(&spawner->Tuning().bigEnemyPrefabs, 2, EnemySpawnerBody::EnemyPrefabGroup::Big, allowed);
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_EQ(allowed[0].get(), big);
    // In world 11 the third normal template is still shut until 21, so a request for 5 kinds
    // yields 2. The list still held the big template from the first call, and a size of 2 shows
    // that the old content is replaced, not added to.
    spawner->runPosition.SetWorld(11);
    spawner->BuildAllowedEnemyPrefabPool(&spawner->Tuning().enemyPrefabs, 5, EnemySpawnerBody::EnemyPrefabGroup::Normal, allowed);
    EXPECT_EQ(allowed.size(), 2u) << "variety is capped by the unlocked templates";
}

TEST_F(FieldSpawnsField, SandglassElitesOpenWithTheFirstElite) {
    auto* silver = MakeTemplate("Silver");
    silver->GetComponent<EnemyBody>()->isElite = true;
    auto* gold = MakeTemplate("Gold");
    gold->GetComponent<EnemyBody>()->isElite = true;
    gold->GetComponent<EnemyBody>()->eliteDropType = EnemyBody::EliteDropType::Sandglass;
    // Silver fills the first two places so that gold lands at index 2, whose default world is 55.
    // Its opening at 5 therefore comes from the Sandglass drop type and not from its place in the
    // list.
    spawnerprobe::TuningOf(spawner).elitePrefabs = {silver, silver, gold};
    spawner->runPosition.SetWorld(4);
    EXPECT_FALSE(spawner->IsElitePrefabUnlockedForSpawn(2));
    spawner->runPosition.SetWorld(5);
    EXPECT_TRUE(spawner->IsElitePrefabUnlockedForSpawn(2));
    EXPECT_FALSE(spawner->IsElitePrefabUnlockedForSpawn(1)) << "a plain elite waits for its own world (30)";
    EXPECT_TRUE(spawner->SpawnEliteEnemyFromIndex(2));
}

}  // namespace
