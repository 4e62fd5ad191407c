// Which save keys reach the cloud and in what form: cloud keys (hashed when a
// save key fails the cloud's filter, listed in the key map), the manifest, the
// content hash, the size estimate and the batches. Pure functions over maps and
// the bridge's record of what the cloud last held; nothing here calls the network.
#include <charconv>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "engine/core/Log.h"
#include "engine/data/Hash.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

// Keys reported as skipped, for the life of the process.
std::set<std::string>& BadKeysLogged() {
    static std::set<std::string> keys;
    return keys;
}
bool badKeysHeaderPrinted = false;

// UTF-16 code units of UTF-8 text: one per sequence, two for those past the basic plane.
int Utf16Length(std::string_view text) {
    int units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units;
}

std::string HashOfSortedItems(const std::map<std::string, std::string>& items) {
    std::string text;
    for (const auto& [key, value] : items) {
        if (CloudPrefsBridgeBody::IsCloudSavePayloadMetadataKey(key)) continue;
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
    return engine::Sha1Hex(text);
}

}  // namespace

bool CloudPrefsBridgeBody::MatchesCloudKeyFilter(std::string_view key) {
    if (key.empty() || key.size() > 255) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string CloudPrefsBridgeBody::Sha1Hex(std::string_view text) { return engine::Sha1Hex(text); }

std::optional<std::string> CloudPrefsBridgeBody::ReasonForKey(std::string_view key) const {
    if (key.empty()) return std::string("empty");
    // Lengths as the cloud counts characters: UTF-16 units.
    if (Utf16Length(key) > 255) return fmt::format("too long ({})", Utf16Length(key));
    if (!HasAllowedPrefix(key)) return std::string("disallowed prefix");
    if (MatchesCloudKeyFilter(key)) return std::nullopt;
    std::string bad;
    for (size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string_view one = key.substr(i, length);
        i += length;
        // A non-ASCII letter or digit is no "bad character" of its own: the bracket then shows "?".
        const bool ascii = length == 1;
        const bool allowed = !ascii || std::isalnum(c) || c == '-' || c == '_';
        if (ascii && !allowed && bad.find(one) == std::string::npos) bad += one;
    }
    return "invalid chars [" + (bad.empty() ? std::string("?") : bad) + "]";
}

bool CloudPrefsBridgeBody::TryGetCloudStorageKey(std::string_view key, std::string& cloudKey, bool& isMapped) const {
    cloudKey.clear();
    isMapped = false;
    if (key.empty() || IsCloudSaveLocalMetadataKey(key)) return false;
    if (ShouldSyncKey(key)) {
        cloudKey = std::string(key);
        return true;
    }
    if (!enableHashMapping && !MyGame::PPAdapter::IsGlobalCloudKey(key)) return false;
    std::string hashed = "save_" + Sha1Hex(key);
    if (hashed.size() > 255) hashed.resize(255);
    if (!MatchesCloudKeyFilter(hashed) || !HasAllowedPrefix(hashed)) return false;
    cloudKey = std::move(hashed);
    isMapped = true;
    return true;
}

CloudPrefsBridgeBody::Payload CloudPrefsBridgeBody::BuildFilteredPayloadFromSnapshot(const Snapshot& snapshot, int& droppedCount,
                                                                             std::optional<SaveSlot> scopeSlot) {
    droppedCount = 0;
    Payload payload;
    std::map<std::string, std::string> mapping;
    for (const auto& [key, value] : snapshot) {
        if (IsCloudSaveLocalMetadataKey(key)) continue;
        std::string cloudKey;
        bool mapped = false;
        if (TryGetCloudStorageKey(key, cloudKey, mapped)) {
            payload[cloudKey] = value;
            if (mapped) mapping[key] = cloudKey;
            continue;
        }
        ++droppedCount;
        const char* reason = enableHashMapping    ? "invalid + mapping failed"
                             : !HasAllowedPrefix(key) ? "disallowed prefix"
                                                      : "invalid chars/length";
        LogBadKeyOnce(key, reason);
    }
    const auto merged = known_.MergedMap(mapping, scopeSlot);
    if (!merged.empty()) payload[std::string(CloudSaveKeyMapKey)] = SerializeCloudKeyMap(merged);
    return payload;
}

void CloudPrefsBridgeBody::LogBadKeyOnce(const std::string& key, const std::string& reason) {
    auto& logged = BadKeysLogged();
    if (logged.size() >= static_cast<size_t>(MAX_BAD_KEY_LOG) || logged.count(key)) return;
    if (!badKeysHeaderPrinted) {
        badKeysHeaderPrinted = true;
        engine::Log::Warning(fmt::format("[cloudsave] Some keys were skipped (invalid/disallowed). Showing up to {} once:",
                                         MAX_BAD_KEY_LOG));
    }
    logged.insert(key);
    engine::Log::Warning("[cloudsave]  \u2022 '" + key + "' skipped (" + reason + ")");
}

std::string CloudPrefsBridgeBody::SerializeCloudKeyMap(const std::map<std::string, std::string>& map) {
    std::string out;
    for (const auto& [saveKey, cloudKey] : map) out += saveKey + "==" + cloudKey + "\n";
    return out;
}

CloudPrefsBridgeBody::Snapshot CloudPrefsBridgeBody::ReadBackMappedKeys(Snapshot snapshot) {
    const auto map = CloudKnownState::ParseKeyMap(snapshot, false);
    std::vector<std::string> hashed;
    for (const auto& [saveKey, cloudKey] : map) {
        auto it = snapshot.find(cloudKey);
        if (it == snapshot.end()) continue;
        snapshot[saveKey] = it->second;
        hashed.push_back(cloudKey);
    }
    for (const auto& key : hashed) snapshot.erase(key);
    snapshot.erase(std::string(CloudSaveKeyMapKey));
    return snapshot;
}

CloudPrefsBridgeBody::Snapshot CloudPrefsBridgeBody::ConvertCloudItemsToSnapshot(const std::vector<LoadedItem>& items) {
    Snapshot snapshot;
    for (const LoadedItem& item : items)
        if (!item.key.empty()) snapshot[item.key] = item.value;
    return snapshot;
}

CloudPrefsBridgeBody::Snapshot CloudPrefsBridgeBody::StripCloudSaveLocalMetadata(const Snapshot& snapshot) {
    Snapshot out = snapshot;
    for (std::string_view key : {CloudSaveOptInPrefKey.name, LegacyCloudSaveOptInSnapshotKey.name,
                                 DeprecatedCloudSavePlaytimeSecondsKey.name, CloudSaveManifestKey.name})
        out.erase(std::string(key));
    return out;
}

CloudPrefsBridgeBody::CloudSaveManifest CloudPrefsBridgeBody::BuildCloudSaveManifest(const Payload& payload,
                                                                             int64_t updatedTicks) const {
    CloudSaveManifest m;
    m.schema = 2;
    m.revision = known_.NextRevision();
    m.deviceId = GetOrCreateCloudSaveDeviceId();
    m.playerId = ServicesClient::Instance ? ServicesClient::Instance->PlayerId() : std::string();
    m.updatedTicks = updatedTicks;
    m.keyCount = CountUserPayloadKeys(payload);
    m.contentHash = BuildPayloadContentHash(payload);
    return m;
}

int CloudPrefsBridgeBody::CountUserPayloadKeys(const Payload& payload) {
    int n = 0;
    for (const auto& entry : payload) n += IsCloudSavePayloadMetadataKey(entry.first) ? 0 : 1;
    return n;
}

std::string CloudPrefsBridgeBody::BuildPayloadContentHash(const Payload& payload) { return HashOfSortedItems(payload); }

std::string CloudPrefsBridgeBody::BuildSnapshotContentHash(const Snapshot& snapshot) { return HashOfSortedItems(snapshot); }

std::string CloudPrefsBridgeBody::GetOrCreateCloudSaveDeviceId() {
    std::string id = CloudSaveKeys::DeviceId.Get();
    if (!MyGame::text::IsBlank(id)) return id;
    id = engine::NewGuidHex();
    CloudSaveKeys::DeviceId.Set(id);
    MyGame::CommitStore();
    return id;
}

int CloudPrefsBridgeBody::ApproxBytes(std::string_view key, std::string_view value) {
    return 2 * (Utf16Length(key) + Utf16Length(value));
}

int CloudPrefsBridgeBody::ApproxBytes(const Payload& payload) {
    int total = 0;
    for (const auto& [key, value] : payload) total += ApproxBytes(key, value);
    return total;
}

int CloudPrefsBridgeBody::DropOversizeItems(Payload& payload) {
    int dropped = 0;
    for (auto it = payload.begin(); it != payload.end();) {
        const int estimate = ApproxBytes(it->first, it->second);
        if (estimate > MAX_SINGLE_ITEM_BYTES) {
            engine::Log::Warning(fmt::format("[cloudsave] Dropping oversize item '{}' (~{} bytes)", it->first, estimate));
            it = payload.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (dropped > 0)
        engine::Log::Warning(fmt::format("[cloudsave] Dropped {} oversize items. Consider bundling into JSON blobs.", dropped));
    return dropped;
}

CloudPrefsBridgeBody::PayloadChunker::PayloadChunker(const Payload& source, int maxItems, int maxBytes)
    : source_(source), at_(source.begin()), maxItems_(std::max(1, maxItems)), maxBytes_(maxBytes) {}

bool CloudPrefsBridgeBody::PayloadChunker::Next(Payload& batch) {
    batch.clear();
    int bytes = 0;
    while (at_ != source_.end()) {
        const int estimate = ApproxBytes(at_->first, at_->second);
        if (!batch.empty() && (static_cast<int>(batch.size()) >= maxItems_ || bytes + estimate > maxBytes_)) return true;
        batch.emplace(at_->first, at_->second);
        bytes += estimate;
        ++at_;
        // One item past the limit on its own goes out alone.
        if (bytes > maxBytes_ && batch.size() == 1) return true;
    }
    return !batch.empty();
}

std::vector<CloudPrefsBridgeBody::Payload> CloudPrefsBridgeBody::ChunkPayload(const Payload& payload, int maxItems, int maxBytes) {
    std::vector<Payload> out;
    PayloadChunker chunker(payload, maxItems, maxBytes);
    for (Payload batch; chunker.Next(batch);) out.push_back(batch);
    return out;
}

std::string CloudPrefsBridgeBody::DescribeCloudSaveBatchKeys(const Payload& batch) {
    if (batch.empty()) return "<empty>";
    std::string out;
    for (const auto& entry : batch) out += (out.empty() ? "" : ", ") + entry.first;
    return out;
}

bool CloudPrefsBridgeBody::TryGetSnapshotInt(const Snapshot& snapshot, std::string_view key, int& value) {
    value = 0;
    auto it = snapshot.find(std::string(key));
    if (it == snapshot.end()) return false;
    std::string_view text = MyGame::text::Trim(it->second);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool CloudPrefsBridgeBody::TryGetFirstSnapshotInt(const Snapshot& snapshot, int& value,
                                              std::initializer_list<std::string_view> keys) {
    value = 0;
    for (std::string_view key : keys)
        if (TryGetSnapshotInt(snapshot, key, value)) return true;
    value = 0;
    return false;
}
