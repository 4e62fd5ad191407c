#pragma once
// Which save keys reach the cloud and in what form: the key classes, cloud keys (hashed
// when a save key fails the cloud's filter, listed in the key map), the manifest, the
// content hash, the size estimate and the batches. Pure functions over maps, the
// bridge's settings and what is known of the cloud; nothing here calls the network.
// Included only by the cloud bridge's own sources and tests.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"
#include "services/CloudKnownState.h"
#include "services/CloudPrefsBridgeTuning.h"

namespace CloudSaveFormat {

using Snapshot = std::map<std::string, std::string>;
// Cloud key to value, in key order.
using Payload = std::map<std::string, std::string>;
// Items of one write in the order they go: the payload's, then the manifest.
using WriteList = std::vector<std::pair<std::string, std::string>>;

inline constexpr int MAX_BAD_KEY_LOG = 50;
inline constexpr int MAX_ITEMS_PER_BATCH = 20;
inline constexpr int MAX_APPROX_BYTES_PER_BATCH = 300000;
inline constexpr int MAX_SINGLE_ITEM_BYTES = 250000;

// --- key classes ---
// The bridge's own keys that never leave the device.
bool IsCloudSaveLocalMetadataKey(std::string_view key);
// Those, the write stamp and the key map: no user items of a payload.
bool IsCloudSavePayloadMetadataKey(std::string_view key);
bool IsAlwaysSyncedKey(std::string_view key);
bool IsCriticalProgressKey(std::string_view key);
// The key without its slot prefix.
std::string GetCanonicalProgressKey(std::string_view key);
bool HasAllowedPrefix(const CloudPrefsBridgeTuning& tuning, std::string_view key);
bool ShouldSyncKey(const CloudPrefsBridgeTuning& tuning, std::string_view key);

// The cloud's key filter: 1 to 255 ASCII letters, digits, '_' and '-'.
bool MatchesCloudKeyFilter(std::string_view key);
std::string Sha1Hex(std::string_view text);
// Why a key cannot travel as itself; none when it can.
std::optional<std::string> ReasonForKey(const CloudPrefsBridgeTuning& tuning, std::string_view key);
bool TryGetCloudStorageKey(const CloudPrefsBridgeTuning& tuning, std::string_view key, std::string& cloudKey,
                           bool& isMapped);
// The synced items under their cloud keys, with the key map this scope's upload carries.
Payload BuildFilteredPayloadFromSnapshot(const CloudPrefsBridgeTuning& tuning, const CloudKnownState& known,
                                         const Snapshot& snapshot, int& droppedCount,
                                         std::optional<SaveSlot> scopeSlot = std::nullopt);
// Each key is reported once for the life of the process, at most MAX_BAD_KEY_LOG of them.
void LogBadKeyOnce(const std::string& key, const std::string& reason);
std::string SerializeCloudKeyMap(const std::map<std::string, std::string>& map);
// Mapped cloud keys read back under their save keys; the hashed keys and the map leave.
Snapshot ReadBackMappedKeys(Snapshot snapshot);
Snapshot ConvertCloudItemsToSnapshot(const std::vector<CloudLoadedItem>& items);
Snapshot StripCloudSaveLocalMetadata(const Snapshot& snapshot);
// The next manifest for this payload: its revision counts on from the known one.
CloudSaveManifest BuildCloudSaveManifest(const CloudKnownState& known, const Payload& payload, int64_t updatedTicks);
int CountUserPayloadKeys(const Payload& payload);
std::string BuildPayloadContentHash(const Payload& payload);
std::string BuildSnapshotContentHash(const Snapshot& snapshot);
// Made once and committed through the save floor.
std::string GetOrCreateCloudSaveDeviceId();
// 2 x (key + value) in UTF-16 code units.
int ApproxBytes(std::string_view key, std::string_view value);
int ApproxBytes(const Payload& payload);
// Items over MAX_SINGLE_ITEM_BYTES leave the payload, each with a warning and one for all.
int DropOversizeItems(Payload& payload);
// Batches of at most maxItems and about maxBytes, cut one at a time in the payload's order.
class PayloadChunker {
public:
    PayloadChunker(const Payload& source, int maxItems, int maxBytes);
    // The next batch; false when none is left.
    bool Next(Payload& batch);

private:
    const Payload& source_;
    Payload::const_iterator at_;
    int maxItems_, maxBytes_;
};
std::vector<Payload> ChunkPayload(const Payload& payload, int maxItems, int maxBytes);
std::vector<WriteList> ChunkWriteList(const WriteList& items, int maxItems, int maxBytes);
std::string DescribeCloudSaveBatchKeys(const Payload& batch);
bool TryGetSnapshotInt(const Snapshot& snapshot, std::string_view key, int& value);
bool TryGetFirstSnapshotInt(const Snapshot& snapshot, int& value, std::initializer_list<std::string_view> keys);

}  // namespace CloudSaveFormat
