/*
 * Drives the two sources of crowd pressure, the number of live non-boss enemies and the overflow
 * stacks, and checks the factors they yield. Move speed follows whichever source has the higher
 * stage, while the spawn delay follows the stacks alone. Waiting for a slot on a full field adds
 * stacks, and time with room on the field takes them away.
 */
#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "src/run/RunTestField.h"
#include "combat/enemy/EnemyMovement.h"
#include "src/combat/enemy/EnemyProbe.h"

namespace {

class CrowdPressure : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    void Place(int n) {
        // With these arguments the panel route is not held back by the cap of 20, so a test can
        // place 25 or 30 enemies.
        for (int i = 0; i < n; ++i) spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, true, true);
    }
};

TEST_F(CrowdPressure, PressureStageSpeedsEveryNonBossAndShortensSpawnGaps) {
    Place(5);
    auto* boss = spawner->SpawnViaPool(bossA, {3, 2, 0}, worldRoot);
    spawner->AddEnemy(boss, true);
    spawner->AddOverflowStacks(43);
    EXPECT_EQ(spawner->GetOverflowStageFromStacks(), 8);
    // Speed gains 0.12 a stage: 1 + 8 * 0.12 = 1.96. The delay does not shrink by an even step: it
    // is 0.9 at stage 1 and 0.35 at stage 8.
    EXPECT_FLOAT_EQ(spawner->crowdMoveSpeedMultiplier, 1.96f);
    EXPECT_FLOAT_EQ(spawner->crowdSpawnDelayMultiplier, 0.35f);
    for (EnemyBody* body : Live()) {
        EnemyMovement* e = enemyprobe::Face(body);
        float expected = e->isBoss ? 1.0f : 1.96f;
        EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(e), expected);
    }
    EXPECT_FLOAT_EQ(spawner->GetScaledBetweenEnemiesDelay(), 0.5f * 0.35f);
}

TEST_F(CrowdPressure, CrowdingAloneRaisesSpeedButNotThePace) {
    Place(25);
    EXPECT_EQ(spawner->GetCrowdPressureStageFromActiveCount(), 1);
    EXPECT_FLOAT_EQ(spawner->crowdMoveSpeedMultiplier, 1.12f);
    EXPECT_FLOAT_EQ(spawner->crowdSpawnDelayMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(enemyprobe::Face(Live().back())), 1.12f) << "a newcomer starts with the raised factor";
}

TEST_F(CrowdPressure, PressureChangeUnderAHigherCrowdStageOnlyMovesThePace) {
    Place(30);  // crowd stage 2
    EnemyMovement* e = enemyprobe::Face(Live().front());
    enemyprobe::SetCrowdPressureMoveSpeedMultiplier(e, 5);  // a marker: untouched unless the enemies are refreshed
    // The crowd's stage 2 outranks this stage 1, so the speed factor has no reason to change and
    // the enemies are not walked.
    spawner->AddOverflowStacks(1);  // pressure stage 1
    EXPECT_FLOAT_EQ(spawner->crowdSpawnDelayMultiplier, 0.9f);
    EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(e), 5.0f);
}

TEST_F(CrowdPressure, StacksAreCappedAndDecayOnlyWhileTheFieldHasRoom) {
    spawner->AddOverflowStacks(10000);
    EXPECT_EQ(spawner->overflowPressureStacks, 192);
    // A negative amount is ignored; it does not take stacks away.
    spawner->AddOverflowStacks(-5);
    EXPECT_EQ(spawner->overflowPressureStacks, 192);

    Place(20);
    spawner->UpdateOverflowPressureDecay(5.0f);
    EXPECT_EQ(spawner->overflowPressureStacks, 192) << "no decay while the cap is full";
    spawner->ClearAllEnemies();
    EXPECT_EQ(spawner->overflowPressureStacks, 0) << "clearing the field resets pressure";
    spawner->AddOverflowStacks(3);
    spawner->UpdateOverflowPressureDecay(0.2f);
    EXPECT_EQ(spawner->overflowPressureStacks, 3);
    // 0.2 s is short of a third of a second, but 0.2 + 0.14 = 0.34 s passes it, so elapsed time
    // has to carry over between calls.
    spawner->UpdateOverflowPressureDecay(0.14f);
    EXPECT_EQ(spawner->overflowPressureStacks, 2) << "one stack every third of a second";
}

TEST_F(CrowdPressure, CapOfZeroDisablesTheCap) {
    spawner->maxConcurrentNonBossEnemies = 0;
    spawner->crowdPressureStartCount = 0;
    Place(3);
    EXPECT_FALSE(spawner->IsNonBossCapFull());
    // A start count of 0 is read as 1.
    EXPECT_EQ(spawner->GetCrowdPressureStartCount(), 1);
    EXPECT_EQ(spawner->GetCrowdPressureStageFromActiveCount(), 1) << "crowding starts at one enemy";
    EXPECT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_EQ(spawner->overflowPressureStacks, 0);
}

TEST_F(CrowdPressure, SpawnSpeedRangeIsOrderedAndFloored) {
    // The bounds are given in reverse; draws must still fall between the lower and the higher one.
    spawner->nonBossSpawnSpeedMultiplierRange = {1.08f, 0.92f};
    for (int i = 0; i < 20; ++i) {
        float f = spawner->GetRandomNonBossSpawnSpeedMultiplier();
        EXPECT_GE(f, 0.92f);
        EXPECT_LE(f, 1.08f);
    }
    spawner->nonBossSpawnSpeedMultiplierRange = {0, 0};
    // A range of zero yields 0.01, which keeps the multiplier above zero.
    EXPECT_FLOAT_EQ(spawner->GetRandomNonBossSpawnSpeedMultiplier(), 0.01f);
}

TEST_F(CrowdPressure, SlotWaitTurnsAFullFieldIntoStacksAndEndsAtGameOver) {
    Place(20);
    auto handle = spawner->StartRoutine(spawner->WaitForNonBossSpawnSlotIfNeeded());
    Run(1.0f, false);
    EXPECT_TRUE(handle.Running());
    // A range is accepted because frame steps decide whether the fifth stack falls within the
    // second.
    EXPECT_GE(spawner->overflowPressureStacks, 4);
    EXPECT_LE(spawner->overflowPressureStacks, 5);
    spawner->gameOver = true;
    // The waiting routine notices the flag only when it next resumes, hence one more frame.
    Frame(kDt);
    EXPECT_FALSE(handle.Running());
}

TEST_F(CrowdPressure, SlotWaitEndsOnceTheEternalBossOfThisWaveIsDown) {
    Place(20);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    auto handle = spawner->StartRoutine(spawner->WaitForNonBossSpawnSlotIfNeeded());
    Run(0.5f, false);
    EXPECT_TRUE(handle.Running()) << "a full eternal field still waits";
    // All 20 enemies are still there, so the flag alone ends the wait.
    spawner->eternalBossDefeatedThisWave = true;
    Frame(kDt);
    EXPECT_FALSE(handle.Running());
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
