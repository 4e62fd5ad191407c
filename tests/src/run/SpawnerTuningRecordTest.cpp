// The spawner's designer record: replaced whole (nothing of an earlier record stays behind),
// read whole by the run, and carried by a copied spawner as a record of its own.
#include "run/SpawnerTuningRecord.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "run/EnemySpawnerBody.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

TEST(SpawnerTuningRecord, AReplacementLeavesNothingOfTheRecordBefore) {
    SpawnerTuningRecord record;
    const SpawnerTuning defaults;
    EXPECT_EQ(record.Get().baseEnemies, defaults.baseEnemies);
    EXPECT_TRUE(record.Get().enemyPrefabs.empty());

    auto* walker = engine::GameObject::Create("Walker");
    SpawnerTuning first;
    first.enemyPrefabs = {walker, walker};
    first.normalEnemyUnlockWorlds = {1, 4};
    first.baseEnemies = 9;
    first.waveInterval = 0.75f;
    first.bossTimeoutText = "Too slow";
    record.Replace(first);
    EXPECT_EQ(record.Get().enemyPrefabs.size(), 2u);
    EXPECT_EQ(record.Get().baseEnemies, 9);
    EXPECT_EQ(record.Get().bossTimeoutText, "Too slow");

    SpawnerTuning second;
    second.bigEnemyPrefabs = {walker};
    second.betweenEnemies = 0.1f;
    record.Replace(second);
    EXPECT_TRUE(record.Get().enemyPrefabs.empty()) << "the first record's templates went with it";
    EXPECT_TRUE(record.Get().normalEnemyUnlockWorlds.empty());
    EXPECT_EQ(record.Get().bigEnemyPrefabs.size(), 1u);
    EXPECT_EQ(record.Get().baseEnemies, defaults.baseEnemies);
    EXPECT_FLOAT_EQ(record.Get().waveInterval, defaults.waveInterval);
    EXPECT_FLOAT_EQ(record.Get().betweenEnemies, 0.1f);
    EXPECT_EQ(record.Get().bossTimeoutText, defaults.bossTimeoutText);
    engine::DestroyImmediate(walker);
}

class SpawnerTuningRecordRun : public savetest::SaveTest {};

// The face's reads (the record and RunView's wave numbers) answer from the record handed over,
// and a copied spawner keeps that record as its own.
TEST_F(SpawnerTuningRecordRun, TheFaceReadsTheRecordAndACopyKeepsItsOwn) {
    auto* go = engine::GameObject::Create("Spawner");
    go->SetActive(false);
    auto* original = go->AddComponent<EnemySpawnerBody>();
    EnemySpawner* face = original;
    auto* boss = engine::GameObject::Create("Boss");
    SpawnerTuning tuning;
    tuning.baseEnemies = 7;
    tuning.betweenEnemies = 0.3f;
    tuning.waveInterval = 2.25f;
    tuning.bossPrefabs = {boss};
    face->SetTuning(tuning);
    EXPECT_EQ(face->BaseEnemies(), 7);
    EXPECT_FLOAT_EQ(face->BetweenEnemies(), 0.3f);
    EXPECT_FLOAT_EQ(face->WaveInterval(), 2.25f);
    ASSERT_EQ(face->Tuning().bossPrefabs.size(), 1u);

    auto* copy = engine::Instantiate(original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->BaseEnemies(), 7);
    ASSERT_EQ(copy->Tuning().bossPrefabs.size(), 1u);
    EXPECT_EQ(copy->Tuning().bossPrefabs[0].get(), boss);

    face->SetTuning(SpawnerTuning{});
    EXPECT_EQ(face->BaseEnemies(), SpawnerTuning{}.baseEnemies);
    EXPECT_EQ(copy->BaseEnemies(), 7) << "the copy's record is its own";
    EXPECT_EQ(copy->Tuning().bossPrefabs.size(), 1u);
}

}  // namespace
