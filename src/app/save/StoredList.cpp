/*
 * Looks after stored entries that did not go into play: names them in the log, puts them back into
 * the record and decides what a fixed place writes on saving.
 */
#include "app/save/StoredList.h"

#include <fmt/format.h>

namespace MyGame {

void WarnKeptEntry(std::string_view tag, size_t index, std::string_view list, std::string_view key, std::string_view why) {
    engine::Log::Warning(fmt::format("{} saved entry {} of \"{}\" in \"{}\" {}; kept unchanged", tag, index + 1, list, key, why));
}

void AppendKept(engine::json::Json& root, std::string_view list, const std::vector<engine::json::Json>& kept) {
    if (kept.empty()) return;
    engine::json::Json& entries = root[std::string(list)];
    // A missing list comes out of operator[] as null and becomes an array here, since push_back
    // needs one.
    if (!entries.is_array()) entries = engine::json::Json::array();
    for (const engine::json::Json& entry : kept) entries.push_back(entry);
}

std::string RecordText(const engine::json::Json& root, bool indented) {
    // Without the replace handler, dump throws on a string that is not valid UTF-8.
    return root.dump(indented ? 4 : -1, ' ', false, engine::json::Json::error_handler_t::replace);
}

const engine::json::Json* KeptPlaces::ForSave(size_t list, size_t slot, bool filled) {
    auto it = places_.find({list, slot});
    if (it == places_.end()) return nullptr;
    if (filled) {
        places_.erase(it);
        return nullptr;
    }
    // Points into the map, so it must be used before Clear or a filled save of this place removes
    // the entry.
    return &it->second;
}

}  // namespace MyGame
