#pragma once
// The game scene as the game builds it from data/, driven frame by frame
// without a window; the run sends no waves, so each test stages its own fight.
#include "app/boot/LoadingScreen.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "run/EnemySpawner.h"
#include "support/EngineFixture.h"

namespace vtest {

class QuietGameScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawner::Instance;
        if (spawner) {
            spawner->autoStartGameOnSceneStart = false;
            spawner->waitForCloudPrefsSnapshotOnStartup = false;
        }
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
        Frame();
    }
    EnemySpawner* spawner = nullptr;
};

}  // namespace vtest
