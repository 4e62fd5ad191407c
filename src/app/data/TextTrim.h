#pragma once
// Blank text, trimming and newline-separated lists, one rule for every reader:
// blank is what C's isspace calls space in the "C" locale (space, \t, \n, \v, \f, \r).
#include <string>
#include <string_view>
#include <vector>

namespace MyGame::text {

inline constexpr std::string_view kBlankChars = " \t\n\v\f\r";

inline bool IsBlankChar(char c) { return kBlankChars.find(c) != std::string_view::npos; }
// Empty or only blank characters.
inline bool IsBlank(std::string_view s) { return s.find_first_not_of(kBlankChars) == std::string_view::npos; }
// Without leading and trailing blanks (a view into s).
std::string_view Trim(std::string_view s);
// The trimmed lines of a "\n"-separated list, blank lines left out.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace MyGame::text
