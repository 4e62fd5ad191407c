// The hooks the rooms above fill for the floors below are filled as the scenes are built,
// before the objects that read them wake; a program that builds no scene keeps the
// owners' empty hooks and their safe answers.
#include <gtest/gtest.h>

#include "app/audio/DualVolumeControl.h"
#include "app/boot/Bootstrapper.h"
#include "app/boot/CloudSaveGateHooks.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveHooks.h"
#include "cards/SoulArmoryManager.h"
#include "combat/feedback/DamageText.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/ui/Slider.h"
#include "eternal/EternalRunModifierService.h"
#include "progression/SkillTreeManager.h"
#include "run/EnemySpawner.h"
#include "spells/SpellManager.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// What a fresh process holds before any scene: nothing fills these at start-up.
void EmptyTheHooks() {
    SaveHooks::localWriteHappened = nullptr;
    SaveHooks::isKeyCloudManaged = nullptr;
    SaveHooks::beforeSlotSwitch = nullptr;
    CloudSaveGateHooks::applyReleasePause = nullptr;
    CloudSaveGateHooks::isPaused = nullptr;
    CloudSaveGateHooks::whenSnapshotApplied = nullptr;
    Bootstrapper::findSceneSlider = nullptr;
    Bootstrapper::findSceneCanvas = nullptr;
    SoulArmoryManager::SetBossFightEndedSource(nullptr);
    SpellManager::SetBossFightEndedSource(nullptr);
    DualVolumeControl::isEternalRun = nullptr;
    TrailGroupPoolHelper::detachParent = nullptr;
    PerformanceRuntime::profileApplied = nullptr;
    GoldManager::goblinGoldFactor = nullptr;
    GoldManager::goldRewardMultiplier = nullptr;
}

class SceneHooks : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        EmptyTheHooks();
    }
};

TEST_F(SceneHooks, WithoutASceneTheFloorsBelowRunOnTheirOwn) {
    // The save layer saves locally, the trails wait at the scene top, the gold takes no
    // room's factor, the damage numbers keep their own cap.
    MyGame::PPAdapter::SetInt("someKey", 3);
    MyGame::PPAdapter::Save();
    EXPECT_EQ(MyGame::PPAdapter::GetInt("someKey", 0), 3);
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), nullptr);
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    EXPECT_FLOAT_EQ(gold->goblinGoldMultiplier, 1);
    PerformanceRuntime::SetSelectionMode(PerformanceRuntime::CurrentSelectionMode(), false);
    EXPECT_EQ(DamageText::MaxVisible, 40);
}

TEST_F(SceneHooks, TheBootSceneWiresTheCloudBridgeAndTheStartUpObjectsSearches) {
    engine::SceneManager::LoadSceneImmediate("Boot");
    EXPECT_NE(SaveHooks::localWriteHappened, nullptr);
    EXPECT_NE(SaveHooks::isKeyCloudManaged, nullptr);
    EXPECT_NE(SaveHooks::beforeSlotSwitch, nullptr);
    ASSERT_TRUE(CloudSaveGateHooks::isPaused);
    EXPECT_TRUE(CloudSaveGateHooks::applyReleasePause);
    EXPECT_TRUE(CloudSaveGateHooks::whenSnapshotApplied);
    // Cloud save ships paused: the gate's answer comes from the bridge, not an empty set.
    EXPECT_TRUE(CloudSaveGateHooks::isPaused());
    // The start-up object woke after its part filled the searches, so it found its bar.
    auto* boot = engine::FindObjectOfType<Bootstrapper>(true);
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(boot->loadingSlider.get(), nullptr);
    EXPECT_EQ(boot->loadingSlider->gameObject()->name(), "LoadingBar");
}

TEST_F(SceneHooks, TheGameSceneWiresEachHookBeforeItsReadersWake) {
    engine::SceneManager::LoadSceneImmediate("TD");
    EXPECT_EQ(SoulArmoryManager::BossFightEndedSource(), &EnemySpawner::OnBossFightEnded);
    EXPECT_EQ(SpellManager::BossFightEndedSource(), &EnemySpawner::OnBossFightEnded);
    EXPECT_EQ(GoldManager::goblinGoldFactor, &SkillTreeManager::GoblinGoldFactor);
    EXPECT_EQ(GoldManager::goldRewardMultiplier, &EternalRunModifierService::GetGoldRewardMultiplier);
    ASSERT_NE(DualVolumeControl::isEternalRun, nullptr);
    EXPECT_FALSE(DualVolumeControl::isEternalRun());
    ASSERT_NE(TrailGroupPoolHelper::detachParent, nullptr);
    ASSERT_NE(EnemySpawner::Instance, nullptr);
    EXPECT_EQ(TrailGroupPoolHelper::DetachParent(), &EnemySpawner::Instance->WorldRoot()->transform());
    ASSERT_NE(PerformanceRuntime::profileApplied, nullptr);
    EXPECT_EQ(DamageText::MaxVisible, PerformanceRuntime::ActiveProfile().damageTextMaxVisible);

    // The cards and the spells woke long before the run's field and still hear the end of
    // every boss fight: each is one of the event's listeners.
    engine::Event<>& ended = EnemySpawner::OnBossFightEnded();
    const size_t listening = ended.ListenerCount();
    ASSERT_NE(SoulArmoryManager::Instance, nullptr);
    SoulArmoryManager::Instance->gameObject()->SetActive(false);
    EXPECT_EQ(ended.ListenerCount(), listening - 1) << "the soul armory was not subscribed";
    ASSERT_NE(SpellManager::Instance, nullptr);
    SpellManager::Instance->gameObject()->SetActive(false);
    EXPECT_EQ(ended.ListenerCount(), listening - 2) << "the spells were not subscribed";
}

}  // namespace
