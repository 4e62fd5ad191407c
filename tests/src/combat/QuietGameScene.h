#pragma once
// The game scene as the game builds it from data/, driven frame by frame
// without a window; the run sends no waves, so each test stages its own fight.
#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "run/EnemySpawner.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

namespace vtest {

class QuietGameScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // Most scene tests want every screen open: a save past the milestone onboarding.
        if (pastOnboarding)
            for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_SpellPanelUnlockedBySpellSpawn",
                                    "MilestoneManager_v3_ArmoryPanelUnlockedByBowSpawn",
                                    "MilestoneManager_v3_SoulArmoryPanelUnlockedBySoulRelease",
                                    "MilestoneManager_v3_SkillMasteryUnlockedByBossEssence",
                                    // and the HUD's rank and flask buttons shown for good
                                    "UIUnlock.RankedBannerButton_World11", "UIUnlock.FlaskButton_FirstGameOver"})
                MyGame::PPAdapter::SetInt(key, 1);
        BeforeLoad();
        engine::SceneManager::LoadSceneImmediate("TD");
        spawner = EnemySpawner::Instance;
        if (spawner) {
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
        Frame();
    }
    // With VELLISK_SHOT_DIR set, the frame as a player sees it at two phone sizes, kept as
    // <dir>/<name>-<width>.png.
    void ShotAtPhoneSizes(const std::string& name) {
        const char* dir = std::getenv("VELLISK_SHOT_DIR");
        if (!dir) return;
        for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
            engine::Screen::SetSize(w, h);
            Frames(2);
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/" + name + "-" + std::to_string(w) + ".png", w,
                                                      h, &err))
                << err;
        }
    }
    // The saved state a test wants the scene to load with.
    virtual void BeforeLoad() {}
    EnemySpawner* spawner = nullptr;
    // Off: a fresh save, with the milestone track at its first intro milestone.
    bool pastOnboarding = true;
};

}  // namespace vtest
