/*
 * Keeps in memory what the cloud was last known to hold, and converts the manifest and key map
 * between text and values. A load replaces the whole picture. A write arrives in two steps:
 * TakeSavedLocks merges the new locks first, then TakeFinishedWrite looks the manifest's lock up
 * among them. MergedMap and NextRevision derive from that state what the next upload carries.
 */
#include "services/CloudKnownState.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"

namespace {
using nlohmann::json;
}  // namespace

std::string CloudSaveManifest::ToJson() const {
    // The ordered variant keeps members in insertion order; plain json would sort them by name.
    nlohmann::ordered_json j;
    j["schema"] = schema;
    j["revision"] = revision;
    j["deviceId"] = deviceId;
    j["playerId"] = playerId;
    j["updatedTicks"] = updatedTicks;
    j["keyCount"] = keyCount;
    j["contentHash"] = contentHash;
    // With the replace handler, invalid UTF-8 in an id becomes a replacement character; the
    // default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<CloudSaveManifest> CloudSaveManifest::Parse(std::string_view text) {
    // Exceptions are off, so malformed text gives a discarded value, which fails the object test
    // below.
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    CloudSaveManifest m;
    auto integer = [&](const char* name, auto& into) {
        auto it = j.find(name);
        // A member of another type, such as "3" or 3.0, leaves the default in place.
        if (it != j.end() && it->is_number_integer()) into = it->get<std::decay_t<decltype(into)>>();
    };
    auto text_ = [&](const char* name, std::string& into) {
        auto it = j.find(name);
        if (it != j.end() && it->is_string()) into = it->get<std::string>();
    };
    integer("schema", m.schema);
    integer("revision", m.revision);
    integer("updatedTicks", m.updatedTicks);
    integer("keyCount", m.keyCount);
    text_("deviceId", m.deviceId);
    text_("playerId", m.playerId);
    text_("contentHash", m.contentHash);
    return m;
}

bool CloudKnownState::OwnsKeyInScope(std::string_view key, std::optional<SaveSlot> scopeSlot) {
    if (MyGame::PPAdapter::IsGlobalCloudKey(key)) return true;
    return PP::IsKeyOwnedBySlotForCloud(key, scopeSlot ? *scopeSlot : SaveSlotManager::CurrentSlot());
}

// None has two meanings here: the key is unknown, or it is known but came without a lock.
std::optional<std::string> CloudKnownState::LockOf(const std::string& cloudKey) const {
    auto it = writeLocks_.find(cloudKey);
    return it == writeLocks_.end() ? std::nullopt : it->second;
}

void CloudKnownState::TakeLoad(const std::vector<CloudLoadedItem>& items, const std::map<std::string, std::string>& snapshot) {
    // Emptied first, so an item gone from the cloud does not keep its old lock.
    writeLocks_.clear();
    for (const CloudLoadedItem& item : items)
        if (!item.key.empty()) writeLocks_[item.key] = item.writeLock;
    manifestLock_ = LockOf(std::string(CloudSaveKeys::Manifest.name));
    // A missing, blank or unparsable manifest therefore leaves none, and NextRevision starts again
    // at 1.
    manifest_.reset();
    if (auto it = snapshot.find(std::string(CloudSaveKeys::Manifest.name));
        it != snapshot.end() && !MyGame::text::IsBlank(it->second)) {
        manifest_ = CloudSaveManifest::Parse(it->second);
        if (!manifest_) engine::Log::Warning("[cloudsave] Could not parse cloud manifest: not a JSON object of a manifest");
    }
    keyMap_ = ParseKeyMap(snapshot, false);
}

void CloudKnownState::TakeManifest(std::optional<CloudSaveManifest> manifest, std::optional<std::string> lock) {
    manifest_ = std::move(manifest);
    manifestLock_ = std::move(lock);
}

void CloudKnownState::TakeSavedLocks(const std::map<std::string, std::string>& locks) {
    // Merges only: locks of items the write did not touch stay valid.
    for (const auto& [key, lock] : locks) {
        writeLocks_[key] = lock;
        if (key == CloudSaveKeys::Manifest.name) manifestLock_ = lock;
    }
}

void CloudKnownState::TakeFinishedWrite(const CloudSaveManifest& manifest, const std::map<std::string, std::string>& payload) {
    manifest_ = manifest;
    manifestLock_ = LockOf(std::string(CloudSaveKeys::Manifest.name));
    // A payload without a key map item leaves the map empty.
    keyMap_.clear();
    if (auto it = payload.find(std::string(CloudSaveKeys::KeyMap.name)); it != payload.end())
        keyMap_ = ParseKeyMap(it->second, false);
}

void CloudKnownState::Clear() {
    writeLocks_.clear();
    keyMap_.clear();
    manifest_.reset();
    manifestLock_.reset();
}

// Keys of this scope missing from current drop out. With a→h1 in scope and b→h2 outside it stored,
// a current of c→h3 gives b→h2 and c→h3. Global keys count as in scope, so they too come only from
// current.
CloudKnownState::KeyMap CloudKnownState::MergedMap(const KeyMap& current, std::optional<SaveSlot> scopeSlot) const {
    KeyMap merged;
    for (const auto& [saveKey, cloudKey] : keyMap_)
        if (!OwnsKeyInScope(saveKey, scopeSlot)) merged[saveKey] = cloudKey;
    for (const auto& [saveKey, cloudKey] : current) merged[saveKey] = cloudKey;
    return merged;
}

bool CloudKnownState::HasOtherScopeMappings(std::optional<SaveSlot> scopeSlot) const {
    return std::any_of(keyMap_.begin(), keyMap_.end(),
                       [&](const auto& entry) { return !OwnsKeyInScope(entry.first, scopeSlot); });
}

// No manifest or a negative revision gives 1; revision 7 gives 8.
int CloudKnownState::NextRevision() const { return std::max(0, manifest_ ? manifest_->revision : 0) + 1; }

CloudKnownState::KeyMap CloudKnownState::ParseKeyMap(std::string_view mapText, bool reverse) {
    KeyMap out;
    if (MyGame::text::IsBlank(mapText)) return out;
    size_t start = 0;
    // The last line sets start to size + 1, which ends the loop; after a trailing newline, one
    // blank line is read and skipped.
    while (start <= mapText.size()) {
        size_t end = mapText.find('\n', start);
        if (end == std::string_view::npos) end = mapText.size();
        std::string_view line = mapText.substr(start, end - start);
        start = end + 1;
        if (MyGame::text::IsBlank(line)) continue;
        // Exactly two non-empty parts around one "==": a save key holding "==" is not read back.
        const size_t sep = line.find("==");
        // "a==b==c" is skipped, while "a===b" reads as "a" and "=b", since the second search
        // starts past the first separator.
        if (sep == std::string_view::npos || line.find("==", sep + 2) != std::string_view::npos) continue;
        const std::string_view left = line.substr(0, sep), right = line.substr(sep + 2);
        if (left.empty() || right.empty()) continue;
        // On a repeated key the later line wins; in reverse, that applies to save keys sharing one
        // cloud key.
        if (reverse)
            out[std::string(right)] = std::string(left);
        else
            out[std::string(left)] = std::string(right);
    }
    return out;
}

CloudKnownState::KeyMap CloudKnownState::ParseKeyMap(const std::map<std::string, std::string>& snapshot, bool reverse) {
    auto it = snapshot.find(std::string(CloudSaveKeys::KeyMap.name));
    return it == snapshot.end() ? KeyMap() : ParseKeyMap(it->second, reverse);
}
