/*
 * Checks that SplitLines cuts a text at newlines, trims each line and leaves out the blank ones.
 */
#include "app/data/TextTrim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MyGame::text::SplitLines;

TEST(TextTrim, ListsSplitOnNewlinesAndDropBlankLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Tabs, \r and \v go from the ends of a line, but the space inside "b c" stays.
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

}  // namespace
