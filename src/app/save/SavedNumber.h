#pragma once
// A saved number that does not read back ("abc", "NaN", "inf", a float where an int was kept):
// the reader takes its default and says so, once per key and text, so a damaged or edited save
// never changes a value silently.
//   "[save] <key>: saved value "<text>" is not a readable number; loaded as <default>"
#include <optional>
#include <string_view>

namespace MyGame::SavedNumber {

// A saved float: NaN and the infinities do not count as readable.
std::optional<float> ParseFiniteFloat(std::string_view text);

void WarnUnreadable(std::string_view key, std::string_view text, std::string_view loadedAs);

}  // namespace MyGame::SavedNumber
