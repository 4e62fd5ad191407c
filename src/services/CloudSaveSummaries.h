#pragma once
// What a save snapshot holds, for comparing this device's save with the cloud's: user key
// counts, last-write stamps, the world and wave reached, the short texts the account panel
// shows and the preview the player decides on. They read and never write. Included only by
// the cloud bridge's own sources and tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/save/CloudSaveAccountRecords.h"

namespace CloudSaveSummaries {

using Snapshot = std::map<std::string, std::string>;

// How far a save got.
struct SaveProgressInfo {
    bool HasData = false;
    bool HasWorld = false;
    int World = 0;
    bool HasWave = false;
    int Wave = 0;
    int64_t ProgressScore() const { return HasWorld ? int64_t{World} * 100000 + (HasWave ? Wave : 0) : 0; }
};

// The device save as an upload would read it: the store, the write stamp, the release
// reset's markers and the global keys.
Snapshot BuildLocalPreviewSnapshot();
int CountUserSaveKeys(const Snapshot& snapshot);
std::optional<int64_t> TryGetSnapshotTicks(const Snapshot& snapshot);
std::optional<int64_t> TryGetRemoteCompleteTicks(const Snapshot& snapshot);
SaveProgressInfo BuildProgressInfo(const Snapshot& snapshot, bool hasData);
std::string BuildSaveSummary(std::string_view label, int keyCount, std::optional<int64_t> ticks);
std::string BuildUpdatedText(std::optional<int64_t> ticks);
std::string BuildSaveDetails(const std::optional<SaveProgressInfo>& info);
std::string BuildDecisionHint(const std::optional<SaveProgressInfo>& local, const std::optional<SaveProgressInfo>& remote,
                              std::optional<int64_t> localTicks, std::optional<int64_t> remoteTicks);
// The two saves side by side, NeedsResolution.
CloudSaveAccountPreview BuildCloudSavePreview(const Snapshot& local, const Snapshot& remote,
                                              std::optional<std::string> message);

}  // namespace CloudSaveSummaries
