#pragma once
// What the board routes share: the checks of a board id and of a count in the query.
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "server/Router.h"
#include "server/ServiceError.h"

namespace services {

inline constexpr size_t kMaxBoardIdChars = 64;
inline constexpr int64_t kMaxPageLimit = 100;
inline constexpr int64_t kMaxPageOffset = 2147483647;

inline bool BoardIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// 1-max letters, digits, "-" and "_", else the 400 naming the field.
inline std::optional<Response> CheckIdField(std::string_view field, std::string_view id, size_t max) {
    if (id.empty() || id.size() > max)
        return BadField(field, fmt::format("{} must be 1 to {} characters", field, max));
    for (char c : id)
        if (!BoardIdCharacter(c)) return BadField(field, fmt::format("{} may hold only letters, digits, \"-\" and \"_\"", field));
    return std::nullopt;
}

inline std::optional<Response> CheckBoardId(std::string_view id) { return CheckIdField("boardId", id, kMaxBoardIdChars); }

// A whole number in [min, max] from the query, or the fallback when absent.
inline std::optional<Response> ReadCount(const Request& request, const char* field, int64_t min, int64_t max,
                                         int64_t fallback, int64_t& out) {
    const std::string* text = request.Query(field);
    if (!text) {
        out = fallback;
        return std::nullopt;
    }
    const auto refuse = [&] {
        return BadField(field, fmt::format("{} must be a whole number from {} to {}", field, min, max));
    };
    if (text->empty() || text->size() > 10) return refuse();
    int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return refuse();
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return refuse();
    out = value;
    return std::nullopt;
}

}  // namespace services
