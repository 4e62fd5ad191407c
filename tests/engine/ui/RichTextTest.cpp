/*
 * Checks how markup becomes spans of text or sprites with a style each, and how it reads with its
 * tags removed. Parse feeds most tests; StripTags shows which tags were understood, since those
 * vanish and the rest stay as written. Escape is checked together with both, as escaped text must
 * come back unchanged. One test carries spans on into TextLayout, to see alignment act on whole
 * lines.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include "engine/ui/TextLayout.h"

using namespace engine;

namespace {

TEST(RichText, ParsesNestedStylesIntoSpans) {
    auto spans = RichText::Parse("Hi <b>bold <color=#FF000080>red <i>it</i></color></b><size=150%>big</size><size=20>px</size>");
    // Adjacent tags such as the three closing ones leave no empty spans between them.
    ASSERT_EQ(spans.size(), 6u);
    EXPECT_EQ(spans[0].text, "Hi ");
    EXPECT_FALSE(spans[0].style.bold);
    EXPECT_EQ(spans[1].text, "bold ");
    EXPECT_TRUE(spans[1].style.bold);
    EXPECT_EQ(spans[2].text, "red ");
    EXPECT_TRUE(spans[2].style.hasColor);
    // The last two hex digits are the alpha: 0x80 is 128.
    EXPECT_EQ(spans[2].style.color, Color::FromBytes(255, 0, 0, 128));
    EXPECT_TRUE(spans[3].style.italic && spans[3].style.bold && spans[3].style.hasColor);
    EXPECT_FALSE(spans[4].style.bold) << "closed";
    // A percentage scales the size passed in, 1.5 x 40 = 60, while a plain number replaces it.
    EXPECT_FLOAT_EQ(spans[4].style.ResolveSize(40), 60);
    EXPECT_FLOAT_EQ(spans[5].style.ResolveSize(40), 20);
}

TEST(RichText, InlineSpritesByNameOrIndexSitBetweenText) {
    auto spans = RichText::Parse("Cost 100<sprite name=\"coin\"> or <sprite=3><alpha=#40>!");
    // Sprites take a span of their own, so text and sprites alternate by position.
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "Cost 100");
    EXPECT_TRUE(spans[1].isSprite);
    EXPECT_EQ(spans[1].spriteName, "coin");
    EXPECT_EQ(spans[2].text, " or ");
    EXPECT_TRUE(spans[3].isSprite);
    EXPECT_EQ(spans[3].spriteIndex, 3);
    // The alpha tag takes effect from its place on and makes no span itself; 0x40 is 64, about
    // 0.25.
    EXPECT_NEAR(spans[4].style.alpha, 0x40 / 255.0f, 1e-6);
    // Sprites leave nothing behind, so both spaces around "or" remain.
    EXPECT_EQ(RichText::StripTags("Cost 100<sprite name=\"coin\"> or <sprite=3>!"), "Cost 100 or !");
}

TEST(RichText, SelfClosingAndAtlasSpriteTagsNameTheSprite) {
    struct Case {
        const char* markup;
        const char* name;
        int index;
    } cases[] = {
        {"<sprite name=\"x\"/>", "x", -1},
        {"<sprite name=\"x\" />", "x", -1},
        {"<sprite name=x/>", "x", -1},
        {"<sprite=\"Atlas\" name=\"x\"/>", "x", -1},
        {"<sprite=\"Atlas\" name=\"x\">", "x", -1},
        {"<sprite=2/>", "", 2},
    };
    for (const auto& c : cases) {
        // The text in front makes the sprite span 1 in each case; a tag that failed to parse would
        // join the text and leave one span.
        auto spans = RichText::Parse(std::string("+5 ") + c.markup);
        ASSERT_EQ(spans.size(), 2u) << c.markup;
        EXPECT_TRUE(spans[1].isSprite) << c.markup;
        EXPECT_EQ(spans[1].spriteName, c.name) << c.markup;
        // A sprite is named or numbered, not both: a name leaves the index at -1, an index leaves
        // the name empty.
        EXPECT_EQ(spans[1].spriteIndex, c.index) << c.markup;
    }
    // An atlas without a sprite name, an empty name or another word are no sprite tags.
    for (const char* shown : {"<sprite=\"Atlas\"/>", "<sprite name=\"\"/>", "<spritely>"})
        EXPECT_EQ(RichText::StripTags(shown), shown);
}

TEST(RichText, StruckThroughTextNestsLikeTheOtherStyles) {
    auto spans = RichText::Parse("<i>a <s>b</s></i> c");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_TRUE(spans[0].style.italic);
    EXPECT_FALSE(spans[0].style.strikethrough);
    EXPECT_TRUE(spans[1].style.strikethrough);
    // The inner style adds to the italic around it rather than replacing it.
    EXPECT_TRUE(spans[1].style.italic);
    EXPECT_FALSE(spans[2].style.strikethrough);
    EXPECT_EQ(RichText::StripTags("<s>Spawn Spells (Claimed)</s>"), "Spawn Spells (Claimed)");
}

TEST(RichText, UnderlinedTextNestsAndItsEscapedTagShowsAsWritten) {
    auto spans = RichText::Parse("  4.  <u><b>Ann</b>a</u> x");
    // The spans are "  4.  ", "Ann", "a" and " x"; closing the bold splits the underlined text in
    // two.
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_FALSE(spans[0].style.underline);
    EXPECT_TRUE(spans[1].style.underline);
    EXPECT_TRUE(spans[1].style.bold);
    EXPECT_TRUE(spans[2].style.underline);
    EXPECT_FALSE(spans[2].style.bold);
    EXPECT_FALSE(spans[3].style.underline);
    // Escape followed by StripTags must give back the input, tags included.
    EXPECT_EQ(RichText::StripTags(RichText::Escape("<u>X</u>")), "<u>X</u>");
}

// A chance panel's header closes its tags out of order; a line starting inside <align> is
// placed by it, the rest by the label.
TEST(RichText, AlignAndNamedColoursPlaceAndColourTheirLines) {
    auto spans = RichText::Parse(
        "<align=center><b><color=white><size=110%>Level 5</size></b></align></color>\n"
        "<color=#CCCCCC>Common</color> 40%\n<align=right>end</align>");
    // The align tag closes while the colour opened after it is still open. Each close finds its
    // own tag, so nothing shows as text, and the line break outside survives.
    EXPECT_EQ(RichText::StripTags(
                  "<align=center><b><color=white><size=110%>Level 5</size></b></align></color>\n"),
              "Level 5\n");
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans[0].text, "Level 5");
    // 1 stands for centre.
    EXPECT_EQ(spans[0].style.align, 1);
    EXPECT_TRUE(spans[0].style.bold && spans[0].style.hasColor);
    EXPECT_EQ(spans[0].style.color, Color::White());
    EXPECT_FLOAT_EQ(spans[0].style.ResolveSize(40), 44);

    TextSettings settings;
    settings.fontSize = 20;
    const Rect box{0, 0, 400, 200};
    TextLayout layout = TextLayout::Build(spans, settings, box);
    ASSERT_EQ(layout.lines.size(), 3u);
    // Reads the first run of a line, so it needs lines that have at least one.
    const auto left = [](const TextLine& l) { return l.runs.front().box.x; };
    // The align tag closes before the line break, yet the whole line is centred, because its start
    // lay inside.
    EXPECT_NEAR(left(layout.lines[0]), (400 - layout.lines[0].width) / 2, 0.01f) << "centred";
    EXPECT_NEAR(left(layout.lines[1]), 0, 0.01f) << "the label's own alignment";
    EXPECT_NEAR(left(layout.lines[2]), 400 - layout.lines[2].width, 0.01f) << "right";
}

TEST(RichText, MalformedOrUnknownTagsShowAsWritten) {
    // Pairs of markup and expected plain text. A rejected opening tag stays visible, while its
    // closing tag is still swallowed. 3e9 is above the largest 32-bit int, 2147483647, and 1e39 is
    // beyond even a float's range. "reddish" must not pass for the "red" it starts with.
    const std::pair<const char*, const char*> cases[] = {
        {"a < b", "a < b"},
        {"<color=reddish>x</color>", "<color=reddish>x"},  // an unknown name; the close still parses
        {"<align=middle>x</align>", "<align=middle>x"},
        {"<color=nosuch>x</color>", "<color=nosuch>x"},  // an unknown name is no colour; the close still parses
        {"<color=#12>x", "<color=#12>x"},
        {"<size=-4>x", "<size=-4>x"},
        {"<sprite=1.5>", "<sprite=1.5>"},
        // Past an int: once an undefined float-to-int conversion.
        {"<sprite=3e9>", "<sprite=3e9>"},
        {"<sprite=1e39>", "<sprite=1e39>"},
        {"<blink>x", "<blink>x"},
        {"5 &lt; 6 &amp;&amp; R&D", "5 < 6 && R&D"},
        {"<b>unclosed", "unclosed"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RichText::StripTags(in), out) << in;
}

TEST(RichText, ColourNamesReadAsTheirColours) {
    auto spans = RichText::Parse("a <color=green>b</color> <color=\"Red\">c</color>");
    // The space between the two coloured words is a span of its own, so "c" is span 3.
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_FALSE(spans[0].style.hasColor);
    ASSERT_TRUE(spans[1].style.hasColor);
    // Green here is the full 00FF00, not the darker green CSS gives that name. Quotes and capitals
    // in "Red" make no difference.
    EXPECT_EQ(spans[1].style.color, *Color::FromHex("#00FF00"));
    ASSERT_TRUE(spans[3].style.hasColor);
    EXPECT_EQ(spans[3].style.color, *Color::FromHex("#FF0000"));
}

TEST(RichText, EscapedOutsideTextCannotOpenTags) {
    // The entity sample needs the ampersand escaped too, or "&lt;b&gt;" would come back as "<b>".
    const char* names[] = {"<color=#FF0000>Admin</color>", "<sprite=0>", "Tom & Jerry", "&lt;b&gt;", "</b></i>"};
    for (const char* name : names) {
        std::string markup = "<b>" + RichText::Escape(name) + "</b>";
        auto spans = RichText::Parse(markup);
        // One span means the name neither opened nor closed a style nor became a sprite.
        ASSERT_EQ(spans.size(), 1u) << name;
        EXPECT_EQ(spans[0].text, name);
        EXPECT_TRUE(spans[0].style.bold) << "the escaped text cannot close our tags: " << name;
        EXPECT_FALSE(spans[0].style.hasColor);
    }
}

}  // namespace
