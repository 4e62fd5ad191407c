// The bonus goblin's odds: the chance grows by its base with every missed roll, a goblin
// starts it over, and the spawner rolls on a timer but not while the game is over.
#include <gtest/gtest.h>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "run/BonusGoblinOdds.h"
#include "run/GoblinMovement.h"
#include "run/SpawnerTuning.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Two values are at work: Chance() is the step added by a completed wait, Current() the odds a
// draw is held against. Missed time adds up until it reaches the interval, so 10 + 10 of 30
// changes nothing and the third 10 lifts 0.01 to 0.02.
TEST(BonusGoblinOddsPart, GrowsOnlyAfterTheIncreaseIntervalAndStaysAChance) {
    BonusGoblinOdds odds;
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::InitialChance);
    odds.NoteMissedRoll(10, 30);
    odds.NoteMissedRoll(10, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.01f) << "twenty seconds of a thirty-second wait";
    odds.NoteMissedRoll(10, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.02f);
    // Changes the step, not the odds already built up: 0.02 + 0.6 = 0.62 after the next full wait,
    // and 0.62 + 0.6 is cut to 1.
    odds.SetChance(0.6f);
    odds.NoteMissedRoll(30, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 0.62f);
    odds.NoteMissedRoll(30, 30);
    EXPECT_FLOAT_EQ(odds.Current(), 1.0f) << "capped at certain";
    EXPECT_TRUE(odds.Due(0.999f));
    // The step is clamped as well, to 0 at the bottom and 1 at the top.
    odds.Increase(5);
    EXPECT_FLOAT_EQ(odds.Chance(), 1.0f);
    odds.Increase(-5);
    EXPECT_FLOAT_EQ(odds.Chance(), 0.0f);
    odds.ResetToBase();
    // Leaves 20 seconds on the wait. Had StartOver() kept them, the 20 noted after it would make
    // 40, pass the 30 and raise the odds.
    odds.NoteMissedRoll(20, 30);
    odds.StartOver();
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::BaseChance);
    odds.NoteMissedRoll(20, 30);
    EXPECT_FLOAT_EQ(odds.Current(), BonusGoblinOdds::BaseChance) << "a start over also restarts the wait";
    // The comparison is strict: a draw equal to the odds is not due.
    EXPECT_FALSE(odds.Due(BonusGoblinOdds::BaseChance));
}

// The spawner's side of a roll, set by each case.
struct FakeHost final : BonusGoblinOdds::Host {
    SpawnerTuning tuning;
    bool eternal = false, over = false, bossTimer = false;
    int placed = 0;
    const SpawnerTuning& DesignerRecord() const override { return tuning; }
    bool InEternalRun() const override { return eternal; }
    bool IsRunOver() const override { return over; }
    bool IsBossTimerRunning() const override { return bossTimer; }
    // Counts the call and places nothing. Roll() has to accept the null and still start the odds
    // over, as the first case of the roll table expects.
    engine::GameObject* PlaceFromPool(engine::GameObject*, engine::Vector3) override {
        ++placed;
        return nullptr;
    }
    // The routine is dropped unrun and the handle is empty, so with this host only direct calls to
    // Roll() do anything.
    engine::RoutineHandle StartHostRoutine(engine::Routine) override { return {}; }
    void StopHostRoutine(engine::RoutineHandle&) override {}
};

class BonusGoblinOddsTest : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        // The spawner is made without being activated, so the boss button is already there when
        // Activate() wakes it.
        MakeSpawner(false);
        AddBossButton();
        Activate();
        spawner->StartGame();
        Run(0.2f, false);
    }
};

TEST_F(BonusGoblinOddsTest, TheGoblinChanceGrowsByItsBaseWithEveryMissedRoll) {
    FakeHost host;
    BonusGoblinOdds odds;
    // Draws are handed out from this script. At 0.99 each roll misses, giving 0.02, 0.03 and 0.04;
    // one roll is a full wait here.
    Script({0.99f, 0.99f, 0.99f});
    for (int k = 2; k <= 4; ++k) {
        EXPECT_TRUE(odds.Roll(host));
        EXPECT_NEAR(odds.Current(), k * 0.01f, 1e-6) << k;
    }
    // Once the skill tree recalculates, the base is 0.0069.
    odds.ResetToBase();
    // ResetToBase() alone leaves the grown odds standing; starting over brings them down to the
    // new base, and one miss then doubles it to 0.0138.
    odds.StartOver();
    Script({0.99f});
    odds.Roll(host);
    EXPECT_NEAR(odds.Current(), 2 * 0.0069f, 1e-6);
    EXPECT_EQ(host.placed, 0);
}

// What one roll does with the run as it stands: the draw it takes, what it places and the
// chance it leaves.
TEST_F(BonusGoblinOddsTest, ARollFollowsTheRunItIsIn) {
    engine::GameObject* goblinTemplate = MakeTemplate("Goblin");
    // A draw of 0 is due at any chance above zero, 0.99 is a miss at these odds. A chanceAfter of
    // 0.01 means started over or left alone, 0.02 means counted as a miss, which is also what a
    // due roll becomes when the boss timer or a missing template stops it.
    struct Case {
        const char* name;
        bool eternal, over, bossTimer, withTemplate;
        float draw;
        int placed;
        float chanceAfter;
    } cases[] = {
        {"a due roll places one and starts over", false, false, false, true, 0.0f, 1, 0.01f},
        {"a missed roll grows the chance", false, false, false, true, 0.99f, 0, 0.02f},
        {"the boss timer holds a due roll back", false, false, true, true, 0.0f, 0, 0.02f},
        {"without a template a due roll keeps growing", false, false, false, false, 0.0f, 0, 0.02f},
        {"an eternal run starts the odds over", true, false, false, true, 0.0f, 0, 0.01f},
        {"a run that is over takes no roll", false, true, false, true, 0.0f, 0, 0.01f},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.eternal = c.eternal;
        host.over = c.over;
        host.bossTimer = c.bossTimer;
        if (c.withTemplate) host.tuning.goblinPrefab = goblinTemplate;
        // New odds for each case, so every row starts from 0.01.
        BonusGoblinOdds odds;
        // The draw for the roll, then the one choosing the lane's end.
        Script({c.draw, 0.7f, 0.99f});
        // True in every row, even for a run that is over, so the result does not tell whether a
        // goblin was placed.
        EXPECT_TRUE(odds.Roll(host)) << c.name;
        EXPECT_EQ(host.placed, c.placed) << c.name;
        EXPECT_NEAR(odds.Current(), c.chanceAfter, 1e-6) << c.name;
    }
}

TEST_F(BonusGoblinOddsTest, OneRollEveryTenSecondsAndNoneWhileTheGameIsOver) {
    // Without a template no roll can place a goblin and reset the odds, so the chance simply
    // counts the rolls taken.
    spawnerprobe::TuningOf(spawner).goblinPrefab = nullptr;
    spawner->StartBonusGoblinRoutine();
    Script({0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f});
    Run(25.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.03f, 1e-6);  // two rolls
    spawner->flow.SetGameOver(true);
    // Long enough for two rolls. The odds must stand still, yet the routine has to survive,
    // because the next ten seconds expect one roll from it without a restart.
    Run(20.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.03f, 1e-6);  // skipped, not ended
    spawner->flow.SetGameOver(false);
    Run(10.0f, false, false);
    EXPECT_NEAR(spawner->goblin.Current(), 0.04f, 1e-6);
}

TEST_F(BonusGoblinOddsTest, ADueRollPlacesTheGoblinOnTheField) {
    auto* goblinTemplate = engine::GameObject::CreateTemplate("Goblin");
    goblinTemplate->AddComponent<GoblinMovement>();
    spawnerprobe::TuningOf(spawner).goblinPrefab = goblinTemplate;
    // Raises the odds to 0.02 first; otherwise the 0.01 checked after the roll could not show that
    // they started over.
    spawner->goblin.NoteMissedRoll(10, 10);
    Script({0.0f, 0.7f});  // due, then the left end
    // The real spawner is the host this time, so the goblin goes through its own placing code.
    EXPECT_TRUE(spawner->goblin.Roll(*spawner));
    EXPECT_NEAR(spawner->goblin.Current(), 0.01f, 1e-6) << "started over";
    int goblins = 0;
    for (auto* g : engine::FindObjectsOfType<GoblinMovement>()) {
        ++goblins;
        EXPECT_EQ(g->transform().parent(), &worldRoot->transform()) << "under the world root";
        EXPECT_FLOAT_EQ(g->transform().position().x, -GoblinMovement::XEdge);
    }
    // Exactly one also means that the template itself does not count as a goblin on the field.
    EXPECT_EQ(goblins, 1);
}

}  // namespace
