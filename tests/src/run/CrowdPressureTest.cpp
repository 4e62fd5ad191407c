// The crowd's pressure: stacks from a full field, their decay and cap, the stages they and
// the crowd's size give, and how the spawner hands the factors to the live enemies.
#include <gtest/gtest.h>

#include "app/save/SaveSlotManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "run/CrowdPressure.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

// --- the part on its own (the shipped numbers: 6 stacks a stage, 8 stages, cap 20) ---

TEST(CrowdPressurePart, StacksClampToTheCapAndIgnoreNonPositiveAmounts) {
    // A default SpawnerTuning carries the shipped numbers. CrowdPressure keeps no reference to it,
    // so each call is handed the tuning again.
    SpawnerTuning t;
    CrowdPressure p;
    // Add reports whether the stack count changed. Zero and negative amounts return false and
    // leave the count at 0.
    EXPECT_FALSE(p.Add(t, 0));
    EXPECT_FALSE(p.Add(t, -5));
    EXPECT_EQ(p.Stacks(), 0);
    EXPECT_TRUE(p.Add(t, 2147483647)) << "no overflow on a huge amount";
    EXPECT_EQ(p.Stacks(), CrowdPressure::StackCap(t));
    EXPECT_EQ(CrowdPressure::StackCap(t), 192);
    // The stack cap lies well above the last stage: 48 stacks already give stage 8, and the other
    // 144 up to 192 only lengthen the time the pressure needs to decay.
    EXPECT_EQ(p.StageFromStacks(t), 8) << "the stage never passes the last";
}

// Stacks round up to a stage: with 6 a stage, 1 and 6 give stage 1, 7 gives 2 and 43 already gives
// 8. The crowd's stage steps at counts instead: 20 alive opens stage 1, 30 opens stage 2, and 200
// stops at 8.
TEST(CrowdPressurePart, StagesFromStacksAndFromTheCrowd) {
    SpawnerTuning t;
    struct Case {
        int stacks, stage;
    } stacks[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {43, 8}, {48, 8}};
    for (const Case& c : stacks) {
        // A fresh part for each case, since Add sums onto the stacks already held.
        CrowdPressure p;
        p.Add(t, c.stacks);
        EXPECT_EQ(p.StageFromStacks(t), c.stage) << c.stacks << " stacks";
    }
    struct Crowd {
        int alive, stage;
    } crowd[] = {{0, 0}, {19, 0}, {20, 1}, {29, 1}, {30, 2}, {200, 8}};
    for (const Crowd& c : crowd) EXPECT_EQ(CrowdPressure::CrowdStage(t, c.alive), c.stage) << c.alive << " alive";
    // With both numbers at 0 there is nothing to derive a start from, so the start count falls
    // back to 1 rather than 0, and an empty field does not count as crowded.
    t.crowdPressureStartCount = 0;
    t.maxConcurrentNonBossEnemies = 0;
    EXPECT_EQ(CrowdPressure::CrowdStartCount(t), 1) << "no start count and no cap: crowding starts at one";
    EXPECT_FALSE(CrowdPressure::CapFull(t, 1000)) << "a cap below one is no cap";
}

TEST(CrowdPressurePart, DecayCarriesFractionsAndWaitsForRoom) {
    SpawnerTuning t;  // 3 stacks a second
    CrowdPressure p;
    p.Add(t, 3);
    // The third argument is the live non-boss count. At the cap the call does nothing, although 5
    // seconds at 3 a second would clear all 3 stacks.
    EXPECT_FALSE(p.Decay(t, 5.0f, t.maxConcurrentNonBossEnemies)) << "no decay while the cap is full";
    EXPECT_EQ(p.Stacks(), 3);
    // 0.2 s is worth 0.6 of a stack. No whole stack falls, so the result is false, but the
    // fraction is kept for the next call. Dropping it would stop decay altogether at short frame
    // times.
    EXPECT_FALSE(p.Decay(t, 0.2f, 0));
    EXPECT_EQ(p.Stacks(), 3);
    EXPECT_TRUE(p.Decay(t, 0.14f, 0)) << "0.6 + 0.42 makes one stack";
    EXPECT_EQ(p.Stacks(), 2);
    // 10 s is worth 30 stacks while 2 are left. The count stops at 0, and the next call returns
    // false because nothing is left to take.
    EXPECT_TRUE(p.Decay(t, 10.0f, 0));
    EXPECT_EQ(p.Stacks(), 0) << "never below none";
    EXPECT_FALSE(p.Decay(t, 10.0f, 0));
}

// Refresh works out both factors from the stacks and the crowd stage passed last. It returns true
// when the enemies must be given the move factor again: on the first call, when that factor
// changed, or when forced by the second argument.
TEST(CrowdPressurePart, RefreshTellsWhenTheEnemiesMustTakeNewFactors) {
    SpawnerTuning t;
    CrowdPressure p;
    EXPECT_TRUE(p.Refresh(t, false, 0)) << "the first refresh always applies";
    EXPECT_FALSE(p.Refresh(t, false, 0));
    // Crowd stage 2 at 0.12 a stage gives 1 + 2 * 0.12 = 1.24.
    EXPECT_TRUE(p.Refresh(t, false, 2));
    EXPECT_FLOAT_EQ(p.MoveSpeedMultiplier(), 1.24f);
    EXPECT_FLOAT_EQ(p.SpawnDelayMultiplier(), 1.0f) << "crowding alone keeps the pace";
    // One stack is pressure stage 1. The higher of the two stages sets the speed, so crowd stage 2
    // keeps it at 1.24, while the spawn delay follows the stacks alone and drops to 0.9.
    p.Add(t, 1);
    EXPECT_FALSE(p.Refresh(t, false, 2)) << "only the pace moves under a higher crowd stage";
    EXPECT_FLOAT_EQ(p.SpawnDelayMultiplier(), 0.9f);
    // Nothing changed since the last call, so the true here comes from the force flag.
    EXPECT_TRUE(p.Refresh(t, true, 2));
    // 1000 is clamped to 192 stacks, which is stage 8, where the delay factor rests on its floor.
    p.Add(t, 1000);
    p.Refresh(t, false, 0);
    EXPECT_FLOAT_EQ(p.SpawnDelayMultiplier(), 0.35f) << "floored";
    p.Reset();
    EXPECT_EQ(p.Stacks(), 0);
    EXPECT_FLOAT_EQ(p.MoveSpeedMultiplier(), 1.0f);
    EXPECT_TRUE(p.Refresh(t, false, 0)) << "after a reset the next refresh applies";
}

// --- the spawner with the part ---

// A boss fight that runs until stopped.
engine::Routine HoldBossWave() {
    // The await hands control back once a frame. Without it the loop would never return to the
    // test.
    for (;;) co_await engine::NextFrame{};
}

// Runs the pressure through a real spawner, where stacks, live count and enemy factors must stay
// in step.
class CrowdPressureTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
    }
    // Places enemies by the spawn-panel route, which the cap of 20 does not hold back: tests below
    // put 25 and 30 on the field with it.
    void Place(int n) {
        for (int i = 0; i < n; ++i) spawner->SpawnEnemyFromSpawnPanelInternal(normalA, 1.0f, true, true);
    }
    int Stacks() const { return spawner->pressure.Stacks(); }
};
// Five enemies are below the crowd's start, so stage 8 comes from the 43 stacks alone: 1 + 8 *
// 0.12 = 1.96. The boss is on the same list but keeps 1.
TEST_F(CrowdPressureTest, PressureStageSpeedsEveryNonBossAndShortensSpawnGaps) {
    Place(5);
    auto* boss = spawner->SpawnViaPool(bossA, {3, 2, 0}, worldRoot);
    spawner->AddEnemy(boss, true);
    spawner->AddOverflowStacks(43);
    EXPECT_EQ(spawner->GetOverflowStageFromStacks(), 8);
    EXPECT_FLOAT_EQ(spawner->pressure.MoveSpeedMultiplier(), 1.96f);
    EXPECT_FLOAT_EQ(spawner->pressure.SpawnDelayMultiplier(), 0.35f);
    for (EnemyBody* body : Live()) {
        EnemyMovement* e = enemyprobe::Face(body);
        float expected = e->isBoss ? 1.0f : 1.96f;
        EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(e), expected);
    }
    // The gap of 0.5 s shrinks to 0.175 s at the floor factor.
    EXPECT_FLOAT_EQ(spawner->GetScaledBetweenEnemiesDelay(), 0.5f * 0.35f);
}

// No stacks are added here, so the delay factor stays at 1 while 25 alive give crowd stage 1. The
// last one placed joined after the stage had risen, so it must receive the factor on joining and
// not at the next change.
TEST_F(CrowdPressureTest, CrowdingAloneRaisesSpeedButNotThePace) {
    Place(25);
    EXPECT_EQ(spawner->GetCrowdPressureStageFromActiveCount(), 1);
    EXPECT_FLOAT_EQ(spawner->pressure.MoveSpeedMultiplier(), 1.12f);
    EXPECT_FLOAT_EQ(spawner->pressure.SpawnDelayMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(enemyprobe::Face(Live().back())), 1.12f) << "a newcomer starts with the raised factor";
}

TEST_F(CrowdPressureTest, PressureChangeUnderAHigherCrowdStageOnlyMovesThePace) {
    Place(30);  // crowd stage 2
    EnemyMovement* e = enemyprobe::Face(Live().front());
    enemyprobe::SetCrowdPressureMoveSpeedMultiplier(e, 5);  // a marker: untouched unless the enemies are refreshed
    // Crowd stage 2 still outranks pressure stage 1, so the speed stays the same and the enemies
    // are not written to. The marker 5 surviving proves it, which comparing with 1.24 could not.
    spawner->AddOverflowStacks(1);  // pressure stage 1
    EXPECT_FLOAT_EQ(spawner->pressure.SpawnDelayMultiplier(), 0.9f);
    EXPECT_FLOAT_EQ(enemyprobe::CrowdPressureMoveSpeedMultiplier(e), 5.0f);
}

TEST_F(CrowdPressureTest, StacksAreCappedAndDecayOnlyWhileTheFieldHasRoom) {
    spawner->AddOverflowStacks(10000);
    EXPECT_EQ(Stacks(), 192);
    spawner->AddOverflowStacks(-5);
    EXPECT_EQ(Stacks(), 192);

    // Twenty enemies fill the cap, so the 5 s below, worth 15 stacks, take nothing.
    Place(20);
    spawner->UpdateOverflowPressureDecay(5.0f);
    EXPECT_EQ(Stacks(), 192) << "no decay while the cap is full";
    spawner->ClearAllEnemies();
    EXPECT_EQ(Stacks(), 0) << "clearing the field resets pressure";
    spawner->AddOverflowStacks(3);
    // The same fractions as for the part on its own: 0.6 and then 0.42 of a stack, together just
    // over one.
    spawner->UpdateOverflowPressureDecay(0.2f);
    EXPECT_EQ(Stacks(), 3);
    spawner->UpdateOverflowPressureDecay(0.14f);
    EXPECT_EQ(Stacks(), 2) << "one stack every third of a second";
}

TEST_F(CrowdPressureTest, CapOfZeroDisablesTheCap) {
    spawnerprobe::TuningOf(spawner).maxConcurrentNonBossEnemies = 0;
    spawnerprobe::TuningOf(spawner).crowdPressureStartCount = 0;
    Place(3);
    EXPECT_FALSE(spawner->IsNonBossCapFull());
    EXPECT_EQ(CrowdPressure::CrowdStartCount(spawner->Tuning()), 1);
    EXPECT_EQ(spawner->GetCrowdPressureStageFromActiveCount(), 1) << "crowding starts at one enemy";
    // With the cap off, a spawn goes through and leaves no stacks behind.
    EXPECT_TRUE(spawner->SpawnEnemyFromPrefab(normalA));
    EXPECT_EQ(Stacks(), 0);
}

TEST_F(CrowdPressureTest, SpawnSpeedRangeIsOrderedAndFloored) {
    // The range is given high end first. The spawner has to order it before drawing, and twenty
    // draws check both bounds.
    spawnerprobe::TuningOf(spawner).nonBossSpawnSpeedMultiplierRange = {1.08f, 0.92f};
    for (int i = 0; i < 20; ++i) {
        float f = spawner->GetRandomNonBossSpawnSpeedMultiplier();
        EXPECT_GE(f, 0.92f);
        EXPECT_LE(f, 1.08f);
    }
    // A range of zeros would leave an enemy standing still, so the factor is held at 0.01 or more.
    spawnerprobe::TuningOf(spawner).nonBossSpawnSpeedMultiplierRange = {0, 0};
    EXPECT_FLOAT_EQ(spawner->GetRandomNonBossSpawnSpeedMultiplier(), 0.01f);
}

// The routine waits for a free place and turns the waiting time into stacks. The count after a
// second is checked as 4 to 5 because it depends on how the frames fall. Game over ends the wait
// although the field is still full.
TEST_F(CrowdPressureTest, SlotWaitTurnsAFullFieldIntoStacksAndEndsAtGameOver) {
    Place(20);
    auto handle = spawner->StartRoutine(spawner->WaitForNonBossSpawnSlotIfNeeded());
    Run(1.0f, false);
    EXPECT_TRUE(handle.Running());
    EXPECT_GE(Stacks(), 4);
    EXPECT_LE(Stacks(), 5);
    spawner->flow.SetGameOver(true);
    Frame(kDt);
    EXPECT_FALSE(handle.Running());
}

TEST_F(CrowdPressureTest, SlotWaitEndsOnceTheEternalBossOfThisWaveIsDown) {
    Place(20);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    auto handle = spawner->StartRoutine(spawner->WaitForNonBossSpawnSlotIfNeeded());
    Run(0.5f, false);
    EXPECT_TRUE(handle.Running()) << "a full eternal field still waits";
    // The wave's last boss falls while its fight runs.
    spawner->bossFight.Routine() = spawner->StartRoutine(HoldBossWave());
    // The fight's routine has to be running before this call, so that the fallen boss counts for
    // this wave. The waiting routine sees it on the next frame and ends, with all twenty enemies
    // still on the field.
    spawner->ConsiderEternalBossRushAndAddCleanup(true);
    ASSERT_TRUE(spawner->cleanup.BossDefeatedThisWave());
    Frame(kDt);
    EXPECT_FALSE(handle.Running());
    spawner->StopRoutine(spawner->bossFight.Routine());
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

}  // namespace
