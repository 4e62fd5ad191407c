#pragma once
// The per-slot preference cache under the save adapter. Every value of the current save
// slot is kept as text under a key the adapter has already normalised; values read or
// written are cached. Per slot the store also holds a key index ("__PP_INDEX__.<slot>")
// and a pending-delete list ("__PP_DELETED__.<slot>") for the cloud synchroniser, which
// also uses the changed-since-upload mark, the counted read/write freezes with staging
// and the slot snapshots.
//
// Gameplay code never calls this directly: it goes through MyGame::PPAdapter.
// Main thread only (the freeze counts are atomic and the staging is locked all the same).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"

class PP {
public:
    using Snapshot = std::map<std::string, std::string>;

    static constexpr std::string_view INDEX_KEY = "__PP_INDEX__";
    static constexpr std::string_view DELETE_INDEX_KEY = "__PP_DELETED__";
    static constexpr std::string_view EternalSlotTag = "eternal_";
    // The first prefix a key starts with is the one that counts.
    static constexpr std::array<std::string_view, 7> AllowedPrefixes = {
        "save_", "player_", "settings_", "progress_", "buff_", "currency_", "stats_"};

    // Values of the current slot. Unparsable texts read as the default and stay uncached.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // The same text written into `into`: a periodic reader keeps its buffer.
    static void GetStringInto(std::string_view key, std::string_view defaultValue, std::string& into);
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetLong(std::string_view key, int64_t value);
    static void SetBool(std::string_view key, bool value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Every indexed key of the current slot; global keys, the other slot's keys and
    // unindexed keys stay.
    static void DeleteAll();
    // Writes the slot's two lists and flushes the store.
    static void Save();

    // Only SaveSlotManager switches: drops the cache, the staging and both freezes
    // (staged writes are lost) and loads the new slot's lists. Callers save first.
    static void SetSlot(SaveSlot slot);
    static SaveSlot CurrentSlot();
    static std::string IndexKey();
    static std::string DeleteIndexKey();

    // Cloud support.
    static bool IsDirty();
    static void ClearDirty();
    static void MarkDirtyForCloud();
    static std::vector<std::string> GetPendingDeletedKeys();
    static bool HasPendingDeletedKeys();
    static void ClearPendingDeletedKeys();  // all of them
    static void ClearPendingDeletedKeys(const std::vector<std::string>& keys);
    static void ClearPendingDeletedKeysForSlot(SaveSlot slot);
    static void ClearPendingDeletedKeysForSlot(SaveSlot slot, const std::vector<std::string>& keys);
    // Records a key deleted outside the cache (a global key) and writes the lists; the
    // caller's save commits them with the delete (a delete never commits by itself).
    static void TrackExternalDeleteForCloud(std::string_view key);
    static Snapshot ToSnapshot();
    // Replaces the current slot's content with a downloaded copy (see the save docs).
    static void ApplySnapshot(const Snapshot& data);
    static bool IsKeyOwnedBySlot(std::string_view key, SaveSlot slot);
    static bool IsKeyOwnedBySlotForCloud(std::string_view key, SaveSlot slot) { return IsKeyOwnedBySlot(key, slot); }
    static bool IsKeyOwnedByCurrentSlotForCloud(std::string_view key);

    // Counted freezes: only the outermost freeze and unfreeze act. While reads are frozen
    // they answer from the staging, then the view taken at the first freeze; while writes
    // are frozen writes and deletes are staged and applied (deletes first) at the last
    // unfreeze, which then saves. Counts are not held at 0: callers unfreeze only what
    // they froze.
    static void FreezeReads(bool on);
    static void FreezeWrites(bool on);
    static bool IsReadFrozen();
    static bool IsWriteFrozen();

    // Back to the state of a fresh process (start-up hook and engine reset).
    static void ResetStatics();
};
