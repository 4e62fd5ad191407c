/*
 * Reads a save snapshot as plain text values and turns it into what the player compares: a count
 * of user keys, a last-write time, the progress reached and short texts for them.
 * BuildCloudSavePreview runs both snapshots, device and cloud, through the same helpers, so a
 * difference in the panel comes from the data and not from the way it was read. The helpers take
 * what they need as arguments and share no state. Only BuildLocalPreviewSnapshot reads the store,
 * and BuildUpdatedText reads the clock. Missing or malformed values become empty results or
 * "unknown" texts.
 */
#include "services/CloudSaveSummaries.h"

#include <charconv>
#include <exception>

#include <fmt/format.h>

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/PatchResetBootstrap.h"
#include "engine/core/Log.h"
#include "engine/data/DateTime.h"
#include "engine/data/WallClock.h"
#include "services/CloudSaveFormat.h"
#include "state/RunSaves.h"
#include "state/WorldStage.h"

namespace {

// An older build kept the run's progress under this prefix too.
constexpr std::string_view kOlderProgressPrefix = "progress_";

// Not the player's save: the bridge's own keys and the release reset's markers that travel with it.
bool IsBookkeeping(std::string_view key) {
    return CloudSaveFormat::IsCloudSavePayloadMetadataKey(key) ||
           key == PatchResetBootstrap::CloudResetReleaseTokenKey || key == PatchResetBootstrap::CloudResetInternalTokenKey;
}

// A run key as a snapshot may hold it: the normal slot's copy first, then the bare key, then an older build's.
bool TryGetRunInt(const CloudSaveSummaries::Snapshot& snapshot, std::string_view key, int& value) {
    // The list passed below holds views into these two strings, so they must live until the call
    // returns.
    const std::string slotForm = std::string(SaveSlotKeyPrefix(SaveSlot::Normal)) + std::string(key);
    const std::string olderForm = std::string(kOlderProgressPrefix) + std::string(key);
    return CloudSaveFormat::TryGetFirstSnapshotInt(snapshot, value, {slotForm, key, olderForm});
}

// Strict parse: blanks around the number and one leading '+' are dropped, then the whole rest must
// be a positive number. " +638 " gives 638, while "12x", "0", "-5" and a number too big for 64
// bits give none.
std::optional<int64_t> PositiveTicks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus sign, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t ticks = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ticks <= 0) return std::nullopt;
    return ticks;
}

}  // namespace

namespace CloudSaveSummaries {

Snapshot BuildLocalPreviewSnapshot() {
    Snapshot snapshot = PP::ToSnapshot();
    // An empty stamp adds no entry, and the same goes for the markers below. A reader can then
    // take a missing key to mean that nothing was recorded.
    if (std::string stamp = CloudSaveKeys::LastWriteTicks.Get(); !stamp.empty())
        snapshot[std::string(CloudSaveKeys::LastWriteTicks)] = stamp;
    for (const auto* marker : {&PatchResetBootstrap::CloudResetReleaseTokenKey, &PatchResetBootstrap::CloudResetInternalTokenKey})
        if (std::string text = marker->Get(); !text.empty()) snapshot[std::string(marker->name)] = text;
    // Global keys are an extra: if reading them throws, the snapshot still goes back with what it
    // holds so far, and the log tells of the gap.
    try {
        MyGame::PPAdapter::AppendGlobalKeysToSnapshot(snapshot);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[cloudsave] Could not add global keys to the device snapshot: ") + e.what());
    }
    return snapshot;
}

// A snapshot with two run keys, the write stamp and a reset marker counts 2. A snapshot of
// bookkeeping alone counts 0, which the preview and the conflict handler take as no save at all.
int CountUserSaveKeys(const Snapshot& snapshot) {
    int n = 0;
    for (const auto& entry : snapshot) n += IsBookkeeping(entry.first) ? 0 : 1;
    return n;
}

std::optional<int64_t> TryGetSnapshotTicks(const Snapshot& snapshot) {
    auto it = snapshot.find(std::string(CloudSaveKeys::LastWriteTicks));
    return it == snapshot.end() ? std::nullopt : PositiveTicks(it->second);
}

// Takes the time from the manifest instead of the write stamp. The uploader sends the manifest as
// the last item of an upload, so this time belongs to a write that was finished.
std::optional<int64_t> TryGetRemoteCompleteTicks(const Snapshot& snapshot) {
    auto it = snapshot.find(std::string(CloudSaveKeys::Manifest));
    if (it == snapshot.end()) return std::nullopt;
    auto manifest = CloudSaveManifest::Parse(it->second);
    if (!manifest || manifest->updatedTicks <= 0) return std::nullopt;
    return manifest->updatedTicks;
}

// The caller decides hasData, and it is kept even when the snapshot is empty. HasWorld and HasWave
// tell a stored value from a default, because World and Wave stay 0 when nothing was found.
SaveProgressInfo BuildProgressInfo(const Snapshot& snapshot, bool hasData) {
    SaveProgressInfo info;
    info.HasData = hasData;
    if (snapshot.empty()) return info;
    int value = 0;
    if (TryGetRunInt(snapshot, RunSaves::WorldNumber, value)) {
        info.HasWorld = true;
        // Stored numbers below 1 are lifted to 1, so a stored 0 or -3 reads as world 1.
        info.World = std::max(1, value);
    }
    if (TryGetRunInt(snapshot, RunSaves::WaveInWorld, value)) {
        info.HasWave = true;
        info.Wave = std::max(1, value);
    }
    return info;
}

std::string BuildSaveSummary(std::string_view label, int keyCount, std::optional<int64_t> ticks) {
    return fmt::format("{}: {} keys, {}", label, keyCount, BuildUpdatedText(ticks));
}

std::string BuildUpdatedText(std::optional<int64_t> ticks) {
    if (!ticks) return "Last saved unknown";
    auto utc = engine::DateTime::FromTicks(*ticks, engine::DateTimeKind::Utc);
    if (!utc) return "Last saved unknown";
    const engine::DateTime local = utc->ToLocalTime();
    // Both moments become local time before the clock part is cut off, so "today" follows the
    // player's calendar. A save made at 23:50 reads "yesterday" twenty minutes later.
    const engine::DateTime today = engine::WallClock::UtcNow().ToLocalTime().Date();
    const engine::DateTime day = local.Date();
    const std::string time = fmt::format("{:02}:{:02}", local.Hour(), local.Minute());
    if (day == today) return "Last saved today " + time;
    if (day == today - engine::TimeSpan::FromTicks(engine::TimeSpan::TicksPerDay)) return "Last saved yesterday " + time;
    return fmt::format("Last saved {:04}-{:02}-{:02} {}", local.Year(), local.Month(), local.Day(), time);
}

std::string BuildSaveDetails(const std::optional<SaveProgressInfo>& info) {
    if (!info || !info->HasData) return "No save data";
    if (!info->HasWorld) return "World unknown";
    int world = 1, stage = 1;
    // The stored world number is split into the world and stage that the player sees, so the text
    // can show another number than info->World.
    WorldStage::GetWorldAndStage(info->World, world, stage);
    return fmt::format("World {} - Stage {}", world, stage);
}

// The order of the cases matters: first a side without data, then progress, then time. Below the
// first four lines both sides are known to have data.
std::string BuildDecisionHint(const std::optional<SaveProgressInfo>& local,
                                                const std::optional<SaveProgressInfo>& remote,
                                                std::optional<int64_t> localTicks, std::optional<int64_t> remoteTicks) {
    if (!local || !remote) return "No existing progress found.";
    if (!local->HasData && remote->HasData) return "Only the cloud has progress.";
    if (!local->HasData && !remote->HasData) return "No existing progress found.";
    if (local->HasData && !remote->HasData) return "Only this device has progress.";
    if (local->HasWorld && remote->HasWorld) {
        // The score puts the world before the wave: world 3 wave 5 gives 300005 and beats world 2
        // wave 9 with 200009. Equal scores fall through to the time stamps.
        if (local->ProgressScore() > remote->ProgressScore()) return "This device reached higher progress.";
        if (remote->ProgressScore() > local->ProgressScore()) return "Cloud reached higher progress.";
    }
    if (localTicks && remoteTicks) {
        if (*localTicks > *remoteTicks) return "Same progress. This device was saved later.";
        if (*remoteTicks > *localTicks) return "Same progress. Cloud was saved later.";
    }
    if (local->HasWorld || remote->HasWorld) return "Progress looks similar. Pick the save you recognize.";
    return "Progress markers are incomplete. Use last saved time as fallback.";
}

CloudSaveAccountPreview BuildCloudSavePreview(const Snapshot& local, const Snapshot& remote, std::optional<std::string> message) {
    CloudSaveAccountPreview p;
    p.Status = CloudSaveAccountFlowStatus::NeedsResolution;
    // Only a missing message gets the default text; an empty one is kept as given.
    p.Message = message ? *message : std::string("Choose which save should be kept.");
    p.LocalKeyCount = CountUserSaveKeys(local);
    p.RemoteKeyCount = CountUserSaveKeys(remote);
    p.LocalHasData = p.LocalKeyCount > 0;
    p.RemoteHasData = p.RemoteKeyCount > 0;
    const auto localTicks = TryGetSnapshotTicks(local), remoteTicks = TryGetSnapshotTicks(remote);
    // With a stamp missing on either side, or two equal stamps, both flags stay false. Neither
    // save may then be presented as the newer one.
    p.LocalNewer = localTicks && remoteTicks && *localTicks > *remoteTicks;
    p.RemoteNewer = localTicks && remoteTicks && *remoteTicks > *localTicks;
    p.LocalSummary = BuildSaveSummary("This device", p.LocalKeyCount, localTicks);
    p.RemoteSummary = BuildSaveSummary("Cloud account", p.RemoteKeyCount, remoteTicks);
    p.LocalUpdatedText = BuildUpdatedText(localTicks);
    p.RemoteUpdatedText = BuildUpdatedText(remoteTicks);
    // HasData comes from the user key count, so a side that holds only bookkeeping is described as
    // "No save data".
    const SaveProgressInfo localInfo = BuildProgressInfo(local, p.LocalHasData);
    const SaveProgressInfo remoteInfo = BuildProgressInfo(remote, p.RemoteHasData);
    p.LocalDetails = BuildSaveDetails(localInfo);
    p.RemoteDetails = BuildSaveDetails(remoteInfo);
    p.DecisionHint = BuildDecisionHint(localInfo, remoteInfo, localTicks, remoteTicks);
    return p;
}

}  // namespace CloudSaveSummaries
