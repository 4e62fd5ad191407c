/*
 * Lays out labels with known glyph sizes and checks wrapping, alignment, automatic sizing,
 * cutting, preferred sizes and markup by exact numbers. Tests change a label's properties and read
 * layout() again, so they also check that a cached layout follows each change. Most results are
 * compared as the text of each line, with sprites written in brackets. Positions are measured from
 * the centre of the label's box. The last tests cover spaces beside tags and text from outside
 * that must never be read as markup.
 */
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/FontMetrics.h"

using namespace engine;

namespace {

class LabelTest : public vtest::UiTest {
protected:
    // The canvas is made on the first call and shared by all later labels of the same test.
    Label* Make(const std::string& text, Vector2 size, float fontSize = 20) {
        if (!canvas) canvas = PixelCanvas();
        auto* l = UiFactory::CreateLabel("L", &canvas->transform(), text, fontSize);
        l->rectTransform()->sizeDelta = size;
        return l;
    }
    static std::vector<std::string> LineTexts(const TextLayout& t) {
        std::vector<std::string> out;
        for (auto& line : t.lines) {
            std::string s;
            for (auto& r : line.runs) s += r.isSprite ? "[" + r.spriteName + "]" : r.text;
            out.push_back(s);
        }
        return out;
    }
    Canvas* canvas = nullptr;
};

// Default metrics: each glyph 0.5 em, so at size 20 a glyph is 10 wide and a line 24 tall.
TEST_F(LabelTest, WrapsAtSpacesAndBreaksOverlongWords) {
    // The box holds 10 glyphs a line. "one two" takes 7, and "three" would make it 13. The last
    // word has 15 glyphs, too long for any line, so it alone is split, after the tenth.
    auto* l = Make("one two three fourteenletters", {100, 200});
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"one two", "three", "fourteenle", "tters"}))
        << "the space at a wrap goes";
    EXPECT_FLOAT_EQ(l->layout().lines[0].width, 70);
    EXPECT_FLOAT_EQ(l->layout().height, 4 * 24);

    l->wordWrap = false;
    EXPECT_EQ(l->layout().lines.size(), 1u);
    // On one line the 29 glyphs need 290 in a box of 100.
    EXPECT_TRUE(l->isOverflowing());
}

TEST_F(LabelTest, InlineSpriteStaysGluedToItsWord) {
    // "Cost " is 50 wide; "100" + a one-em sprite is 50 more: exactly full.
    auto* l = Make("Cost 100<sprite name=\"coin\"> x", {100, 200});
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"Cost 100[coin]", "x"}));
    // The first line would still need 100, so the break goes before "100". The second line is then
    // 30 + 20 + 10 + 10 = 70 wide and fits.
    l->rectTransform()->sizeDelta = {90, 200};
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"Cost", "100[coin] x"}))
        << "the sprite moves with 100, not alone";
    const TextRun& sprite = l->layout().lines[1].runs[1];
    EXPECT_TRUE(sprite.isSprite);
    EXPECT_FLOAT_EQ(sprite.box.width, 20) << "one em";
    EXPECT_FLOAT_EQ(sprite.box.x, -45 + 30) << "after the 30-wide \"100\" from the left edge";
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    auto* l = Make("ab", {100, 100});
    l->alignment = TextAnchor::LowerRight;
    const TextLine& line = l->layout().lines[0];
    // The box runs from -50 to 50 both ways and "ab" is 20 wide, so a right-aligned line starts at
    // 30.
    EXPECT_FLOAT_EQ(line.runs[0].box.x, 50 - 20);
    EXPECT_FLOAT_EQ(line.bottom, -50);
    l->alignment = TextAnchor::MiddleCenter;
    EXPECT_FLOAT_EQ(l->layout().lines[0].runs[0].box.x, -10);
    EXPECT_FLOAT_EQ(l->layout().lines[0].bottom, -12);
    l->lineSpacing = 2;
    EXPECT_FLOAT_EQ(l->layout().lines[0].height, 48);
}

TEST_F(LabelTest, AutoSizePicksTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        Vector2 box;
        float expected;
    };
    const Case cases[] = {
        {"abcd", {100, 100}, 50},          // 4 glyphs x 25 = 100 wide at size 50
        {"abcd", {100, 20}, 16},           // height limits: 16 * 1.2 = 19.2
        {"ab cd", {50, 100}, 41},          // two lines: "ab" 41 wide, 2 * 41 * 1.2 = 98.4 tall
        {"abcdefghijklmnopqrstuvwxyz", {10, 10}, 8},  // nothing fits: the minimum
        {"", {100, 100}, 72},
    };
    for (const auto& c : cases) {
        auto* l = Make(c.text, c.box);
        l->autoSize = true;
        l->fontSizeMin = 8;
        l->fontSizeMax = 72;
        // For this case the cap and the width limit meet: at size 50 the four glyphs fill the 100
        // exactly. In the two-line case 42 would need 2 * 42 * 1.2 = 100.8 of height, so 41 is the
        // largest whole size. Empty text is limited by nothing and takes the maximum.
        if (std::string(c.text) == "abcd" && c.box.y == 100) l->fontSizeMax = 50;
        EXPECT_FLOAT_EQ(l->resolvedFontSize(), c.expected) << c.text << " in " << c.box.x << "x" << c.box.y;
        // Works as a test because 8 is expected only where even the minimum size does not fit.
        EXPECT_EQ(l->isOverflowing(), c.expected == 8) << c.text;
    }
}

TEST_F(LabelTest, AutoSizeNeverBreaksAWordToFit) {
    auto* l = Make("Legendary", {90, 100});  // 9 glyphs: 90 wide at size 20
    l->autoSize = true;
    l->fontSizeMin = 10;
    l->fontSizeMax = 60;
    // At size 21 the word would be 94.5 wide. Breaking it would allow a larger size, but the
    // search must stop where the word is still whole.
    EXPECT_FLOAT_EQ(l->resolvedFontSize(), 20);
    EXPECT_EQ(l->layout().lines.size(), 1u);
}

TEST_F(LabelTest, EllipsisAndTruncateCutWhatDoesNotFit) {
    // Room for six glyphs on one line: "alpha" and the ellipsis fill the 60 exactly, and a second
    // line would need a height of 48.
    auto* l = Make("alpha beta gamma", {60, 24});
    l->overflow = TextOverflow::Ellipsis;
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"alpha\xE2\x80\xA6"}));
    EXPECT_TRUE(l->layout().truncated);

    l->overflow = TextOverflow::Truncate;
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"alpha"}));

    // The same cut for another reason: without wrapping it is the width that runs out, not the
    // height.
    l->wordWrap = false;
    l->overflow = TextOverflow::Ellipsis;
    EXPECT_EQ(LineTexts(l->layout()), (std::vector<std::string>{"alpha\xE2\x80\xA6"}));
    l->rectTransform()->sizeDelta = {500, 24};
    EXPECT_FALSE(l->layout().truncated) << "room again: the cut goes";
}

TEST_F(LabelTest, PreferredSizesMeasureBoldWideAndRichText) {
    auto* l = Make("<size=200%>ab</size>cd", {10, 10});
    // The first two glyphs are at size 40 and so 20 wide each; the other two are 10 wide.
    EXPECT_FLOAT_EQ(l->preferredWidth(), 2 * 20 + 2 * 10);
    l->SetText("ab\nabcd");
    EXPECT_FLOAT_EQ(l->preferredWidth(), 40) << "explicit newline: the widest line";
    l->bold = true;
    // Bold widens the line by 5 percent, from 40 to 42.
    EXPECT_FLOAT_EQ(l->preferredWidth(), 42);
    l->bold = false;
    l->SetText("\xE6\x97\xA5\xE6\x9C\xAC");  // two wide glyphs
    // A wide glyph takes a full em, 20 at this size, twice the usual width.
    EXPECT_FLOAT_EQ(l->preferredWidth(), 40);
    l->SetText("ab cd ef");
    l->rectTransform()->sizeDelta = {50, 10};
    // "ab cd" fills the 50 exactly and "ef" goes to a second line. The box height of 10 does not
    // limit the preferred height.
    EXPECT_FLOAT_EQ(l->preferredHeight(), 2 * 24);
    EXPECT_EQ(l->plainText(), "ab cd ef");
}

// Real font metrics replace the model through one interface.
class DoubleWidth final : public FontMetrics {
public:
    // A full em for every character, whatever the character or weight, so "abc" at size 20
    // measures 60 instead of 30.
    float Advance(char32_t, float size, bool) const override { return size; }
    float LineHeight(float size) const override { return size; }
};

TEST_F(LabelTest, InstalledMetricsAreUsedAndCachedLayoutsNotice) {
    auto* l = Make("abc", {200, 100});
    EXPECT_FLOAT_EQ(l->layout().width, 30);
    // Nothing on the label itself changes here, so the new width shows that a change of metrics
    // alone makes a cached layout out of date.
    FontMetrics::SetCurrent(std::make_shared<DoubleWidth>());
    EXPECT_FLOAT_EQ(l->layout().width, 60);
    // Null brings back the default metrics. Without this the installed ones would stay current
    // after the check.
    FontMetrics::SetCurrent(nullptr);
    EXPECT_FLOAT_EQ(l->layout().width, 30);
}

}  // namespace

// Spaces beside colour and style tags belong to the text: each run keeps its own
// and the runs sit edge to edge, so nothing is lost or doubled when drawn.
TEST_F(LabelTest, SpacesBesideTagsAreKeptAndPlaced) {
    struct Case {
        const char* markup;
        const char* shown;
    } cases[] = {
        {"deal <color=#00FF00>5%</color><color=#999999> (+5%)</color> more damage", "deal 5% (+5%) more damage"},
        {"a <color=#FF0000>b</color> c", "a b c"},
        {"a<color=#FF0000> b </color>c", "a b c"},
        {"<color=#FF0000>a </color> <b>b</b>", "a  b"},
        {"x <b> y</b> <i>z </i>w", "x  y z w"},
        {"<size=150%>big</size> small", "big small"},
        {"<color=#FF0000> </color>", " "},
    };
    for (const auto& c : cases) {
        // Wide enough that no case wraps, so all the runs stay on one line and can be walked from
        // left to right.
        auto* l = Make(c.markup, {2000, 200});
        const TextLayout& t = l->layout();
        ASSERT_EQ(t.lines.size(), 1u) << c.markup;
        EXPECT_EQ(LineTexts(t)[0], c.shown) << c.markup;
        // The edge where the next run must begin: it starts at the first run's left side and moves
        // to each run's right side. A dropped space would leave a gap and a doubled one an
        // overlap.
        float x = t.lines[0].runs.front().box.xMin();
        for (const auto& r : t.lines[0].runs) {
            EXPECT_FLOAT_EQ(r.box.xMin(), x) << c.markup << " run '" << r.text << "'";
            x = r.box.xMax();
        }
    }
}

namespace {

// A player name full of markup, shown on a label and inside the game's own markup.
TEST_F(LabelTest, OutsideTextIsDrawnAsTyped) {
    const OutsideText name("<color=red>x</color><size=400>");
    const std::string typed = "<color=red>x</color><size=400>";
    auto* l = Make("", {2000, 100});
    l->SetOutsideText(name);
    auto runsOf = [](const TextLayout& t) {
        std::vector<TextRun> runs;
        for (auto& line : t.lines) runs.insert(runs.end(), line.runs.begin(), line.runs.end());
        return runs;
    };
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "rich text switched back on" : "as set");
        // The second pass turns rich text on for a label holding outside text, which must still
        // not be read as markup.
        l->richText = flipped;
        auto runs = runsOf(l->layout());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text, typed);
        EXPECT_EQ(runs[0].color, Color::White()) << "no colour tag opened";
        EXPECT_FLOAT_EQ(runs[0].fontSize, 20) << "no size tag opened";
        EXPECT_EQ(l->plainText(), typed);
        // The text is plain ASCII, so bytes and glyphs are equal in number: 30 of them, 300 wide.
        EXPECT_FLOAT_EQ(l->preferredWidth(), typed.size() * 10.0f);
    }

    // Inside our markup it is escaped: our bold holds, its tags stay text.
    l->SetText("<b>" + name.Markup() + "</b>");
    EXPECT_TRUE(l->readsMarkup()) << "a label given the game's own text reads markup again";
    auto runs = runsOf(l->layout());
    // One run shows that none of the name's tags split the text; an opened colour or size would
    // have started a new run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, typed);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].color, Color::White());
    EXPECT_FLOAT_EQ(runs[0].fontSize, 20);
}

}  // namespace
