/*
 * Decides which local save keys go to the cloud and under what name, and turns snapshots into
 * payloads, batches and manifests. A key that passes the sync rules keeps its name; another may
 * travel under a hash, with the pair recorded in a key map inside the same payload, and reading
 * back uses that map to restore the original names. Sizes are estimated in UTF-16 bytes, and that
 * estimate drives both the dropping of oversize items and the cutting into batches. The manifest
 * takes its count and hash from the payload as it stands, so dropping has to come before it. State
 * kept here lasts for the process and only limits the skipped-key warnings; the device id lives in
 * the save store.
 */
#include "services/CloudSaveFormat.h"

#include <charconv>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/SaveTable.h"
#include "engine/core/Log.h"
#include "engine/data/Hash.h"
#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

// Keys on this list are refused by both the sync test and the storage-key lookup, so neither
// hashing nor an allowed prefix can carry them into a payload.
constexpr std::string_view kLocalMetadataKeys[] = {CloudSaveKeys::OptIn, CloudSaveKeys::PromptDismissed,
                                                   CloudSaveKeys::LegacyOptInSnapshot,
                                                   CloudSaveKeys::DeprecatedPlaytimeSeconds, CloudSaveKeys::Manifest};
constexpr std::string_view kAlwaysSyncedExactKeys[] = {"petBondingStones", "petAwakeningStones", "petInventory"};
constexpr std::string_view kAlwaysSyncedPrefixes[] = {"ew_reward_"};

// Base names of the critical progress keys and the forms under which each is critical.
constexpr std::string_view kCriticalAllForms[] = {
    "playerInventory",      "playerArmorInventory", "playerSpellInventory", "equippedSpells",
    "allSpellLoadouts",     "SoulArmoryInventory",  "allCardLoadouts",      "currentBowLevel",
    "currentBowPoints",     "currentArmorLevel",    "currentArmorPoints",   "currentSpellLevel",
    "currentSpellPoints",   "currentPetLevel",      "currentPetPoints",     "currentPetParagonLevel",
    "currentPetParagonPoints"};
constexpr std::string_view kCriticalNormalForms[] = {"equippedBowName", "equippedArmorName"};
constexpr std::string_view kCriticalExact[] = {"petInventory", "PetInventory", "petInventoryNames", "pet_inventory"};
constexpr std::string_view kCriticalPrefixes[] = {"petSlotStates_v2", "save_petSlotStates_v2"};

template <class Range>
bool Contains(const Range& range, std::string_view key) {
    for (std::string_view k : range)
        if (k == key) return true;
    return false;
}

// The key is `base` as the save store names it in that slot.
bool IsSlotForm(std::string_view key, SaveSlot slot, std::string_view base) {
    // The exact length matters: with only the prefix and suffix tests, a key with extra text
    // between the slot prefix and the base name would match too.
    const std::string_view prefix = SaveSlotKeyPrefix(slot);
    return key.size() == prefix.size() + base.size() && key.starts_with(prefix) && key.ends_with(base);
}

bool IsInCriticalSet(std::string_view key) {
    if (Contains(kCriticalExact, key)) return true;
    for (std::string_view base : kCriticalAllForms) {
        if (key == base) return true;
        for (SaveSlot slot : {SaveSlot::Eternal, SaveSlot::Normal})
            if (IsSlotForm(key, slot, base)) return true;
    }
    // For these names only the bare form and the Normal slot's form match in this function.
    for (std::string_view base : kCriticalNormalForms)
        if (key == base || IsSlotForm(key, SaveSlot::Normal, base)) return true;
    return false;
}

bool HasCriticalPrefix(std::string_view key) {
    for (std::string_view p : kCriticalPrefixes)
        if (key.starts_with(p)) return true;
    return false;
}

// Keys reported as skipped, for the life of the process.
std::set<std::string>& BadKeysLogged() {
    static std::set<std::string> keys;
    return keys;
}
bool badKeysHeaderPrinted = false;

// UTF-16 code units of UTF-8 text: one per sequence, two for those past the basic plane.
int Utf16Length(std::string_view text) {
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte of F0 or above adds a second unit
    // for the surrogate pair. So C3 A9 counts 1, and F0 9F 98 80 counts 2.
    int units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units;
}

// The map's key order makes the text, and so the hash, independent of insertion order: {b:2, a:1}
// hashes "a=1\nb=2\n". Metadata is left out so that a new write time or key map alone does not
// change the hash.
std::string HashOfSortedItems(const std::map<std::string, std::string>& items) {
    std::string text;
    for (const auto& [key, value] : items) {
        if (CloudSaveFormat::IsCloudSavePayloadMetadataKey(key)) continue;
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
    return engine::Sha1Hex(text);
}

}  // namespace

namespace CloudSaveFormat {

bool IsCloudSaveLocalMetadataKey(std::string_view key) { return Contains(kLocalMetadataKeys, key); }

bool IsCloudSavePayloadMetadataKey(std::string_view key) {
    // The last-write time and the key map may travel in a payload, unlike the local keys, but
    // neither counts as player data in the key count or content hash.
    return IsCloudSaveLocalMetadataKey(key) || key == CloudSaveKeys::LastWriteTicks || key == CloudSaveKeys::KeyMap;
}

// Strips one slot prefix at most, trying Eternal first; a key with neither prefix comes back
// unchanged.
std::string GetCanonicalProgressKey(std::string_view key) {
    for (SaveSlot slot : {SaveSlot::Eternal, SaveSlot::Normal})
        if (const std::string_view prefix = SaveSlotKeyPrefix(slot); key.starts_with(prefix))
            return std::string(key.substr(prefix.size()));
    return std::string(key);
}

bool IsCriticalProgressKey(std::string_view key) {
    if (key.empty()) return false;
    const std::string canonical = GetCanonicalProgressKey(key);
    // Both forms are tested because the exact names and critical prefixes are compared from the
    // start of the key: a slot's petInventory is recognised once its slot prefix is gone.
    return IsInCriticalSet(key) || IsInCriticalSet(canonical) || HasCriticalPrefix(key) || HasCriticalPrefix(canonical);
}

bool IsAlwaysSyncedKey(std::string_view key) {
    if (key.empty()) return false;
    if (Contains(kAlwaysSyncedExactKeys, key) || IsCriticalProgressKey(key)) return true;
    for (std::string_view p : kAlwaysSyncedPrefixes)
        if (key.starts_with(p)) return true;
    return false;
}

// Matching is case-sensitive, and an empty string in the list lets every key through.
bool HasAllowedPrefix(const CloudPrefsBridgeTuning& tuning, std::string_view key) {
    for (const auto& p : tuning.allowedPrefixes)
        if (p.empty() || key.starts_with(p)) return true;
    return false;
}

bool ShouldSyncKey(const CloudPrefsBridgeTuning& tuning, std::string_view key) {
    if (key.empty() || IsCloudSaveLocalMetadataKey(key)) return false;
    // Any one of three grounds is enough: always synced, global, or an allowed prefix. With the
    // default tuning petInventory has no allowed prefix and still syncs. None of them excuses a
    // key from the character filter below.
    if (!IsAlwaysSyncedKey(key) && !MyGame::PPAdapter::IsGlobalCloudKey(key) && !HasAllowedPrefix(tuning, key)) return false;
    return MatchesCloudKeyFilter(key);
}

bool MatchesCloudKeyFilter(std::string_view key) {
    // The length is in bytes, which equals characters for any key that passes, since the loop
    // accepts ASCII only.
    if (key.empty() || key.size() > 255) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string Sha1Hex(std::string_view text) { return engine::Sha1Hex(text); }

// Returns nothing for an acceptable key, else the first failing test in this order: empty, length,
// prefix, characters. Each bad ASCII character is listed once, so "save_a b!b!" gives "invalid
// chars [ !]".
std::optional<std::string> ReasonForKey(const CloudPrefsBridgeTuning& tuning, std::string_view key) {
    if (key.empty()) return std::string("empty");
    // Lengths as the cloud counts characters: UTF-16 units.
    if (Utf16Length(key) > 255) return fmt::format("too long ({})", Utf16Length(key));
    if (!HasAllowedPrefix(tuning, key)) return std::string("disallowed prefix");
    if (MatchesCloudKeyFilter(key)) return std::nullopt;
    std::string bad;
    for (size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        // The lead byte gives the sequence length, so a multi-byte character is stepped over
        // whole; substr shortens the piece if the text ends early.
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

// Both outputs are reset first, so on false cloudKey is empty and isMapped is false. On true,
// isMapped tells the caller that the name is a hash and must be recorded in the key map, as the
// original cannot be recovered from it.
bool TryGetCloudStorageKey(const CloudPrefsBridgeTuning& tuning, std::string_view key, std::string& cloudKey,
                           bool& isMapped) {
    cloudKey.clear();
    isMapped = false;
    if (key.empty() || IsCloudSaveLocalMetadataKey(key)) return false;
    if (ShouldSyncKey(tuning, key)) {
        cloudKey = std::string(key);
        return true;
    }
    // With mapping on, every non-metadata key that the sync test refuses reaches the hash, whether
    // its characters or its prefix failed. With mapping off, only global keys do.
    if (!tuning.enableHashMapping && !MyGame::PPAdapter::IsGlobalCloudKey(key)) return false;
    std::string hashed = "save_" + Sha1Hex(key);
    if (hashed.size() > 255) hashed.resize(255);
    // The hashed name must itself pass the prefix list, so hashing depends on the tuning allowing
    // "save_" or a prefix that covers it.
    if (!MatchesCloudKeyFilter(hashed) || !HasAllowedPrefix(tuning, hashed)) return false;
    cloudKey = std::move(hashed);
    isMapped = true;
    return true;
}

Payload BuildFilteredPayloadFromSnapshot(const CloudPrefsBridgeTuning& tuning, const CloudKnownState& known,
                                         const Snapshot& snapshot, int& droppedCount, std::optional<SaveSlot> scopeSlot) {
    droppedCount = 0;
    Payload payload;
    std::map<std::string, std::string> mapping;
    for (const auto& [key, value] : snapshot) {
        // Local metadata is passed over silently: it is neither counted as dropped nor logged.
        if (IsCloudSaveLocalMetadataKey(key)) continue;
        std::string cloudKey;
        bool mapped = false;
        if (TryGetCloudStorageKey(tuning, key, cloudKey, mapped)) {
            payload[cloudKey] = value;
            if (mapped) mapping[key] = cloudKey;
            continue;
        }
        ++droppedCount;
        const char* reason = tuning.enableHashMapping    ? "invalid + mapping failed"
                             : !HasAllowedPrefix(tuning, key) ? "disallowed prefix"
                                                              : "invalid chars/length";
        LogBadKeyOnce(key, reason);
    }
    // This call's pairs are merged with those already known before the map is written. The
    // assignment comes after the loop, so it replaces any key map entry the snapshot itself
    // supplied.
    const auto merged = known.MergedMap(mapping, scopeSlot);
    if (!merged.empty()) payload[std::string(CloudSaveKeys::KeyMap)] = SerializeCloudKeyMap(merged);
    return payload;
}

void LogBadKeyOnce(const std::string& key, const std::string& reason) {
    auto& logged = BadKeysLogged();
    // Once the cap is reached new keys are no longer logged, and a key already logged keeps its
    // first reason. The caller's dropped count is unaffected.
    if (logged.size() >= static_cast<size_t>(MAX_BAD_KEY_LOG) || logged.count(key)) return;
    if (!badKeysHeaderPrinted) {
        badKeysHeaderPrinted = true;
        engine::Log::Warning(fmt::format("[cloudsave] Some keys were skipped (invalid/disallowed). Showing up to {} once:",
                                         MAX_BAD_KEY_LOG));
    }
    logged.insert(key);
    engine::Log::Warning("[cloudsave]  \u2022 '" + key + "' skipped (" + reason + ")");
}

// One line per pair, the save key first: "my key" stored as save_X becomes "my key==save_X" and a
// newline.
std::string SerializeCloudKeyMap(const std::map<std::string, std::string>& map) {
    std::string out;
    for (const auto& [saveKey, cloudKey] : map) out += saveKey + "==" + cloudKey + "\n";
    return out;
}

Snapshot ReadBackMappedKeys(Snapshot snapshot) {
    const auto map = CloudKnownState::ParseKeyMap(snapshot, false);
    std::vector<std::string> hashed;
    for (const auto& [saveKey, cloudKey] : map) {
        auto it = snapshot.find(cloudKey);
        // A mapping whose cloud item is absent creates no entry, so a missing value is not
        // mistaken for an empty one.
        if (it == snapshot.end()) continue;
        snapshot[saveKey] = it->second;
        hashed.push_back(cloudKey);
    }
    // Hashed names are erased only after the whole map is walked, so two save keys that point at
    // one cloud key both receive its value.
    for (const auto& key : hashed) snapshot.erase(key);
    snapshot.erase(std::string(CloudSaveKeys::KeyMap));
    return snapshot;
}

// Items without a key are skipped, and of items with the same key the last one wins.
Snapshot ConvertCloudItemsToSnapshot(const std::vector<CloudLoadedItem>& items) {
    Snapshot snapshot;
    for (const CloudLoadedItem& item : items)
        if (!item.key.empty()) snapshot[item.key] = item.value;
    return snapshot;
}

// Works on a copy, so the caller's snapshot keeps its entries. The last-write time and key map are
// not removed.
Snapshot StripCloudSaveLocalMetadata(const Snapshot& snapshot) {
    Snapshot out = snapshot;
    for (std::string_view key : {CloudSaveKeys::OptIn.name, CloudSaveKeys::LegacyOptInSnapshot.name,
                                 CloudSaveKeys::DeprecatedPlaytimeSeconds.name, CloudSaveKeys::Manifest.name})
        out.erase(std::string(key));
    return out;
}

// Call this with the final payload: an item dropped afterwards would still be in keyCount and
// contentHash. It can also write to the save store, because the device id is created on first use.
// Without a services client the player id is empty.
CloudSaveManifest BuildCloudSaveManifest(const CloudKnownState& known, const Payload& payload, int64_t updatedTicks) {
    CloudSaveManifest m;
    m.schema = 2;
    m.revision = known.NextRevision();
    m.deviceId = GetOrCreateCloudSaveDeviceId();
    m.playerId = ServicesClient::Instance ? ServicesClient::Instance->PlayerId() : std::string();
    m.updatedTicks = updatedTicks;
    m.keyCount = CountUserPayloadKeys(payload);
    m.contentHash = BuildPayloadContentHash(payload);
    return m;
}

int CountUserPayloadKeys(const Payload& payload) {
    int n = 0;
    for (const auto& entry : payload) n += IsCloudSavePayloadMetadataKey(entry.first) ? 0 : 1;
    return n;
}

std::string BuildPayloadContentHash(const Payload& payload) { return HashOfSortedItems(payload); }

// Uses the same text form as the payload hash, so equal entries give equal hashes. A mapped key
// must be under the same name on both sides: its save name and its hashed name give different
// results.
std::string BuildSnapshotContentHash(const Snapshot& snapshot) { return HashOfSortedItems(snapshot); }

std::string GetOrCreateCloudSaveDeviceId() {
    std::string id = CloudSaveKeys::DeviceId.Get();
    if (!MyGame::text::IsBlank(id)) return id;
    id = engine::NewGuidHex();
    CloudSaveKeys::DeviceId.Set(id);
    // Committed at once so the new id is not left waiting for a later save; a blank stored id is
    // replaced in the same way.
    MyGame::CommitStore();
    return id;
}

int ApproxBytes(std::string_view key, std::string_view value) {
    // Two bytes per UTF-16 unit: key "key1" with value "é" is 2 * (4 + 1) = 10, though it takes 6
    // bytes in UTF-8.
    return 2 * (Utf16Length(key) + Utf16Length(value));
}

int ApproxBytes(const Payload& payload) {
    int total = 0;
    for (const auto& [key, value] : payload) total += ApproxBytes(key, value);
    return total;
}

int DropOversizeItems(Payload& payload) {
    int dropped = 0;
    for (auto it = payload.begin(); it != payload.end();) {
        const int estimate = ApproxBytes(it->first, it->second);
        // An item exactly at the limit stays. erase returns the next position, so the loop
        // advances itself only when nothing was removed.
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

// The chunker walks the caller's payload in place, so that payload must outlive it and stay
// unchanged meanwhile. An item limit of zero or less becomes 1.
PayloadChunker::PayloadChunker(const Payload& source, int maxItems, int maxBytes)
    : source_(source), at_(source.begin()), maxItems_(std::max(1, maxItems)), maxBytes_(maxBytes) {}

bool PayloadChunker::Next(Payload& batch) {
    batch.clear();
    int bytes = 0;
    while (at_ != source_.end()) {
        const int estimate = ApproxBytes(at_->first, at_->second);
        // The batch is closed before the item that would overflow it, and at_ stays on that item
        // for the next call. With a limit of 100 bytes, sizes 60, 50, 120, 10 give four batches of
        // one. Without the empty test, the 120 item would return empty batches forever.
        if (!batch.empty() && (static_cast<int>(batch.size()) >= maxItems_ || bytes + estimate > maxBytes_)) return true;
        batch.emplace(at_->first, at_->second);
        bytes += estimate;
        ++at_;
        // One item past the limit on its own goes out alone.
        if (bytes > maxBytes_ && batch.size() == 1) return true;
    }
    // False means nothing was left when the call began; a last, partly filled batch still returns
    // true.
    return !batch.empty();
}

std::vector<Payload> ChunkPayload(const Payload& payload, int maxItems, int maxBytes) {
    std::vector<Payload> out;
    PayloadChunker chunker(payload, maxItems, maxBytes);
    for (Payload batch; chunker.Next(batch);) out.push_back(batch);
    return out;
}

// Same limits as the chunker, but items keep the order of the list instead of key order. An
// oversize item still goes alone, because its bytes already exceed the limit when the next item is
// weighed.
std::vector<WriteList> ChunkWriteList(const WriteList& items, int maxItems, int maxBytes) {
    std::vector<WriteList> out;
    WriteList batch;
    int bytes = 0;
    maxItems = std::max(1, maxItems);
    for (const auto& item : items) {
        const int estimate = ApproxBytes(item.first, item.second);
        if (!batch.empty() && (static_cast<int>(batch.size()) >= maxItems || bytes + estimate > maxBytes)) {
            out.push_back(std::move(batch));
            // A moved-from vector has no guaranteed contents, so it is cleared before reuse.
            batch.clear();
            bytes = 0;
        }
        batch.push_back(item);
        bytes += estimate;
    }
    if (!batch.empty()) out.push_back(std::move(batch));
    return out;
}

std::string DescribeCloudSaveBatchKeys(const Payload& batch) {
    if (batch.empty()) return "<empty>";
    std::string out;
    for (const auto& entry : batch) out += (out.empty() ? "" : ", ") + entry.first;
    return out;
}

bool TryGetSnapshotInt(const Snapshot& snapshot, std::string_view key, int& value) {
    value = 0;
    auto it = snapshot.find(std::string(key));
    if (it == snapshot.end()) return false;
    std::string_view text = MyGame::text::Trim(it->second);
    // from_chars does not accept a leading plus, so one is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole trimmed text must be a number that fits an int: " +7 " gives 7, while "12a",
    // "12.5" and an empty value fail and leave value at 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// Keys are tried in the order given, and one that is present but unreadable does not stop the
// search.
bool TryGetFirstSnapshotInt(const Snapshot& snapshot, int& value,
                                              std::initializer_list<std::string_view> keys) {
    value = 0;
    for (std::string_view key : keys)
        if (TryGetSnapshotInt(snapshot, key, value)) return true;
    value = 0;
    return false;
}

}  // namespace CloudSaveFormat
