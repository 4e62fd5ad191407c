#pragma once
// What this device knows the cloud holds since its last load or write: the key map of the
// save keys that travel hashed, each cloud item's write lock, and the manifest with its
// lock. The cloud bridge's uploads guard their writes with these locks and its loads and
// checks compare against the manifest. Included only by the bridge's own sources and tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"

// The manifest item "settings_cloudsave_manifest_v2".
struct CloudSaveManifest {
    int schema = 2;
    int revision = 0;
    std::string deviceId;
    std::string playerId;
    int64_t updatedTicks = 0;
    int keyCount = 0;
    std::string contentHash;
    // Exactly {"schema":..,"revision":..,"deviceId":..,"playerId":..,"updatedTicks":..,"keyCount":..,"contentHash":..}.
    std::string ToJson() const;
    // Unknown members ignored, missing ones at their defaults; none when the text is not a JSON object.
    static std::optional<CloudSaveManifest> Parse(std::string_view json);
};

// A loaded cloud item as the services client gives it.
struct CloudLoadedItem {
    std::string key;
    std::string value;
    std::optional<std::string> writeLock;
};

// A check of the manifest against the one this device last read or wrote.
struct CloudManifestCheck {
    bool ok = false;       // the check itself came back
    bool changed = false;  // another device wrote the manifest since this one read or wrote it
    std::string error;
};

// A cloud load: Success false leaves the snapshot empty and says why in Error.
struct CloudSnapshotLoadResult {
    bool Success = false;
    std::map<std::string, std::string> Snapshot;
    std::string Error;
};

class CloudKnownState {
public:
    using KeyMap = std::map<std::string, std::string>;  // save key -> cloud key
    using WriteLocks = std::map<std::string, std::optional<std::string>>;

    // Whether an upload of the slot's scope (the current slot when none) owns a save key:
    // every global key, and the slot's own keys.
    static bool OwnsKeyInScope(std::string_view key, std::optional<SaveSlot> scopeSlot);

    const KeyMap& Map() const { return keyMap_; }
    const WriteLocks& Locks() const { return writeLocks_; }
    const std::optional<CloudSaveManifest>& Manifest() const { return manifest_; }
    const std::optional<std::string>& ManifestLock() const { return manifestLock_; }
    // The lock last known for a cloud key; none for a key believed new.
    std::optional<std::string> LockOf(const std::string& cloudKey) const;

    // A load: every item's lock, the manifest's and the manifest and key map it holds.
    void TakeLoad(const std::vector<CloudLoadedItem>& items, const std::map<std::string, std::string>& snapshot);
    // The manifest a check read (written by this device meanwhile) with its lock.
    void TakeManifest(std::optional<CloudSaveManifest> manifest, std::optional<std::string> lock);
    // A write's answer: the new locks of the items written.
    void TakeSavedLocks(const std::map<std::string, std::string>& locks);
    // A write that finished: its manifest (its lock from the answer) and the key map it carried.
    void TakeFinishedWrite(const CloudSaveManifest& manifest, const std::map<std::string, std::string>& payload);
    // A cloud item deleted, or found absent.
    void Forget(const std::string& cloudKey) { writeLocks_.erase(cloudKey); }
    // The cloud was wiped.
    void Clear();

    // The key map an upload of this scope carries: the other scope's mapped keys stay listed,
    // this scope's come from the mapping given.
    KeyMap MergedMap(const KeyMap& current, std::optional<SaveSlot> scopeSlot) const;
    // Whether mapped keys of another scope are listed.
    bool HasOtherScopeMappings(std::optional<SaveSlot> scopeSlot) const;
    // The revision the next manifest carries.
    int NextRevision() const;

    // "save key==cloud key" lines; reverse reads cloud key -> save key. Lines that are not
    // exactly two non-empty parts around one "==" are skipped.
    static KeyMap ParseKeyMap(std::string_view mapText, bool reverse);
    static KeyMap ParseKeyMap(const std::map<std::string, std::string>& snapshot, bool reverse);

private:
    KeyMap keyMap_;
    WriteLocks writeLocks_;
    std::optional<CloudSaveManifest> manifest_;
    std::optional<std::string> manifestLock_;
};
