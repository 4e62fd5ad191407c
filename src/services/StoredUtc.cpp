/*
 * Turns a UTC instant into its stored decimal text and back by setting bit 62 on the tick count
 * and masking it off again.
 */
#include "services/StoredUtc.h"

#include <charconv>
#include <cstdint>

namespace StoredUtc {

namespace {
constexpr uint64_t kUtcMark = uint64_t{1} << 62;
constexpr uint64_t kTicksMask = kUtcMark - 1;
}  // namespace

std::string ToText(engine::DateTime utc) {
    const uint64_t value = static_cast<uint64_t>(utc.Ticks()) | kUtcMark;
    return std::to_string(static_cast<int64_t>(value));
}

std::optional<engine::DateTime> Parse(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    // Bits 62 and 63 are both dropped: 5250138314427387904 leaves 638452296000000000 ticks.
    const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(value) & kTicksMask);
    return engine::DateTime::FromTicks(ticks, engine::DateTimeKind::Utc);
}

}  // namespace StoredUtc
