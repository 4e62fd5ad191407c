#pragma once
// Tolerant readers for the eternal wave's saved records: a field that is missing or of
// another kind keeps the record's default, so an older or hand-edited text still loads.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace EternalJson {

inline void Read(const nlohmann::json& o, std::string_view key, int32_t& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return;
    const auto v = it->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
                                            : it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return;
    out = static_cast<int32_t>(v);
}

inline void Read(const nlohmann::json& o, std::string_view key, bool& out) {
    auto it = o.find(key);
    if (it != o.end() && it->is_boolean()) out = it->get<bool>();
}

template <class E>
    requires std::is_enum_v<E>
void Read(const nlohmann::json& o, std::string_view key, E& out) {
    int32_t v = static_cast<int32_t>(out);
    Read(o, key, v);
    out = static_cast<E>(v);
}

// The array's integer entries; entries of another kind are skipped.
inline bool ReadInts(const nlohmann::json& o, std::string_view key, std::vector<int32_t>& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return false;
    out.clear();
    for (const auto& e : *it) {
        if (!e.is_number_integer()) continue;
        nlohmann::json wrap = {{"v", e}};
        int32_t v = 0;
        Read(wrap, "v", v);
        out.push_back(v);
    }
    return true;
}

inline bool ReadBools(const nlohmann::json& o, std::string_view key, std::vector<bool>& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return false;
    out.clear();
    for (const auto& e : *it) out.push_back(e.is_boolean() && e.get<bool>());
    return true;
}

}  // namespace EternalJson
