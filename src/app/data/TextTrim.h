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
// The same, as a text of its own.
inline std::string Trimmed(std::string_view s) { return std::string(Trim(s)); }
// The trimmed lines of a "\n"-separated list, blank lines left out.
std::vector<std::string> SplitLines(std::string_view text);

// ASCII letters compared without case (the "C" locale's tolower); other bytes as they are.
inline char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The text with its ASCII letters folded: a key that compares case-blind.
inline std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldCase(c);
    return out;
}
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}
inline bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}
inline bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}
// `part` appears in `text`, case aside; an empty part is always there.
inline bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (EqualsIgnoreCase(text.substr(at, part.size()), part)) return true;
    return false;
}

}  // namespace MyGame::text
