#pragma once
// A saved list read entry by entry. An entry that does not read, or that its owner turns
// down (it names something the catalogue no longer has), is kept as it was stored and
// written back after the live ones: one bad entry never costs the others, and nothing
// stored is destroyed (a catalogue that gets the entry back finds it again). Each kept
// entry is named in one warning.
//
//   auto read = MyGame::ReadStoredList<Chest>(text, "lootBoxes", "[LootBoxManager]", "LootBoxData");
//   if (!read.readable) { /* the text holds no record at all: as before */ }
//   chests = std::move(read.entries);
//   kept = std::move(read.kept);
//   ...
//   engine::json::Json root = engine::json::ToJson(wrapper);
//   MyGame::AppendKept(root, "lootBoxes", kept);
//   key.Set(MyGame::RecordText(root));
//
// Entries at fixed places (loadout and slot) are kept by KeptPlaces instead: a place the
// game left empty writes its stored entry back; one the player has filled since drops it.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"

namespace MyGame {

template <typename T>
struct StoredList {
    std::vector<T> entries;                // the entries in play, in stored order
    std::vector<engine::json::Json> kept;  // the others, as stored
    engine::json::Json root;               // the record as read; null when unreadable
    bool readable = false;                 // the text was a JSON object
};

// A reason to keep a read entry out of play ("names no skill of the tree"), or "" to take it.
template <typename T>
using RefuseEntry = std::function<std::string(const T&)>;

void WarnKeptEntry(std::string_view tag, size_t index, std::string_view list, std::string_view key, std::string_view why);

// `warn` off reads again what was warned about already (a second load of the same text).
template <typename T>
StoredList<T> ReadStoredList(std::string_view text, std::string_view list, std::string_view tag, std::string_view key,
                             const RefuseEntry<T>& refuse = {}, bool warn = true) {
    StoredList<T> out;
    out.root = engine::json::Json::parse(text, nullptr, false);
    if (out.root.is_discarded() || !out.root.is_object()) {
        out.root = nullptr;
        return out;
    }
    out.readable = true;
    const auto it = out.root.find(list);
    if (it == out.root.end() || !it->is_array()) return out;
    for (size_t i = 0; i < it->size(); ++i) {
        const engine::json::Json& stored = (*it)[i];
        auto read = engine::json::FromJson<T>(stored);
        std::string why = read ? (refuse ? refuse(*read.value) : std::string()) : "does not read (" + read.error + ")";
        if (why.empty()) {
            out.entries.push_back(std::move(*read.value));
            continue;
        }
        if (warn) WarnKeptEntry(tag, i, list, key, why);
        out.kept.push_back(stored);
    }
    return out;
}

// Adds the kept entries after the live ones of root[list] (made an array if missing).
void AppendKept(engine::json::Json& root, std::string_view list, const std::vector<engine::json::Json>& kept);

// A record's text, compact or indented; texts that are not UTF-8 are written replaced.
std::string RecordText(const engine::json::Json& root, bool indented = false);

// Stored entries at fixed places (list, slot) that did not rebuild. SlotWhole stands for a
// whole list (a loadout that did not read).
class KeptPlaces {
public:
    static constexpr size_t SlotWhole = static_cast<size_t>(-1);

    void Clear() { places_.clear(); }
    bool Empty() const { return places_.empty(); }
    void Keep(size_t list, size_t slot, engine::json::Json entry) { places_[{list, slot}] = std::move(entry); }
    // What to write at a place when saving: its stored entry while the game leaves it empty
    // (nullptr when there is none); a place the player filled drops its stored entry.
    const engine::json::Json* ForSave(size_t list, size_t slot, bool filled);

private:
    std::map<std::pair<size_t, size_t>, engine::json::Json> places_;
};

}  // namespace MyGame
