#pragma once
// The save store: every saved value of the game goes through here.
//
//   MyGame::PPAdapter::SetInt("WorldNumber", 5);        // slot key: save_WorldNumber
//   int world = MyGame::PPAdapter::GetInt("WorldNumber", 1);
//   MyGame::PPAdapter::SetString("playerName", "Ada"); // global key: kept as "playerName"
//   MyGame::PPAdapter::Save();                          // flush to disk
//
// A key is global (one value shared by both save slots, stored raw under its own name, in
// the store's native type) when a save table declares it global (app/save/SaveTable.h: by
// name, or by a global family's prefix, ignoring case). Every other key belongs to the current save slot and
// is stored as text through PP under a normalised name that carries the slot. Values left
// by older versions under their raw names are moved forward when first read.
//
// While SaveSlotManager suppresses writes (during a slot switch, until the next scene
// load) every write, delete and Save is silently dropped; reads go on.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace MyGame {

class PPAdapter {
public:
    using Snapshot = std::map<std::string, std::string>;

    static constexpr std::string_view GlobalIndexKey = "__PP_GLOBAL_INDEX__";
    // Normalised slot names longer than this are replaced by a hashed name.
    static constexpr size_t MaxKeyLength = 255;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // The same text written into `into`: a periodic reader keeps its buffer.
    static void GetStringInto(std::string_view key, std::string_view defaultValue, std::string& into);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Deletes every indexed key of the current slot; global keys and the other slot stay.
    static void DeleteAll();
    // Writes the slot lists and the global index and flushes the store.
    static void Save();

    static bool IsGlobalKey(std::string_view rawKey);
    static bool IsGlobalCloudKey(std::string_view rawKey) { return IsGlobalKey(rawKey); }
    // The stored name of a slot key in the current slot (see docs/game/save.md).
    static std::string NormalizeKey(std::string_view key);

    // For the cloud synchroniser: global keys as texts, and back in their native types.
    static void AppendGlobalKeysToSnapshot(Snapshot& snapshot);
    static void ApplyGlobalKeysFromSnapshot(const Snapshot& snapshot);

    // Back to the state of a fresh process (start-up hook and engine reset).
    static void ResetStatics();

    // Moves with every store change and adapter reset: a global key read again while
    // it stands gives the same value and does nothing else, so a reader may keep it.
    static uint64_t GlobalReadStamp();

};

}  // namespace MyGame
