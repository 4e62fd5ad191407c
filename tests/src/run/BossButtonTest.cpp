// The boss button on a small field: the tap guard, the first boss's hold, a won fight that
// waits for "Continue", auto-continue, a press during a manual event, the guide's hand and
// the button following the run.
#include <gtest/gtest.h>

#include "run/BossButton.h"
#include "src/run/RunTestField.h"

using MyGame::PPAdapter;

namespace {

// Leaves the spawner asleep after SetUp, unlike a plain running field: each test first writes the
// save keys it needs and then calls Activate(), since the first boss's state is read from the save
// on waking.
class BossButtonField : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner(false);
        button = AddBossButton();
    }
    // Sets up the one state in which the button shows: wave 4 with the boss battle off. The
    // restore call is what applies the two values to the button.
    void Farming() {
        spawner->runPosition.SetWave(4);
        spawner->flow.SetBattleBoss(false);
        spawner->RestoreBossButtonState();
    }
    engine::Button* button = nullptr;
};

TEST_F(BossButtonField, TapRightAfterTheButtonAppearsIsIgnored) {
    PPAdapter::SetInt("FirstBossTutorialDone", 1);
    Activate();
    // The button is hidden for one frame so that Farming() counts as a new showing. A button that
    // was visible all along would not be guarded again.
    button->gameObject()->SetActive(false);
    Frame(kDt);
    Farming();
    spawner->OnButtonClick();
    EXPECT_FALSE(spawner->bossFight.Running()) << "a tap before the frame's update has seen the button";
    Frame(0.1f);
    spawner->OnButtonClick();
    EXPECT_FALSE(spawner->bossFight.Running());
    // Together the two frames make 0.35 s since the button showed. This tap goes through, moves
    // the run from wave 4 to 5 and hides the button.
    Frame(0.25f);
    spawner->OnButtonClick();
    EXPECT_TRUE(spawner->bossFight.Running());
    EXPECT_EQ(spawner->WaveInWorld(), 5);
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

// The save key is left unset here, which is what makes the run stop at wave 4. The other tests
// that press the button set it to 1 to get past this hold.
TEST_F(BossButtonField, FirstBossOfTheSaveWaitsForThePlayerOnce) {
    Activate();
    spawner->StartGame();
    ASSERT_TRUE(RunUntil([&] { return spawner->firstBossGuide.Active(); }, 40));
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_TRUE(button->gameObject()->activeSelf());
    EXPECT_EQ(buttonLabel->text(), "FIGHT BOSS");
    Run(12.0f);
    EXPECT_EQ(spawner->WaveInWorld(), 4) << "the run farms until the press";
    EXPECT_EQ(spawner->WorldNumber(), 1);

    spawner->OnButtonClick();
    EXPECT_TRUE(spawner->firstBossGuide.Done());
    EXPECT_EQ(PPAdapter::GetInt("FirstBossTutorialDone", 0), 1);
    // World 3 is reached without another press, so the bosses of worlds 1 and 2 are both beaten
    // and the second was started by the run itself.
    ASSERT_TRUE(RunUntil([&] { return spawner->WorldNumber() == 3; }, 60)) << "later bosses follow wave 4 by themselves";
    EXPECT_TRUE(spawner->flow.BattleBoss());
}

TEST_F(BossButtonField, WithoutAutoContinueAWonFightWaitsForContinue) {
    PPAdapter::SetInt("FirstBossTutorialDone", 1);
    Activate();
    spawner->OnAutoContinueToggle(false);
    // The fallback is 1, so reading 0 proves that the toggle was stored.
    EXPECT_EQ(PPAdapter::GetInt("AutoContinueAfterBoss", 1), 0);
    // Set before the fight so that the next world does not begin at wave 1; the press of
    // "Continue" is expected to land on wave 3.
    spawner->winStreak.Set(2);
    Farming();
    // Lets the tap guard run out; a press straight after Farming() would be ignored.
    Run(0.3f);
    spawner->OnButtonClick();
    Run(3.0f);
    EXPECT_TRUE(spawner->flow.WaitingForPlayer());
    EXPECT_EQ(spawner->WorldNumber(), 2);
    EXPECT_EQ(buttonLabel->text(), "Continue");
    EXPECT_TRUE(button->gameObject()->activeSelf());
    // Waiting stops the run loop altogether, so the press has to start it again as well as clear
    // the flag.
    EXPECT_FALSE(spawner->IsRunLoopRunning());

    spawner->OnButtonClick();
    EXPECT_FALSE(spawner->flow.WaitingForPlayer());
    EXPECT_EQ(spawner->WaveInWorld(), 3) << "the streak's starting wave";
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

TEST_F(BossButtonField, SwitchingAutoContinueOnResumesAWaitingRun) {
    PPAdapter::SetInt("FirstBossTutorialDone", 1);
    Activate();
    spawner->OnAutoContinueToggle(false);
    Farming();
    Run(0.3f);
    spawner->OnButtonClick();
    Run(3.0f);
    ASSERT_TRUE(spawner->flow.WaitingForPlayer());
    // The toggle alone must release the wait; no button press follows.
    spawner->OnAutoContinueToggle(true);
    EXPECT_FALSE(spawner->flow.WaitingForPlayer());
    EXPECT_TRUE(spawner->IsRunLoopRunning());
}

TEST_F(BossButtonField, PressDuringAManualEventStartsNothing) {
    PPAdapter::SetInt("FirstBossTutorialDone", 1);
    Activate();
    Farming();
    Run(0.3f);
    // The guard has already passed and the run is ready for its boss, so the open event is the
    // only thing left that can hold the press back.
    spawner->events.Enter(ManualEvents::Id::GoblinDungeon);
    spawner->OnButtonClick();
    EXPECT_FALSE(spawner->bossFight.Running());
    EXPECT_EQ(spawner->WaveInWorld(), 4);
}

TEST_F(BossButtonField, PointerNeedsTheAttackLevelEvenWhileTheGuideIsActive) {
    Activate();
    Farming();
    // The guide is switched on by hand, which separates its flag from the pointer's other
    // condition.
    spawner->firstBossGuide.SetActive(true);
    EXPECT_TRUE(button->gameObject()->activeSelf());
    EXPECT_FALSE(spawner->ShouldShowFirstBossPointer()) << "no stat upgrades to read yet";
    engine::GameObject* anchor = nullptr;
    engine::Vector2 offset;
    SpawnerTuning::PointDirection direction;
    // Placement is worked out apart from whether the pointer shows: it still succeeds and fills
    // all three values, anchored to the button.
    ASSERT_TRUE(spawner->TryGetFirstBossPointerPlacement(anchor, offset, direction));
    EXPECT_EQ(anchor, button->gameObject());
    EXPECT_FLOAT_EQ(offset.y, -60);
    EXPECT_EQ(direction, SpawnerTuning::PointDirection::Down);
}

TEST_F(BossButtonField, WakeRearmsTheFirstBossGuideOnlyWhileFarmingInDisplayWorldOne) {
    // Worlds 3 and 10 rearm the guide and 11 does not, so the first display world reaches to 10.
    // At wave 4 a saved battle or a finished tutorial prevents it, and wave 2 is too early. The
    // last row is the exception: a save taken in battle at wave 5 rearms the guide too.
    struct Case {
        int world, wave, battle, done;
        bool active;
    } cases[] = {{3, 4, 0, 0, true}, {10, 4, 0, 0, true}, {11, 4, 0, 0, false}, {3, 4, 1, 0, false},
                 {3, 4, 0, 1, false}, {3, 2, 0, 0, false}, {3, 5, 1, 0, true}};
    for (auto c : cases) {
        // Each row needs a new game, with the keys written before MakeSpawner(), which wakes the
        // spawner at once here and reads them.
        RestartGame();
        PPAdapter::SetInt("WorldNumber", c.world);
        PPAdapter::SetInt("WaveInWorld", c.wave);
        PPAdapter::SetInt("BattleBoss", c.battle);
        PPAdapter::SetInt("FirstBossTutorialDone", c.done);
        MakeSpawner();
        EXPECT_EQ(spawner->firstBossGuide.Active(), c.active) << c.world << " " << c.wave << " " << c.battle << " " << c.done;
    }
}

TEST_F(BossButtonField, ButtonStateFollowsTheRun) {
    Activate();
    // The rows run in order on one spawner, so the button must also go from shown to hidden. Wave
    // 5 without a battle stays hidden: the wave has to be 4 exactly, not 4 or later.
    struct Case {
        int wave;
        bool battle;
        bool shown;
    } cases[] = {{4, false, true}, {4, true, false}, {2, false, false}, {5, false, false}};
    for (auto c : cases) {
        spawner->runPosition.SetWave(c.wave);
        spawner->flow.SetBattleBoss(c.battle);
        spawner->RestoreBossButtonState();
        EXPECT_EQ(button->gameObject()->activeSelf(), c.shown) << c.wave << " " << c.battle;
    }
}

}  // namespace
