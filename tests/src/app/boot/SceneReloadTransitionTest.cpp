/*
 * Follows a scene reload from request to finish and checks that an opaque, input-blocking overlay
 * covers it. A request is accepted or refused at once, then the caller's action runs at the end of
 * the frame, and the scene is rebuilt only if that action did not throw. While a reload is active,
 * further requests are refused. Success, a failing action and a load that cannot start must all
 * end idle with the overlay hidden, or no later reload could begin.
 */
#include "app/boot/SceneReloadTransition.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

// Counts runs of the probe scene's builder; it is a global because the builder registered in SetUp
// captures nothing.
int gBuilds = 0;

class SceneReloadTransitionTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        gBuilds = 0;
        engine::SceneManager::RegisterScene(80, "ReloadProbe", [](engine::Scene&) {
            ++gBuilds;
            GameObject::Create("marker");
        });
        engine::SceneManager::LoadSceneImmediate("ReloadProbe");
        // Clears the count of the initial load, so that later values count reloads alone.
        gBuilds = 0;
    }
    static bool OverlayShown() {
        TransitionDriver* d = SceneReloadTransition::Driver();
        return d && d->overlayGroup && d->overlayGroup->gameObject()->activeInHierarchy() &&
               d->overlayGroup->alpha == 1 && d->overlayGroup->blocksRaycasts;
    }
    static void RunUntilIdle() {
        // The cap of 30 frames lets a transition that never ends fail the checks after it instead
        // of hanging the test.
        for (int i = 0; i < 30 && SceneReloadTransition::IsActive(); ++i) Frame();
    }
};

TEST_F(SceneReloadTransitionTest, OneReloadAtATimeBehindTheOverlay) {
    int actions = 0;
    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene([&] { ++actions; }));
    // The refused request also loses its action: the count ends at 1, not 2.
    EXPECT_FALSE(SceneReloadTransition::TryReloadCurrentScene([&] { ++actions; }));
    EXPECT_TRUE(SceneReloadTransition::IsActive());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(actions, 0);  // the action waits for the end of the frame

    bool coveredWhenBuilt = false;
    // Registering index 80 again swaps the builder, so the reload itself samples the overlay while
    // the scene is being built.
    engine::SceneManager::RegisterScene(80, "ReloadProbe", [&](engine::Scene&) {
        ++gBuilds;
        coveredWhenBuilt = OverlayShown();
    });
    RunUntilIdle();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(gBuilds, 1);
    EXPECT_TRUE(coveredWhenBuilt);
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    EXPECT_FALSE(OverlayShown());

    // The driver and its overlay survive the reload and serve the next one.
    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene(nullptr));
    RunUntilIdle();
    EXPECT_EQ(gBuilds, 2);
}

TEST_F(SceneReloadTransitionTest, FailingActionCancelsTheReloadAndAllowsAnotherTry) {
    engine::LogCapture log;
    // The request still returns true, since the action throws later, at the end of the frame.
    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene([] { throw std::runtime_error("slot switch failed"); }));
    Frames(10);
    EXPECT_EQ(gBuilds, 0);
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "slot switch failed"));
    // The marker shows that the old scene is still standing, as no load replaced it.
    EXPECT_NE(GameObject::Find("marker"), nullptr);

    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene(nullptr));
    RunUntilIdle();
    EXPECT_EQ(gBuilds, 1);
}

// The active scene is one the build list does not hold, so no load can start.
class SceneReloadWithoutBuiltScene : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
};

TEST_F(SceneReloadWithoutBuiltScene, LoadThatCannotStartHidesTheOverlayAndAllowsAnotherTry) {
    engine::LogCapture log;
    int actions = 0;
    // Acceptance does not promise a load: the action runs once, and only then does the load fail
    // to start.
    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene([&] { ++actions; }));
    Frames(3);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    TransitionDriver* d = SceneReloadTransition::Driver();
    ASSERT_TRUE(d && d->overlayGroup);
    EXPECT_FALSE(d->overlayGroup->gameObject()->activeSelf());
    EXPECT_FALSE(d->overlayGroup->blocksRaycasts);
    EXPECT_TRUE(SceneReloadTransition::TryReloadCurrentScene(nullptr));
}

TEST_F(SceneReloadTransitionTest, DriverIsPersistentAndNamed) {
    EXPECT_FALSE(SceneReloadTransition::IsActive());
    SceneReloadTransition::TryReloadCurrentScene(nullptr);
    TransitionDriver* d = SceneReloadTransition::Driver();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->gameObject()->name(), "[SceneReloadTransition]");
    EXPECT_TRUE(d->gameObject()->scene()->IsPersistent());
    // As a child of the persistent driver, the overlay stays in place while the active scene is
    // replaced.
    EXPECT_EQ(d->overlayGroup->transform().parent(), &d->transform());
    auto* canvas = d->overlayGroup->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // This is the top of the signed 16-bit range, well above the 30000 that the loading screen's
    // test gives its canvas.
    EXPECT_EQ(canvas->sortingOrder, 32767);
    GameObject* image = d->overlayGroup->gameObject()->transform().Find("OverlayImage")->gameObject();
    EXPECT_EQ(image->GetComponent<engine::Image>()->color, engine::Color(0, 0, 0, 1));
}

}  // namespace
