// A store written by the version before the save tables reads the same through them.
#include <gtest/gtest.h>

#include "app/audio/DualVolumeControl.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/PPAdapter.h"
#include "app/save/PatchResetBootstrap.h"
#include "app/save/SaveSlotManager.h"
#include "combat/feedback/DamageMeterManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "run/EnemySpawnerBody.h"
#include "services/CloudPrefsBridge.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunSaves.h"
#include "src/run/SpawnerProbe.h"

namespace {

// The fixture writes every entry by its raw name and type, so the key tables under test take no
// part in producing what they later read. Using the tables here would let a renamed key pass
// unnoticed.
class PreviousSaveFormatTest : public savetest::SaveTest {
protected:
    // Entries as the previous version left them: slot keys as texts under "save_",
    // with their index, and global keys raw in their native types.
    static void WritePreviousStore() {
        auto& s = Store();
        // Slot values are all text and get their type from the table that reads them: "37" must
        // come back as the int 37, "2.5" as a float and "0" as false.
        s.SetString("save_WorldNumber", "37");
        s.SetString("save_WaveInWorld", "3");
        s.SetString("save_AdditionalBossTimer", "2.5");
        s.SetString("save_WavesSinceLastEvent", "4");
        s.SetString("save_BattleBoss", "0");
        s.SetString("save_FirstBossTutorialDone", "1");
        s.SetString("save_NormalBossWinStreak", "3");
        s.SetString("save_AutoContinueAfterBoss", "0");
        s.SetString("save_EssenceCount", "11");
        // The index lists the full prefixed names of the nine slot entries above, sorted and
        // separated by newlines. A slot key added above needs its line here too, or the store no
        // longer looks like one the old version wrote.
        s.SetString("__PP_INDEX__.normal",
                    "save_AdditionalBossTimer\nsave_AutoContinueAfterBoss\nsave_BattleBoss\nsave_EssenceCount\n"
                    "save_FirstBossTutorialDone\nsave_NormalBossWinStreak\nsave_WaveInWorld\nsave_WavesSinceLastEvent\n"
                    "save_WorldNumber");
        s.SetFloat("ShotVolume", 0.4f);
        // Read back through MusicVolumeKey: the stored name differs from the name in code and has
        // to stay as it is.
        s.SetFloat("Volume2", 0.7f);
        s.SetInt("DamageMeterUnlocked", 1);
        // A global int without the prefix, while EssenceCount above is slot text; EconomySaveKeys
        // must read both forms.
        s.SetInt("SoulShards", 250);
        s.SetInt("QualitySelectionMode", 1);
        s.SetInt("PrestigeSystemUnlocked", 1);
        s.SetString("__PP_GLOBAL_INDEX__",
                    "DamageMeterUnlocked\nPrestigeSystemUnlocked\nQualitySelectionMode\nShotVolume\nSoulShards\nVolume2");
        s.Flush();
    }
};

TEST_F(PreviousSaveFormatTest, EveryTableReadsTheOldEntries) {
    WritePreviousStore();
    Restart();
    EXPECT_EQ(RunSaves::WorldNumber.Get(), 37);
    EXPECT_EQ(RunSaves::NormalBossWinStreak.Get(), 3);
    EXPECT_FALSE(RunSaves::AutoContinueAfterBoss.Get());
    EXPECT_TRUE(RunSaves::PrestigeSystemUnlocked.Get());
    EXPECT_FLOAT_EQ(DualVolumeControl::ShotVolumeKey.Get(), 0.4f);
    EXPECT_FLOAT_EQ(DualVolumeControl::MusicVolumeKey.Get(), 0.7f);
    EXPECT_TRUE(DamageMeterManager::DM_UNLOCKED_KEY.Get());
    EXPECT_EQ(EconomySaveKeys::SoulShards.Get(), 250);
    EXPECT_EQ(EconomySaveKeys::EssenceCount.Get(), 11);
    EXPECT_EQ(PerformanceRuntime::SelectionKey.Get(), 1);

    // The run loop walks its table when it wakes.
    auto* go = engine::GameObject::Create("Run");
    go->SetActive(false);
    auto* run = go->AddComponent<EnemySpawnerBody>();
    // Set while the object is still inactive, because the component wakes on SetActive(true). With
    // the automatic start off, the checks below see the values as loaded and not as changed by a
    // running game.
    spawnerprobe::TuningOf(run).autoStartGameOnSceneStart = false;
    go->SetActive(true);
    EXPECT_EQ(run->WorldNumber(), 37);
    EXPECT_EQ(run->WaveInWorld(), 3);
    EXPECT_FLOAT_EQ(run->bossClock.Bonus(), 2.5f);
    EXPECT_EQ(run->flow.WavesSinceLastEvent(), 4);
    EXPECT_FALSE(run->flow.BattleBoss());
    EXPECT_TRUE(run->firstBossGuide.Done());

    // Written back, the entries keep their old names and forms.
    run->SaveData();
    // The int and the bool go back to text under the prefix, and false is written as "0", the form
    // the old version used.
    EXPECT_EQ(Store().GetString("save_WorldNumber"), "37");
    EXPECT_EQ(Store().GetString("save_BattleBoss"), "0");
    EXPECT_EQ(Store().TypeOf("ShotVolume"), engine::PrefType::Float);
}

// The entries the store holds under their own names (the slot marker, the reset's and the
// cloud bridge's markers) read and write the same through their declared keys.
TEST_F(PreviousSaveFormatTest, StoreEntriesKeepTheirNamesAndTypes) {
    auto& s = Store();
    s.SetInt("__pp_slot__", 1);
    s.SetInt("cloud_save_prompt_dismissed", 1);
    // Taken from the code and not spelled out, so the test still holds when the release token
    // changes.
    s.SetString("__patch_reset_applied_release_token__", std::string(PatchResetBootstrap::ReleaseResetToken));
    s.SetString("cloud_save_device_id", "device-7");
    s.Flush();
    Restart();
    // Read before anything touches PPAdapter, whose first use boots into the normal slot and would
    // set this marker back to 0.
    EXPECT_EQ(SaveSlotManager::SlotMetaKey.Get(), 1);
    EXPECT_EQ(CloudSaveKeys::PromptDismissed.Get(), 1);
    // The bridge and the declared key must agree on the same stored entry, here the int 1 read as
    // true.
    EXPECT_TRUE(CloudPrefsBridge::IsCloudSavePromptDismissed());
    EXPECT_EQ(PatchResetBootstrap::AppliedReleaseTokenKey.Get(), PatchResetBootstrap::ReleaseResetToken);
    EXPECT_FALSE(PatchResetBootstrap::ShouldApplyToken(PatchResetBootstrap::ReleaseResetToken,
                                                       PatchResetBootstrap::AppliedReleaseTokenKey, true))
        << "a store that had the reset keeps it applied";
    EXPECT_EQ(CloudSaveKeys::DeviceId.Get(), "device-7");
    // Not seeded above, so the entry checked after Set() can only come from the declared key.
    EXPECT_FALSE(CloudSaveKeys::OptIn.Has());

    CloudSaveKeys::OptIn.Set(1);
    EXPECT_EQ(Store().TypeOf("cloud_save_enabled"), engine::PrefType::Int) << "native, under its own name";
    EXPECT_EQ(Store().GetInt("cloud_save_enabled"), 1);
    // Deleting through the key must remove the raw entry itself, not leave a 0 behind.
    CloudSaveKeys::OptIn.Delete();
    EXPECT_FALSE(Store().HasKey("cloud_save_enabled"));
}

}  // namespace
