/*
 * Runs a progress reset inside a registered scene and follows what it leaves behind in the
 * preference store, among the legacy files, in the log and in the number of scene loads. SetUp
 * hooks the leaderboard to the reset, registers the scene and loads it, so each test starts with a
 * resetter already in place. The reload is looked for after a Frame call, while the store and the
 * files are checked right after the reset.
 */
#include "app/save/GameResetter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardResetHooks.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using MyGame::PPAdapter;

// Counts the runs of the scene builder: 1 after SetUp, 2 once a reset has loaded the scene again.
// It stands at file level because the builder lambda captures nothing, and SetUp zeroes it because
// it outlives a single test.
int builds = 0;

class GameResetterTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        SubscribeLeaderboardToResetPanel();  // as the board client's scene part does
        builds = 0;
        engine::SceneManager::RegisterScene(91, "ResetTestScene", [](engine::Scene&) {
            ++builds;
            auto* go = engine::GameObject::Create("Reset");
            go->AddComponent<GameResetter>();
            auto* levels = engine::GameObject::Create("Levels");
            levels->AddComponent<LevelManager>();
            levels->SetActive(false);  // found all the same
        });
        engine::SceneManager::LoadSceneImmediate("ResetTestScene");
        resetter_ = engine::FindObjectOfType<GameResetter>();
    }
    // Points into the loaded scene, so the tests use it only before the Frame call that may load
    // the scene again.
    GameResetter* resetter_ = nullptr;
};

TEST_F(GameResetterTest, ResettingProgressEmptiesOnlyTheCurrentSlotAndReloads) {
    PPAdapter::SetInt("WorldNumber", 30);
    PPAdapter::SetInt("SoulShards", 700);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    // The eternal slot is current from here on: this 12 lies beside the normal slot's 30, while
    // SoulShards is shared by both slots.
    PPAdapter::SetInt("WorldNumber", 12);
    PPAdapter::SetInt("currentBowLevel", 9);
    PPAdapter::SetInt("lb.permanentSubmissionBlock", 1);
    Store().SetInt("save_lb_permanentSubmissionBlock", 1);  // the normal slot's copy
    PPAdapter::Save();
    WriteFile("leaderboard_submit_blocked.flag", "2026-01-01T00:00:00.0000000Z\ntest_boost\n");
    WriteFile("playerSave.json");

    engine::LogCapture log;
    resetter_->ResetGameProgress();

    EXPECT_FALSE(PPAdapter::HasKey("WorldNumber"));
    EXPECT_EQ(PPAdapter::GetInt("currentBowLevel"), 1) << "draw levels reset and saved";
    // The test never writes this key, so its presence shows that the level reset ran after the
    // slot had been emptied.
    EXPECT_TRUE(PPAdapter::HasKey("currentPetParagonPoints"));
    EXPECT_EQ(PPAdapter::GetInt("SoulShards"), 700);
    EXPECT_FALSE(Store().HasKey("save_lb_permanentSubmissionBlock"));
    EXPECT_FALSE(Store().HasKey("save_eternal_lb_permanentSubmissionBlock"));
    EXPECT_FALSE(FileExists("leaderboard_submit_blocked.flag"));
    EXPECT_FALSE(FileExists("playerSave.json"));
    EXPECT_TRUE(log.Contains("[LB] Deleted permanent leaderboard block marker (GameResetter.ResetGameProgress)."));
    EXPECT_FALSE(Store().HasPendingChanges());

    Frame();
    EXPECT_EQ(builds, 2) << "the active scene is loaded again";
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 30);
}

TEST_F(GameResetterTest, WhileWritesAreSuppressedTheSlotStaysButTheRestRuns) {
    PPAdapter::SetInt("WorldNumber", 30);
    PPAdapter::Save();
    WriteFile("inventorySave.json");
    // Starts after the save, so the 30 is already stored. The slot's deletes are then dropped, but
    // the legacy file is no preference and still goes.
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    resetter_->ResetGameProgress();
    EXPECT_EQ(PPAdapter::GetInt("WorldNumber"), 30);
    EXPECT_FALSE(FileExists("inventorySave.json"));
    Frame();
    EXPECT_EQ(builds, 2);
}

TEST_F(GameResetterTest, TheTestBoostToggleCannotBlockSubmissionsWithoutTheReleaseOverride) {
    resetter_->UI_DisableBlockLeaderboardSubmitOnTestBoost();  // no leaderboard: just the flag
    EXPECT_FALSE(resetter_->blockLeaderboardSubmitOnTestBoost);

    // With a leaderboard in the scene the toggle also reaches its tuning, but the block takes hold
    // there only once the release override is set.
    auto* lb = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    engine::LogCapture log;
    resetter_->UI_EnableBlockLeaderboardSubmitOnTestBoost();
    EXPECT_TRUE(resetter_->blockLeaderboardSubmitOnTestBoost);
    EXPECT_FALSE(lb->tuning().blockLeaderboardSubmissions);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[LB] Ignored test leaderboard submission block in release build."));

    lb->tuning().allowReleaseLeaderboardSubmissionBlock = true;
    resetter_->UI_SetBlockLeaderboardSubmitOnTestBoost(true);
    EXPECT_TRUE(lb->tuning().blockLeaderboardSubmissions);
    EXPECT_FALSE(GameResetter::CanRunDebugProgressAction("BoostGameProgressForTesting"));
}

TEST_F(GameResetterTest, AnErrorThatIsNotInputOutputStopsTheReset) {
    PPAdapter::SetInt("currentBowLevel", 9);
    PPAdapter::Save();
    // A folder where a legacy file should be: not an input/output error.
    std::filesystem::create_directories(DataDir() / "playerSave.json");
    // A file inside keeps the folder from being removed the way an empty one would be.
    std::ofstream(DataDir() / "playerSave.json" / "keep.txt") << "x";
    WriteFile("inventorySave.json");
    engine::LogCapture log;
    resetter_->ResetGameProgress();
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel")) << "the slot was emptied before the files";
    // The reset handles playerSave.json before this file, so finding it still here shows that the
    // work stopped at the failure.
    EXPECT_TRUE(FileExists("inventorySave.json")) << "the files after it are left";
    EXPECT_TRUE(log.Contains("[GameResetter] Reset stopped: could not delete legacy file 'playerSave.json'"));
    // Gives a deferred reload the chance to happen, otherwise a count of 1 would prove nothing.
    Frame();
    EXPECT_EQ(builds, 1) << "no reload";
    EXPECT_FALSE(PPAdapter::HasKey("currentBowLevel")) << "and no level reset";

    EXPECT_TRUE(GameResetter::IsInputOutputError(std::make_error_code(std::errc::device_or_resource_busy)));
    EXPECT_TRUE(GameResetter::IsInputOutputError(std::make_error_code(std::errc::io_error)));
    EXPECT_FALSE(GameResetter::IsInputOutputError(std::make_error_code(std::errc::permission_denied)));
}

}  // namespace
