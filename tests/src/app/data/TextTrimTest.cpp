#include "app/data/TextTrim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MyGame::text::IsBlank;
using MyGame::text::SplitLines;
using MyGame::text::Trim;

// Blank is C's isspace in the "C" locale: \v and \f count, other control characters do not.
TEST(TextTrim, BlankAndTrimFollowOneSetOfSpaceCharacters) {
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

TEST(TextTrim, ListsSplitOnNewlinesAndDropBlankLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n\n \v\n", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"\n a \r\n\tb c\v\n", {"a", "b c"}},
        {"save_Gold\r\nsave_World", {"save_Gold", "save_World"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST(TextTrim, CaseBlindComparisonsFoldOnlyAsciiLetters) {
    using MyGame::text::ContainsIgnoringCase;
    using MyGame::text::EndsWithIgnoringCase;
    using MyGame::text::EqualsIgnoreCase;
    using MyGame::text::StartsWithIgnoringCase;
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
        EXPECT_EQ(MyGame::text::Lowered(c.a) == MyGame::text::Lowered(c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(MyGame::text::Trimmed("\t keep \v"), "keep");
}

}  // namespace
