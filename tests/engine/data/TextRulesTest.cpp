#include "engine/data/TextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::text::IsBlank;
using engine::text::Trim;

// Blank is C's isspace in the "C" locale: \v and \f count, other control characters do not.
TEST(TextRules, BlankAndTrimFollowOneSetOfSpaceCharacters) {
    struct Case {
        std::string text;
        bool blank;
        std::string trimmed;
    };
    const Case cases[] = {
        {"", true, ""},
        {" \t\n\v\f\r", true, ""},
        {"\v", true, ""},
        {"\f x \f", false, "x"},
        {"  a b  ", false, "a b"},
        {"\r\nkey\r\n", false, "key"},
        {std::string("\0", 1), false, std::string("\0", 1)},
        {"\x1f", false, "\x1f"},
        {"\xc2\xa0", false, "\xc2\xa0"},  // a UTF-8 no-break space is text, not blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(IsBlank(c.text), c.blank);
        EXPECT_EQ(std::string(Trim(c.text)), c.trimmed);
    }
}

TEST(TextRules, CaseBlindComparisonsFoldOnlyAsciiLetters) {
    using engine::text::ContainsIgnoringCase;
    using engine::text::EndsWithIgnoringCase;
    using engine::text::EqualsIgnoreCase;
    using engine::text::StartsWithIgnoringCase;
    struct Case {
        std::string_view a, b;
        bool equal, contains, starts, ends;
    } cases[] = {
        {"AutoCastToggle", "autocasttoggle", true, true, true, true},
        {"Chain Lightning", "LIGHTNING", false, true, false, true},
        {"HTTPS://x", "https://", false, true, true, false},
        {"lightnin", "lightning", false, false, false, false},  // a part longer than the text
        {"abc", "", false, true, true, true},                   // the empty part is everywhere
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, false, false, false},  // bytes past ASCII stay as they are
        {"[Boss]", "[boss]", true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ContainsIgnoringCase(c.a, c.b), c.contains) << c.a << " / " << c.b;
        EXPECT_EQ(StartsWithIgnoringCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
        EXPECT_EQ(EndsWithIgnoringCase(c.a, c.b), c.ends) << c.a << " / " << c.b;
        // A lowered key matches exactly where the comparison does.
        EXPECT_EQ(engine::text::Lowered(c.a) == engine::text::Lowered(c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(engine::text::Trimmed("\t keep \v"), "keep");
    EXPECT_EQ(engine::text::Lowered("HTTPS://Api.Example\xC3\x89"), "https://api.example\xC3\x89");
}

}  // namespace
