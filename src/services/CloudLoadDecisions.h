#pragma once
// Which save wins at a cloud load, as functions without state of their own: whether a
// loaded snapshot matches its manifest, what of the device it would lower, the critical
// values the device keeps, what this device last shared with the cloud (kept in the raw
// store), and the markers of the release's one-time cloud reset. Included only by the
// cloud bridge's own sources and tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/CloudKnownState.h"

namespace CloudLoadDecisions {

using Snapshot = std::map<std::string, std::string>;

inline constexpr std::string_view LowerProgressMessage =
    "The cloud save would lower progress this device holds. Choose which save should be kept.";

// Why a loaded snapshot may not replace the device save (empty when it may): it must
// match its manifest's key count and content hash; without a manifest only a device
// with no user keys takes it.
std::string FindCloudSnapshotMismatch(const Snapshot& remote);

// What this device last had in step with the cloud: the manifest's write lock (the
// services' own revision, never the device clock) and the content hash of the device
// save at that moment. Kept in the raw store, never uploaded.
struct SyncedState {
    std::string manifestLock;
    std::string contentHash;
};
std::optional<SyncedState> LoadSyncedState();
void StoreSyncedState(const SyncedState& state);

// Keys whose device value the cloud save would lower: a number (big-number texts
// too) the cloud holds smaller, a device value the cloud lacks, a listed set that
// loses members. Settings are not compared, nor critical keys (their higher device
// value is kept on apply).
std::vector<std::string> FindLoweredDeviceProgress(const Snapshot& device, const Snapshot& remote);
// The sum of every positive integer member of that name, at any depth.
int64_t SumJsonIntField(std::string_view json, std::string_view fieldName);
// A critical key's value as a score ("current..." keys their number, the rest their levels); none when unscored.
std::optional<int64_t> GetCriticalProgressScore(std::string_view key, std::string_view value);
bool ShouldPreserveCriticalLocalValue(std::string_view key, std::string_view localValue,
                                      std::optional<std::string_view> remoteValue);
// Puts the device's higher critical values into the snapshot; true when one was kept.
bool PreserveCriticalLocalProgressBeforeApply(Snapshot& remote);
// A device stamp newer than the cloud's manifest, the manifest this device's own, the cloud
// not ahead: the device's last write was cut and the device save goes up again.
bool ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(const CloudKnownState& known, const Snapshot& local,
                                                      const Snapshot& remote, std::optional<int64_t> localTicks,
                                                      std::optional<int64_t> remoteSnapshotTicks,
                                                      std::optional<int64_t> remoteCompleteTicks);

// --- the release's cloud reset ---
// The release tokens in the order the releases shipped: a cloud marker earlier in the
// list is reset, an unknown one (a newer release) left alone.
const std::vector<std::string_view>& ReleaseResetTokensInOrder();
// Where a token stands among the shipped releases; none for one this build does not know.
std::optional<size_t> ReleaseIndex(std::string_view token);
bool HasText(std::string_view value);
bool TryGetPatchCloudResetTarget(std::string& releaseToken, std::string& internalToken);
bool IsPatchResetTokenSatisfied(const Snapshot* remote, std::string_view markerKey, std::string_view token);
std::string ResolvePatchResetMarker(const Snapshot* remote, std::string_view markerKey, std::string_view token);
void StoreLocalPatchResetMarkers(std::string_view releaseToken, std::string_view internalToken);
void ClearPendingPatchCloudReset(std::string_view releaseToken, std::string_view internalToken);

}  // namespace CloudLoadDecisions
