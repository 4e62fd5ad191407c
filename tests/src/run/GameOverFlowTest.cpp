// The castle's fall on the normal run and the recovery after it: on a small field, and with a
// host that logs the calls so the order of the steps shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/audio/DualVolumeControl.h"
#include "engine/audio/AudioSource.h"
#include "run/GameOverFlow.h"
#include "run/RunFlow.h"
#include "run/SpawnerSceneRefs.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/run/RunTestField.h"
#include "state/RunSaves.h"

using MyGame::PPAdapter;

namespace {

// Follows the castle's fall and the recovery from it at two levels. This fixture runs the spawner
// on a field, kills the castle by hand and lets time pass until the game-over state lifts by
// itself. The later fixture calls GameOverFlow::Fall and GameOverFlow::Recover directly on a
// LoggingHost, which answers from preset switches and writes down the steps it is asked for. The
// first level shows the outcome on the run, the second the order of the steps and the conditions
// for restarting the loop.
class GameOverAndRecovery : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        // Stored before the spawner is made and activated, so the flag is already in place when
        // they start. Activation comes last, once the boss button exists.
        PPAdapter::SetInt("FirstBossTutorialDone", 1);
        MakeSpawner(false);
        AddBossButton();
        Activate();
    }
    // Health goes to zero before the death call, so the castle falls at a moment the test picks
    // and no enemy has to reach it.
    void CastleFalls() {
        life->currentHealth = 0;
        life->PlayerDied();
    }
};

TEST_F(GameOverAndRecovery, CastleDeathMidWaveKeepsWorldAndWaveAndResetsTheStreak) {
    spawner->runPosition.SetWorld(7);
    spawner->runPosition.SetWave(2);
    // Starts above 1 so that the reset shows; a lost streak goes back to 1, not to 0.
    spawner->winStreak.Set(3);
    spawner->StartGame();
    // Enemies have to be standing before the fall, or the zero count after it would prove nothing.
    ASSERT_TRUE(RunUntil([&] { return spawner->CurrentEnemyCount() >= 2; }, 6, false));
    CastleFalls();
    EXPECT_TRUE(spawner->IsGameOver());
    EXPECT_EQ(spawner->CurrentEnemyCount(), 0);
    EXPECT_FALSE(spawner->IsRunLoopRunning());
    EXPECT_EQ(spawner->winStreak.Value(), 1);
    EXPECT_EQ(PPAdapter::GetInt("WaveInWorld", 0), 2);

    ASSERT_TRUE(RunUntil([&] { return !spawner->IsGameOver(); }, 5, false)) << "the castle's feedback ends in recovery";
    EXPECT_EQ(spawner->WorldNumber(), 7);
    EXPECT_EQ(spawner->WaveInWorld(), 2);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    ASSERT_TRUE(RunUntil([&] { return spawner->WaveInWorld() == 3; }, 20));
    // The wave's full five kills are still made after the recovery; a wave resumed from its middle
    // would come up short.
    EXPECT_EQ(killsByWave[2], 5) << "the wave starts again from its first enemy";
}

TEST_F(GameOverAndRecovery, CastleDeathInABossFightEndsItOnceAndFarmsWithTheButton) {
    int ended = 0;
    auto sub = EnemySpawnerBody::OnBossFightEnded().Subscribe([&] { ++ended; });
    DualVolumeControl* music = DualVolumeControl::Create();
    // Switched off first, so that finding it on after the fall, in the flow and in the save, can
    // be put down to the game over.
    spawner->OnAutoContinueToggle(false);
    spawner->runPosition.SetWave(4);
    spawner->flow.SetBattleBoss(false);
    spawner->StartBossFightFromCurrentState();
    Run(0.3f, false);
    // Makes sure the boss music did start; without it the check at the end would pass on music
    // that never played.
    ASSERT_TRUE(music->bossMusicSource->isPlaying());
    CastleFalls();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(spawner->WaveInWorld(), 4);
    EXPECT_FALSE(spawner->flow.BattleBoss());
    EXPECT_FALSE(spawner->bossClock.Active());
    EXPECT_TRUE(spawner->flow.AutoContinue()) << "game over forces auto-continue on";
    EXPECT_EQ(PPAdapter::GetInt("AutoContinueAfterBoss", 0), 1);
    ASSERT_TRUE(RunUntil([&] { return !spawner->IsGameOver(); }, 5, false));
    EXPECT_TRUE(spawner->SceneRefs().spawnBossButton->gameObject()->activeSelf());
    EXPECT_EQ(buttonLabel->text(), "FIGHT BOSS");
    // Checked again after the recovery, which must not report the end of the same fight a second
    // time.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(spawner->IsRunLoopRunning());
    // Gives the music time to stop, as it is not expected to be silent at the moment of the fall.
    Run(3.5f, false);
    EXPECT_FALSE(music->bossMusicSource->isPlaying()) << "the lost fight's music does not play on into farming";
}

TEST_F(GameOverAndRecovery, CastleDeathEndsARunningManualEvent) {
    spawner->events.Enter(ManualEvents::Id::ChaosEvent);
    // Gives the event four enemies, so that the zero after the fall is a real change.
    for (int i = 0; i < 4; ++i) spawner->events.NoteEnemyPlaced();
    CastleFalls();
    EXPECT_FALSE(spawner->IsManualEventRunning());
    EXPECT_EQ(spawner->events.EnemiesAlive(), 0);
}

// Answers from switches the test sets and logs every step the flow takes.
class LoggingHost final : public GameOverFlow::Host {
public:
    bool bossFightActive = false, bossWaveRunning = false, loopRunning = false, eventRoutine = false;
    int wave = 3;
    RunFlow flow;
    SpawnerSceneRefs scene;
    std::vector<std::string> log;

    const SpawnerSceneRefs& SceneObjects() const override { return scene; }
    RunFlow& Flow() override { return flow; }
    bool FlowBossFightActive() const override { return bossFightActive; }
    bool BossWaveRunning() const override { return bossWaveRunning; }
    void SetFlowGameOver(bool over) override { log.push_back(over ? "over" : "not over"); }
    void SetPrestigeBoost(bool boost) override { log.push_back(boost ? "boost" : "no boost"); }
    int CurrentWave() const override { return wave; }
    // Keeps the value as well as logging it, so a later CurrentWave sees what the flow wrote.
    void SetCurrentWave(int w) override {
        wave = w;
        log.push_back("wave " + std::to_string(w));
    }
    bool WaveLoopRunning() const override { return loopRunning; }
    // Logs without touching loopRunning: the switches keep what the test set, whatever the flow
    // asks for.
    void StopWaveLoop() override { log.push_back("stop loop"); }
    void StartWaveLoop() override { log.push_back("start loop"); }
    void StopBossWave() override { log.push_back("stop boss wave"); }
    void ResetBossFightForRetry(std::string_view reason, bool notifyAttempt) override {
        log.push_back("retry " + std::string(reason) + (notifyAttempt ? " noted" : ""));
    }
    void SetBossTimerActive(bool active) override { log.push_back(active ? "clock on" : "clock off"); }
    bool ManualEventRoutineRunning() const override { return eventRoutine; }
    void FadeBackManualEvent(float seconds) override { log.push_back("fade event " + std::to_string(seconds)); }
    void EndManualEventsAtGameOver() override { log.push_back("end events"); }
    void ClearField() override { log.push_back("clear field"); }
    void ClearCombat(bool resetCooldowns) override { log.push_back(resetCooldowns ? "clear combat+" : "clear combat"); }
    void ResetWinStreak() override { log.push_back("reset streak"); }
    void EndEternalBoost() override { log.push_back("end eternal"); }
    void StopBoostEffect() override { log.push_back("stop effect"); }
    // Notes auto-continue as it stands at the moment of saving, so a flow that saved first and
    // switched it on afterwards would log "off".
    void SaveRun() override { log.push_back(std::string("save auto=") + (flow.AutoContinue() ? "on" : "off")); }
    void RestoreBossButton() override { log.push_back("button"); }
};

// Built on the save fixture because the fall also writes to RunSaves, which the first test reads
// back.
class GameOverFlowSteps : public savetest::SaveTest {
protected:
    LoggingHost host;
};

TEST_F(GameOverFlowSteps, AFallInAFightResetsItForARetryBeforeTheFieldGoesAndSavesWithAutoContinueOn) {
    host.bossFightActive = true;
    host.eventRoutine = true;
    // Wave 0 lies below the first wave; the fall lifts it to 1, which is why the expected log
    // holds "wave 1".
    host.wave = 0;
    host.flow.SetAutoContinue(false);
    GameOverFlow::Fall(host);
    // Comparing the whole list makes a missing, added or swapped step fail. The loop and the boss
    // wave are told to stop even though the host reports neither as running. The save follows the
    // wave and streak changes, so it can take them in.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "over", "stop loop", "stop boss wave", "retry game_over noted",
                            "fade event " + std::to_string(1.0f), "clear field", "clear combat", "clock off",
                            "wave 1", "reset streak", "no boost", "end eternal", "stop effect", "save auto=on",
                            "end events", "button"}));
    EXPECT_TRUE(RunSaves::AutoContinueAfterBoss.Get());
}

TEST_F(GameOverFlowSteps, AFallOutsideAFightKeepsTheWaveAndLeavesTheEventAlone) {
    host.wave = 3;
    GameOverFlow::Fall(host);
    EXPECT_EQ(host.wave, 3);
    // rfind with position 0 matches at the start of the string alone, so it works as a prefix
    // test. No "wave " step may appear at all: a valid wave is left unwritten, not written back
    // unchanged.
    for (const std::string& step : host.log) {
        EXPECT_EQ(step.rfind("retry", 0), std::string::npos) << step;
        EXPECT_EQ(step.rfind("fade event", 0), std::string::npos) << step;
        EXPECT_EQ(step.rfind("wave ", 0), std::string::npos) << step;
    }
}

TEST_F(GameOverFlowSteps, RecoveryRestartsTheLoopOnlyWhenNothingElseHoldsTheRun) {
    // The first row is the one that starts the loop. Each other row changes one switch from it, so
    // any single one is enough to hold the restart back.
    const struct {
        bool loop, bossWave, autoContinue, waiting, starts;
    } cases[] = {
        {false, false, true, false, true},
        {true, false, true, false, false},
        {false, true, true, false, false},
        {false, false, false, false, false},
        {false, false, true, true, false},
    };
    for (const auto& c : cases) {
        // A fresh host for each row keeps the logs apart. In all five the game over is lifted and
        // the button restored; the restart, where it comes, is last.
        LoggingHost h;
        h.loopRunning = c.loop;
        h.bossWaveRunning = c.bossWave;
        h.flow.SetAutoContinue(c.autoContinue);
        h.flow.SetWaitingForPlayer(c.waiting);
        GameOverFlow::Recover(h);
        std::vector<std::string> expected = {"not over", "button"};
        if (c.starts) expected.push_back("start loop");
        EXPECT_EQ(h.log, expected) << "loop " << c.loop << ", boss wave " << c.bossWave << ", auto " << c.autoContinue
                                   << ", waiting " << c.waiting;
    }
}

}  // namespace
