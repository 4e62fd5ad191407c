#include "app/boot/LoadingScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/boot/BootUi.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "run/EnemySpawnerBody.h"
#include "run/RunHooks.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

namespace {

// A game scene holding just the loading screen (and a spawner when asked).
class LoadingScreenTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        run::FillLowerFloorHooks();  // the run hears the screen's start, as its scene part wires it
        random = std::make_shared<engine::ScriptedRandom>();
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Random::SetSource(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }

    // Loads a scene of that name with the screen (configured before it starts).
    void Load(const char* sceneName, bool withSpawner, std::function<void(LoadingScreen&)> configure = {}) {
        engine::SceneManager::RegisterScene(1, sceneName, [this, withSpawner, configure](engine::Scene&) {
            if (withSpawner) {
                spawner = engine::GameObject::Create("EnemySpawner")->AddComponent<EnemySpawnerBody>();
                // Only the loading screen may start the run here.
                spawnerprobe::TuningOf(spawner.get()).autoStartGameOnSceneStart = false;
            }
            auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingScreen", 30000, true);
            slider = MyGame::BootUi::CreateLoadingBar(&canvas->gameObject()->transform(), "LoadingBar", {0, 0}, {700, 40});
            screen = canvas->gameObject()->AddComponent<LoadingScreen>();
            screen->loadingSlider = slider.get();
            if (configure) configure(*screen);
        });
        engine::SceneManager::LoadSceneImmediate(1);
        shown = slider->onValueChanged.Subscribe([this](float v) {
            values.push_back(v);
            times.push_back(engine::Time::realtimeSinceStartupAsDouble());
        });
    }

    bool RunStarted() const { return spawner && spawner->IsRunLoopRunning(); }
    bool Hidden() const { return !screen->gameObject()->activeSelf(); }

    // Steps until the screen hides itself; the real time it took.
    double RunToHidden(double limit = 8.0) {
        double start = engine::Time::realtimeSinceStartupAsDouble();
        while (!Hidden() && engine::Time::realtimeSinceStartupAsDouble() - start < limit) Frame();
        return engine::Time::realtimeSinceStartupAsDouble() - start;
    }

    std::shared_ptr<engine::ScriptedRandom> random;
    engine::Ref<EnemySpawnerBody> spawner;
    engine::Ref<engine::Slider> slider;
    engine::Ref<LoadingScreen> screen;
    engine::Subscription shown;
    std::vector<float> values;
    std::vector<double> times;
};

TEST_F(LoadingScreenTest, AfterTheBootItStartsTheRunInItsFirstFrameAndConsumesTheFlag) {
    LoadingScreen::SkipSimulatedBootLoading = true;
    Load("TD", true);
    Frame();
    EXPECT_FALSE(LoadingScreen::SkipSimulatedBootLoading);
    EXPECT_TRUE(RunStarted());
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(values, std::vector<float>{1.0f}) << "no simulated steps, just a full bar";

    // The next load of the game scene shows the simulated bar again.
    random->Values({0.5f, 0.5f});
    Load("TD", true);
    Frame();
    EXPECT_FALSE(Hidden());
    EXPECT_FALSE(RunStarted());
}

TEST_F(LoadingScreenTest, ReloadFillsInRandomStepsThenHoldsBeforeStartingTheRun) {
    // Each step: a wait of 0.1 + 0.2 v seconds, then a rise of 0.05 + 0.1 v.
    random->Values({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    engine::Time::SetTimeScale(0.5f);  // the bar runs on real time
    Load("TD", true);
    double took = RunToHidden();

    ASSERT_EQ(values.size(), 10u);  // ten steps of 0.1 reach full and end the filling
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(values[i], 0.1f * (i + 1), 1e-5) << i;
    EXPECT_EQ(values.back(), 1.0f);
    for (size_t i = 1; i < 10; ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.2, 1.0 / 60 + 1e-6) << i;
    EXPECT_TRUE(RunStarted());
    // Ten waits of 0.2 s, then the 0.5 s hold at full (each wait may end a frame late).
    EXPECT_GE(took, 2.0 + 0.5);
    EXPECT_LE(took, 2.0 + 0.5 + 12.0 / 60);
}

TEST_F(LoadingScreenTest, ABarShortOfFullWhenTheBudgetEndsJumpsToFull) {
    // Slow, small steps: 0.3 s and +0.05 each; after 14 steps 4.2 s have passed at 70 %.
    std::vector<float> draws;
    for (int i = 0; i < 14; ++i) draws.insert(draws.end(), {1.0f, 0.0f});
    for (float d : draws) random->Values({d});
    Load("TD", true);
    double took = RunToHidden();

    ASSERT_EQ(values.size(), 15u);
    EXPECT_NEAR(values[13], 0.7f, 1e-4);
    EXPECT_EQ(values[14], 1.0f);
    EXPECT_GE(took, 4.2 + 0.5);
    EXPECT_LE(took, 4.2 + 0.5 + 15.0 / 60);
    EXPECT_TRUE(RunStarted());
}

TEST_F(LoadingScreenTest, WithoutASpawnerOrSliderItOnlyHidesItself) {
    LoadingScreen::SkipSimulatedBootLoading = true;
    Load("TD", false, [](LoadingScreen& s) { s.loadingSlider = nullptr; });
    Frame();
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(values.empty());
}

TEST_F(LoadingScreenTest, StaysIdleWhenSwitchedOffOrInAnotherScene) {
    struct Case {
        const char* scene;
        bool autoRun;
        const char* runScene;
        bool runs;
    };
    const Case cases[] = {
        {"TD", false, "TD", false},
        {"Arena", true, "TD", false},
        {"Arena", true, "", true},  // blank: any scene
        {"Arena", true, "  ", true},
    };
    for (const auto& c : cases) {
        SetUp();
        LoadingScreen::SkipSimulatedBootLoading = true;
        Load(c.scene, true, [&](LoadingScreen& s) {
            s.autoRunOnStart = c.autoRun;
            s.autoRunSceneName = c.runScene;
        });
        Frames(3);
        EXPECT_EQ(RunStarted(), c.runs) << c.scene << " " << c.runScene;
        EXPECT_EQ(Hidden(), c.runs) << c.scene << " " << c.runScene;
        EXPECT_EQ(LoadingScreen::SkipSimulatedBootLoading, !c.runs) << "only a screen that runs consumes the flag";
        TearDown();
    }
}

}  // namespace
