#pragma once
// Lines and runs of a label laid out in its box, for drawing and measuring.
//
// Words break at spaces and at explicit newlines; a word wider than the box
// breaks between characters. An inline sprite is part of the word it touches,
// so "100<sprite name=coin>" never splits. Positions are in the label's local
// box (the RectTransform's rect: y up); a run's box bottom sits on its line's
// bottom.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

enum class TextOverflow { Overflow, Ellipsis, Truncate };

struct TextSettings {
    float fontSize = 36;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1;  // multiplies the line height
    bool richText = true;
    bool operator==(const TextSettings&) const = default;
};

struct TextRun {
    std::string text;         // UTF-8, empty for a sprite
    bool isSprite = false;
    std::string spriteName;
    int spriteIndex = -1;
    Rect box;                 // label-local
    float fontSize = 0;       // canvas units
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    Color color = Color::White();  // markup colour and alpha; multiply by the label's colour
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;   // without trailing spaces
    float height = 0;
    float bottom = 0;  // label-local y
};

struct TextLayout {
    std::vector<TextLine> lines;
    float fontSize = 0;       // base size used (after auto-size)
    float width = 0;          // widest line
    float height = 0;         // all lines
    bool overflowing = false; // the text needed more room than the box
    bool truncated = false;   // lines or characters were cut (ellipsis or truncate)

    static constexpr float kUnbounded = std::numeric_limits<float>::infinity();

    // Lays out parsed spans at a base size in a box (use kUnbounded width to measure one line).
    static TextLayout Build(const std::vector<RichSpan>& spans, const TextSettings& settings, Rect box);
    // The largest whole size in [minSize, maxSize] at which the text fits the
    // box without breaking a word; minSize when none does.
    static float FitSize(const std::vector<RichSpan>& spans, const TextSettings& settings, Rect box, float minSize,
                         float maxSize);
    // Spans of a label's text: parsed markup, or one plain span.
    static std::vector<RichSpan> Spans(std::string_view text, bool richText);
};

}  // namespace engine
