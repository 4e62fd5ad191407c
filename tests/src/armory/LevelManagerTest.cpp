#include "armory/LevelManager.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

class LevelManagerTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        levels_ = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    }
    LevelManager* levels_ = nullptr;
};

TEST_F(LevelManagerTest, ResetLevelsSavesFreshLevelsIntoTheCurrentSlot) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    levels_->currentBowLevel = 7;
    levels_->currentPetParagonLevel = 3;
    levels_->currentSpellPoints = 12;
    PPAdapter::SetInt("currentBowLevel", 9);

    levels_->ResetLevels();
    EXPECT_EQ(levels_->loadedSaveSlot, SaveSlot::Eternal);
    EXPECT_EQ(Store().GetString("save_eternal_currentBowLevel"), "1") << "a reset is never undone by the guard";
    EXPECT_EQ(Store().GetString("save_eternal_currentSpellPoints"), "0");
    EXPECT_EQ(Store().GetString("save_eternal_currentPetParagonLevel"), "0");
    EXPECT_EQ(Store().GetString("save_eternal_currentPetLevel"), "1");
    EXPECT_FALSE(Store().HasKey("save_currentBowLevel"));
    EXPECT_FALSE(Store().HasPendingChanges());
}

TEST_F(LevelManagerTest, NothingIsSavedWhileWritesAreSuppressedOrTheSlotSwitches) {
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    levels_->ResetLevels();
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel"));

    engine::SceneManager::sceneLoaded().Raise(nullptr, engine::LoadSceneMode::Single);
    SaveSlotManager::EnterSlotTransition();
    levels_->ResetLevels();
    SaveSlotManager::ExitSlotTransition();
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel"));
}

TEST_F(LevelManagerTest, TheGuardedSaveNeverLowersAStoredPair) {
    levels_->levelDataLoaded = true;
    PPAdapter::SetInt("currentBowLevel", 5);
    PPAdapter::SetInt("currentBowPoints", 10);
    levels_->currentBowLevel = 5;
    levels_->currentBowPoints = 3;
    levels_->currentArmorLevel = 6;
    levels_->SaveLevelData(false, false);
    EXPECT_EQ(levels_->currentBowPoints, 10);
    EXPECT_EQ(PPAdapter::GetInt("currentBowPoints"), 10);
    EXPECT_EQ(PPAdapter::GetInt("currentArmorLevel"), 6);

    levels_->loadedSaveSlot = SaveSlot::Eternal;  // holds the other slot's values
    levels_->currentArmorLevel = 8;
    levels_->SaveLevelData(false, false);
    EXPECT_EQ(PPAdapter::GetInt("currentArmorLevel"), 6);
}

}  // namespace
