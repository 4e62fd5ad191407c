/*
 * Drives the static calls of SafeRoutineRunner frame by frame and checks when a queued action
 * runs, when it is dropped and when no runner is made at all. Requests go to one persistent object
 * that appears on first use, so actions do not depend on the scene or object that asked for them.
 * Application quit, shutdown and destruction of the runner each cut that path in their own way.
 * Each test starts with a run of the SubsystemRegistration phase.
 */
#include "app/boot/SafeRoutineRunner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class SafeRoutineRunnerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        // The scale belongs to engine::Time, not to the fixture, so a stopped clock would
        // otherwise reach the next test.
        engine::Time::SetTimeScale(1);
        vtest::EngineTest::TearDown();
    }
};

TEST_F(SafeRoutineRunnerTest, NextFrameCallRunsOnceInTheFollowingFrame) {
    int calls = 0;
    SafeRoutineRunner::CallNextFrame([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(SafeRoutineRunner::Inst(), nullptr);
    EXPECT_EQ(SafeRoutineRunner::Inst()->gameObject()->name(), "[SafeRoutineRunner]");
    EXPECT_TRUE(SafeRoutineRunner::Inst()->gameObject()->scene()->IsPersistent());
}

TEST_F(SafeRoutineRunnerTest, GameTimeDelayWaitsWhileTimeIsStoppedAndRealTimeDelayDoesNot) {
    int scaled = 0, unscaled = 0;
    engine::Time::SetTimeScale(0);
    SafeRoutineRunner::Delay(0.5f, [&] { ++scaled; }, false);
    SafeRoutineRunner::Delay(0.5f, [&] { ++unscaled; }, true);
    Frames(20, 0.02f);  // 0.4 s
    EXPECT_EQ(unscaled, 0);
    Frames(10, 0.02f);  // 0.6 s
    EXPECT_EQ(unscaled, 1);
    // Two more seconds of real time pass here, yet the scaled delay has not moved, as every step
    // counts as 0 s of game time.
    Frames(100, 0.02f);
    EXPECT_EQ(scaled, 0);
    engine::Time::SetTimeScale(1);
    // The scaled delay starts from nothing once time runs again: 20 steps make 0.4 s, still short
    // of 0.5, and ten more make 0.6.
    Frames(20, 0.02f);
    EXPECT_EQ(scaled, 0);
    Frames(10, 0.02f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(SafeRoutineRunnerTest, ZeroDelayNeverRunsInTheCallingFrame) {
    int calls = 0;
    SafeRoutineRunner::Delay(0, [&] { ++calls; }, false);
    // A negative delay acts like zero: both actions wait for the next frame, hence two calls after
    // one Frame().
    SafeRoutineRunner::Delay(-1, [&] { ++calls; }, true);
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(SafeRoutineRunnerTest, ActionOutlivesItsRequesterAndSurvivesSceneLoads) {
    engine::SceneManager::RegisterScene(70, "RunnerA", [](engine::Scene&) { GameObject::Create("a"); });
    engine::SceneManager::RegisterScene(71, "RunnerB", [](engine::Scene&) { GameObject::Create("b"); });
    engine::SceneManager::LoadSceneImmediate("RunnerA");
    engine::Ref<GameObject> requester = GameObject::Find("a");
    bool ran = false, sawRequester = true;
    // The Ref is read inside the action, so it tells whether the requester is alive at that
    // moment; sawRequester starts true so that only a run that finds it gone can clear it.
    SafeRoutineRunner::Delay(0.1f, [&] { ran = true, sawRequester = static_cast<bool>(requester); }, false);
    engine::SceneManager::LoadScene("RunnerB");
    Frames(10);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(sawRequester);
}

TEST_F(SafeRoutineRunnerTest, NothingRunsOrIsCreatedWhileQuitting) {
    engine::Application::Quit();
    bool ran = false;
    SafeRoutineRunner::CallNextFrame([&] { ran = true; });
    Frames(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(GameObject::Find("[SafeRoutineRunner]"), nullptr);
}

TEST_F(SafeRoutineRunnerTest, ShutdownKeepsTheRunnerFromComingBackUntilTheStaticsReset) {
    SafeRoutineRunner::CallNextFrame([] {});
    Frame();
    engine::Application::Shutdown();
    EXPECT_EQ(SafeRoutineRunner::Inst(), nullptr);
    EXPECT_EQ(GameObject::Find("[SafeRoutineRunner]"), nullptr);
    // Until this reset Inst() answers null instead of making a runner; afterwards it makes one on
    // demand.
    SafeRoutineRunner::ResetStatics();
    EXPECT_NE(SafeRoutineRunner::Inst(), nullptr);
}

TEST_F(SafeRoutineRunnerTest, DestroyedRunnerDropsPendingActionsAndIsRecreatedOnNextUse) {
    bool dropped = false;
    SafeRoutineRunner::Delay(0.1f, [&] { dropped = true; }, false);
    // Inst() hands back the runner that Delay just created, and the waiting action goes with it.
    engine::Destroy(SafeRoutineRunner::Inst()->gameObject());
    Frames(20);
    EXPECT_FALSE(dropped);
    bool ran = false;
    SafeRoutineRunner::CallNextFrame([&] { ran = true; });
    Frame();
    EXPECT_TRUE(ran);
}

TEST_F(SafeRoutineRunnerTest, ThrowingActionEndsOnlyItsOwnRoutine) {
    engine::LogCapture log;
    int after = 0;
    // The throwing action is queued first, so both later ones, one due next frame and one after
    // 0.05 s, must still run to reach 2.
    SafeRoutineRunner::CallNextFrame([] { throw std::runtime_error("boom"); });
    SafeRoutineRunner::CallNextFrame([&] { ++after; });
    SafeRoutineRunner::Delay(0.05f, [&] { ++after; }, false);
    Frames(10);
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(SafeRoutineRunnerTest, MissingActionIsIgnored) {
    SafeRoutineRunner::CallNextFrame(nullptr);
    SafeRoutineRunner::Delay(1, nullptr, false);
    // A null action is turned away before a runner is created, not just skipped when its time
    // comes.
    EXPECT_EQ(GameObject::Find("[SafeRoutineRunner]"), nullptr);
}

}  // namespace
