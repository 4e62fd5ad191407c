/*
 * Builds a small scene with two objects of the guarded name, one nested and one at the root, and
 * checks that both are gone after a frame while a similar name and the parent stay. The fixture
 * registers the scene; one test installs the guard before loading, the other loads first and calls
 * the guard by hand.
 */
#include "app/save/GameMasterPanelReleaseGuard.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

namespace {

class GameMasterPanelReleaseGuardTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::SceneManager::RegisterScene(92, "GuardTestScene", [](engine::Scene&) {
            auto* root = engine::GameObject::Create("Canvas");
            auto* mid = engine::GameObject::Create("Panels", &root->transform());
            auto* panel = engine::GameObject::Create("GameMasterPanel", &mid->transform());
            engine::GameObject::Create("Buttons", &panel->transform());
            engine::GameObject::Create("GameMasterPanel (1)", &mid->transform());
            engine::GameObject::Create("GameMasterPanel");
        });
    }
};

TEST_F(GameMasterPanelReleaseGuardTest, RemovesThePanelFromEveryLoadedScene) {
    GameMasterPanelReleaseGuard::Install();
    engine::SceneManager::LoadSceneImmediate("GuardTestScene");
    Frame();  // destroys are deferred to the end of the frame
    EXPECT_EQ(engine::GameObject::Find("GameMasterPanel"), nullptr);
    // Buttons is a child of the nested panel, so it has to go with its parent.
    EXPECT_EQ(engine::GameObject::Find("Buttons"), nullptr);
    EXPECT_NE(engine::GameObject::Find("GameMasterPanel (1)"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Panels"), nullptr);
}

TEST_F(GameMasterPanelReleaseGuardTest, GuardsScenesLoadedBeforeItWasInstalled) {
    engine::SceneManager::LoadSceneImmediate("GuardTestScene");
    // Shows that the panel is there before the guard runs, so the null at the end is not just an
    // empty scene.
    ASSERT_NE(engine::GameObject::Find("GameMasterPanel"), nullptr);
    GameMasterPanelReleaseGuard::GuardLoadedScenes();
    Frame();
    EXPECT_EQ(engine::GameObject::Find("GameMasterPanel"), nullptr);
}

}  // namespace
