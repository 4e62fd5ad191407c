#pragma once
// Blank text, trimming and case-blind comparison, one rule for every reader in the
// engine and the game. Blank is what C's isspace calls space in the "C" locale
// (space, \t, \n, \v, \f, \r); case folds only ASCII letters. Neither consults the
// process locale, so a player's locale never changes how a tag, a header or a saved
// text reads.
#include <string>
#include <string_view>

namespace engine::text {

inline constexpr std::string_view kBlankChars = " \t\n\v\f\r";

constexpr bool IsBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Empty or only blank characters.
constexpr bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!IsBlankChar(c)) return false;
    return true;
}
// Without leading and trailing blanks (a view into s).
constexpr std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
    return s;
}
// The same, as a text of its own.
inline std::string Trimmed(std::string_view s) { return std::string(Trim(s)); }

constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The text with its ASCII letters folded: a key that compares case-blind.
inline std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldCase(c);
    return out;
}
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}
constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}
// `part` appears in `text`, case aside; an empty part is always there.
constexpr bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (EqualsIgnoreCase(text.substr(at, part.size()), part)) return true;
    return false;
}

}  // namespace engine::text
