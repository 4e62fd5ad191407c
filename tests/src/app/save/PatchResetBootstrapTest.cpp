/*
 * Seeds a preference store and save files, runs the release reset and checks what remains. A reset
 * wipes progress, puts back a fixed set of keys, sets the slot marker to 0 and records the release
 * token. That stored token keeps later starts from wiping again, so what one ApplyIfNeeded() call
 * leaves behind decides what the next one does.
 */
#include "app/save/PatchResetBootstrap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

using ::testing::ElementsAre;

class PatchResetBootstrapTest : public savetest::SaveTest {
protected:
    // Spelled out rather than taken from PatchResetBootstrap, so a new release token fails these
    // tests until this copy follows.
    static constexpr const char* kToken = "Final reset & 2026-05-20";
};

TEST_F(PatchResetBootstrapTest, TheFirstStartOfTheReleaseKeepsOnlyThePreservedKeys) {
    // Old progress beside the keys that survive.
    Store().SetString("save_WorldNumber", "88");
    Store().SetInt("SoulShards", 1000);
    Store().SetString("__PP_INDEX__.normal", "save_WorldNumber");
    Store().SetInt("__pp_slot__", 1);
    Store().SetInt("cloud_save_enabled", 1);
    Store().SetInt("StoreReviewPrompt_RateClicked", 1);
    Store().SetString("cloud_save_device_id", "0123456789abcdef0123456789abcdef");
    Store().SetString("settings_patch_reset_internal_token", "older");
    Store().Flush();
    WriteFile("skillTreeSave.json");
    WriteFile("playerSave.json");
    // Stands for files the reset does not know: deletion goes by name and does not empty the
    // folder.
    WriteFile("unrelated.json");

    engine::LogCapture log;
    PatchResetBootstrap::ApplyIfNeeded();

    // ElementsAre is exact and ordered, and the keys are expected in byte order: capitals, then
    // underscores, then small letters. The nine entries are four preserved keys, the slot marker
    // and four token entries written by the reset.
    EXPECT_THAT(Store().Keys(),
                ElementsAre("StoreReviewPrompt_RateClicked", "__patch_reset_applied_release_token__",
                            "__patch_reset_applied_token__", "__patch_reset_cloud_pending_release_token__",
                            "__pp_slot__", "cloud_save_device_id", "cloud_save_enabled",
                            "settings_patch_reset_internal_token", "settings_patch_reset_release_token"));
    EXPECT_EQ(Store().TypeOf("cloud_save_enabled"), engine::PrefType::Int);
    EXPECT_EQ(Store().GetInt("cloud_save_enabled"), 1);
    EXPECT_EQ(Store().GetString("cloud_save_device_id"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Store().GetInt("__pp_slot__", -1), 0);
    for (const char* key : {"__patch_reset_applied_release_token__", "__patch_reset_applied_token__",
                            "__patch_reset_cloud_pending_release_token__", "settings_patch_reset_release_token"})
        EXPECT_EQ(Store().GetString(key), kToken) << key;
    EXPECT_FALSE(Store().HasPendingChanges());

    EXPECT_FALSE(FileExists("skillTreeSave.json"));
    EXPECT_FALSE(FileExists("playerSave.json"));
    EXPECT_TRUE(FileExists("unrelated.json"));
    EXPECT_TRUE(log.Contains(
        "[PatchReset] Applied hard reset. release=True, internal=False, cloudWipePending=true, preservedKeys=4."));
}

TEST_F(PatchResetBootstrapTest, APreservedKeyOfTheWrongTypeComesBackEmpty) {
    // Each key is seeded with the other type: text where an int belongs, and an int where text
    // belongs. The reset keeps the key but gives it its own type and an empty value, so "yes"
    // becomes 0 and 5 becomes "".
    Store().SetString("cloud_save_prompt_dismissed", "yes");
    Store().SetInt("settings_cloudsave_last_write_ticks", 5);
    PatchResetBootstrap::ApplyIfNeeded();
    EXPECT_EQ(Store().TypeOf("cloud_save_prompt_dismissed"), engine::PrefType::Int);
    EXPECT_EQ(Store().GetInt("cloud_save_prompt_dismissed", -1), 0);
    EXPECT_EQ(Store().TypeOf("settings_cloudsave_last_write_ticks"), engine::PrefType::String);
    EXPECT_EQ(Store().GetString("settings_cloudsave_last_write_ticks", "?"), "");
}

TEST_F(PatchResetBootstrapTest, RunsOncePerReleaseToken) {
    struct Case {
        const char* name;
        const char* appliedKey;
        const char* value;
        bool wipes;
    };
    const Case cases[] = {
        {"this release applied", "__patch_reset_applied_release_token__", kToken, false},
        {"older build's marker", "__patch_reset_applied_token__", kToken, false},
        {"an earlier release", "__patch_reset_applied_release_token__", "Final reset & 2025-01-01", true},
        {"the token in another case", "__patch_reset_applied_release_token__", "final reset & 2026-05-20", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that wipes leaves the release token behind, which would stop the next case from
        // wiping.
        Store().DeleteAll();
        Store().SetString(c.appliedKey, c.value);
        Store().SetString("save_WorldNumber", "5");
        PatchResetBootstrap::ApplyIfNeeded();
        EXPECT_EQ(Store().HasKey("save_WorldNumber"), !c.wipes);
    }
    // The last case left the release token stored, so a plain comparison with two spaces would ask
    // for a reset; a blank token must not.
    EXPECT_FALSE(PatchResetBootstrap::ShouldApplyToken("  ", "__patch_reset_applied_release_token__", true));
}

TEST_F(PatchResetBootstrapTest, AFreshInstallIsResetAndReportsNoPreservedKeys) {
    engine::LogCapture log;
    PatchResetBootstrap::ApplyIfNeeded();
    // The count covers keys found in the store, not the length of the preserved list, so an empty
    // store gives 0.
    EXPECT_TRUE(log.Contains("preservedKeys=0."));
    EXPECT_EQ(Store().GetString("__patch_reset_applied_release_token__"), kToken);

    log.Clear();
    PatchResetBootstrap::ApplyIfNeeded();
    EXPECT_FALSE(log.Contains("[PatchReset]"));
}

TEST_F(PatchResetBootstrapTest, ALegacyFileThatCannotBeDeletedIsReportedAndTheRestGo) {
    // A directory with something inside cannot be removed like a file, which forces the failure
    // without changing permissions.
    std::filesystem::create_directories(DataDir() / "skillTreeSave.json" / "inside");
    WriteFile("inventorySave.json");
    engine::LogCapture log;
    PatchResetBootstrap::ApplyIfNeeded();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[PatchReset] Could not delete legacy file 'skillTreeSave.json': "));
    EXPECT_FALSE(FileExists("inventorySave.json"));
    // The token is recorded despite the failed deletion, so the next start does not wipe progress
    // made since.
    EXPECT_EQ(Store().GetString("__patch_reset_applied_release_token__"), kToken);
}

}  // namespace
