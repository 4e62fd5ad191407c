#pragma once
// A UTC instant as the reward buttons and the update banner store it: the decimal text
// of a 64-bit date-time value, 100 ns ticks since 0001-01-01 00:00 UTC with bit 62 set
// to mark UTC. 2024-03-05T10:00:00Z reads "5250138314427387904".
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/DateTime.h"

namespace StoredUtc {

std::string ToText(engine::DateTime utc);
// nullopt for a text that is not a whole 64-bit number or whose ticks are out of range.
// A value without the UTC mark is read as UTC all the same.
std::optional<engine::DateTime> Parse(std::string_view text);

}  // namespace StoredUtc
