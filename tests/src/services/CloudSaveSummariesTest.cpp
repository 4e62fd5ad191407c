// What the save summaries read of a snapshot and the texts the conflict screen shows.
#include "services/CloudSaveSummaries.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/data/DateTime.h"
#include "engine/data/WallClock.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

namespace Summaries = CloudSaveSummaries;
using CloudSaveSummariesTest = savetest::SaveTest;

// The stored names pinned: a renamed bridge key would otherwise count as the player's save.
TEST_F(CloudSaveSummariesTest, SummariesCountOnlyThePlayersKeys) {
    Summaries::Snapshot snapshot;
    for (const char* key : {"settings_cloudsave_last_write_ticks", "save__keymap", "settings_patch_reset_release_token",
                            "settings_patch_reset_internal_token", "cloud_save_enabled", "cloud_save_prompt_dismissed",
                            "save_cloud_save_enabled", "settings_playtime_seconds", "settings_cloudsave_manifest_v2"})
        snapshot[key] = "1";
    // All nine keys are the bridge's own or bookkeeping, so the snapshot counts as holding no save
    // at all.
    EXPECT_EQ(Summaries::CountUserSaveKeys(snapshot), 0);
    snapshot["progress_WorldNumber"] = "9";
    snapshot["progress_WaveInWorld"] = "3";
    EXPECT_EQ(Summaries::CountUserSaveKeys(snapshot), 2);
    const auto older = Summaries::BuildProgressInfo(snapshot, true);
    // The score is world x 100000 + wave, here 9 x 100000 + 3, so a higher world outweighs the
    // wave.
    EXPECT_EQ(older.ProgressScore(), 900003) << "an older build's progress keys still read";
    // Both names are now present, and "save_" wins over "progress_": 11 is read, not 9.
    snapshot["save_WorldNumber"] = "11";
    EXPECT_EQ(Summaries::BuildProgressInfo(snapshot, true).World, 11) << "the slot's own copy comes first";
}

TEST_F(CloudSaveSummariesTest, SummariesReadProgressStampsAndTheHint) {
    // A snapshot has data only if it holds at least one of the player's keys, the same count that
    // leaves bookkeeping out.
    auto info = [](Summaries::Snapshot s) { return Summaries::BuildProgressInfo(s, Summaries::CountUserSaveKeys(s) > 0); };
    const auto device = info({{"save_WorldNumber", "12"}, {"save_WaveInWorld", "4"}});
    const auto cloud = info({{"save_WorldNumber", "12"}, {"save_WaveInWorld", "5"}});
    const auto ahead = info({{"WorldNumber", "13"}, {"WaveInWorld", "1"}});
    // The hint compares progress first: 1200004 on the device against 1200005 in the cloud. Save
    // times decide only when progress is equal, as in the 20 against 10 case below.
    EXPECT_EQ(Summaries::BuildDecisionHint(device, cloud, {}, {}), "Cloud reached higher progress.");
    EXPECT_EQ(Summaries::BuildDecisionHint(ahead, cloud, {}, {}), "This device reached higher progress.");
    EXPECT_EQ(Summaries::BuildDecisionHint(device, device, 20, 10), "Same progress. This device was saved later.");
    EXPECT_EQ(Summaries::BuildDecisionHint(device, device, {}, {}), "Progress looks similar. Pick the save you recognize.");
    // With no world stored there is no progress to compare, so the hint points to the save time
    // instead.
    const auto noWorld = info({{"save_gold", "1"}});
    EXPECT_EQ(Summaries::BuildDecisionHint(noWorld, noWorld, 5, 5), "Progress markers are incomplete. Use last saved time as fallback.");
    EXPECT_EQ(Summaries::BuildDecisionHint(info({{"settings_cloudsave_last_write_ticks", "5"}, {"save__keymap", ""}}), device, {}, {}),
              "Only the cloud has progress.") << "bookkeeping alone is no data";
    EXPECT_EQ(device.ProgressScore(), 1200004);

    // Ten stages make a world, so stage 23 in all becomes world (23 - 1) / 10 + 1 = 3 and stage
    // (23 - 1) % 10 + 1 = 3.
    EXPECT_EQ(Summaries::BuildSaveDetails(info({{"save_WorldNumber", "23"}})), "World 3 - Stage 3");
    // A stored 0 is raised to 1 before the split, so it reads as the very first stage.
    EXPECT_EQ(Summaries::BuildSaveDetails(info({{"save_WorldNumber", "0"}})), "World 1 - Stage 1");
    // A value that isn't a number is passed over, and the next name for the same marker is tried.
    EXPECT_EQ(Summaries::BuildSaveDetails(info({{"save_WorldNumber", "x"}, {"WorldNumber", "7"}})), "World 1 - Stage 7");
    EXPECT_EQ(Summaries::BuildSaveDetails(noWorld), "World unknown");
    EXPECT_EQ(Summaries::BuildSaveDetails(std::nullopt), "No save data");

    // Zero, negative and unreadable stamps count as no stamp, so no date from the start of the
    // calendar is ever shown.
    for (const char* stamp : {"0", "-5", "abc"})
        EXPECT_EQ(Summaries::BuildUpdatedText(Summaries::TryGetSnapshotTicks({{"settings_cloudsave_last_write_ticks", stamp}})),
                  "Last saved unknown")
            << stamp;
    // A manifest with 0 ticks gives no time, just like a missing stamp.
    EXPECT_FALSE(Summaries::TryGetRemoteCompleteTicks({{"settings_cloudsave_manifest_v2", R"({"updatedTicks":0})"}}));
    EXPECT_EQ(Summaries::TryGetRemoteCompleteTicks({{"settings_cloudsave_manifest_v2", R"({"updatedTicks":9})"}}), 9);

    // Yesterday 23:59 in the player's own time, seen on the first of a month.
    const auto now = engine::DateTime::FromParts(2026, 3, 1, 10, 0, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    // Fixes the present moment, so "today" and "yesterday" don't depend on when the test runs.
    engine::WallClock::SetSource([now] { return now; });
    const auto late = engine::DateTime::FromParts(2026, 2, 28, 23, 59, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    // The difference is only 10 hours and 1 minute, yet the text says yesterday: calendar days in
    // local time count, not spans of 24 hours, and this one crosses a month's end.
    EXPECT_EQ(Summaries::BuildUpdatedText(late.Ticks()), "Last saved yesterday 23:59");
    EXPECT_EQ(Summaries::BuildSaveSummary("This device", 42, (now - engine::TimeSpan::FromTicks(engine::TimeSpan::TicksPerHour)).Ticks()),
              "This device: 42 keys, Last saved today 09:00");
    const auto older = engine::DateTime::FromParts(2026, 2, 20, 8, 5, 0, 0, engine::DateTimeKind::Local)->ToUniversalTime();
    EXPECT_EQ(Summaries::BuildUpdatedText(older.Ticks()), "Last saved 2026-02-20 08:05");
    // The clock source is shared by the whole process, so it is put back for the tests that
    // follow.
    engine::WallClock::ResetSource();
}

TEST_F(CloudSaveSummariesTest, ThePreviewSetsBothSavesSideBySide) {
    // The two signs disagree on purpose: the device was saved later (20 against 10), but the cloud
    // is further on (14 against 12).
    const Summaries::Snapshot device = {{"save_WorldNumber", "12"}, {"settings_cloudsave_last_write_ticks", "20"}};
    const Summaries::Snapshot cloud = {{"save_WorldNumber", "14"}, {"save_gold", "3"},
                                       {"settings_cloudsave_last_write_ticks", "10"}};
    const CloudSaveAccountPreview p = Summaries::BuildCloudSavePreview(device, cloud, std::nullopt);
    EXPECT_EQ(p.Status, CloudSaveAccountFlowStatus::NeedsResolution);
    EXPECT_EQ(p.Message, "Choose which save should be kept.");
    // The write stamp in each snapshot isn't counted, which leaves 1 key on the device and 2 in
    // the cloud.
    EXPECT_EQ(p.LocalKeyCount, 1);
    EXPECT_EQ(p.RemoteKeyCount, 2);
    EXPECT_TRUE(p.LocalNewer);
    EXPECT_FALSE(p.RemoteNewer);
    EXPECT_EQ(p.LocalDetails, "World 2 - Stage 2");
    EXPECT_EQ(p.RemoteSummary, "Cloud account: 2 keys, " + Summaries::BuildUpdatedText(10));
    // Progress outranks the save time, so the hint names the cloud although LocalNewer is true.
    EXPECT_EQ(p.DecisionHint, "Cloud reached higher progress.");

    // A message passed in replaces the default one. With both sides empty neither is newer, and
    // the hint says so instead of comparing.
    const CloudSaveAccountPreview empty = Summaries::BuildCloudSavePreview({}, {}, std::string("Signed in."));
    EXPECT_EQ(empty.Message, "Signed in.");
    EXPECT_FALSE(empty.LocalHasData || empty.RemoteHasData || empty.LocalNewer || empty.RemoteNewer);
    EXPECT_EQ(empty.DecisionHint, "No existing progress found.");
}

}  // namespace
