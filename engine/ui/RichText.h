#pragma once
// Rich-text markup of labels.
//
//   <color=#RRGGBB>, <color=#RRGGBBAA> or <color=white> (a few names) ... </color>
//   <align=left|center|right> ... </align>   a line starting inside is placed so
//   <b> ... </b>, <i> ... </i>, <s> ... </s> (struck through), <u> ... </u> (underlined)
//   <size=150%> (relative to the label) or <size=40> (absolute) ... </size>
//   <alpha=#AA> ... (until the next alpha tag or </alpha>)
//   <sprite name="coin"> or <sprite=3>   an inline sprite one em wide; also
//   <sprite name="coin"/> and <sprite="Atlas" name="coin"/> (the atlas is ignored)
//   &lt; &gt; &amp;                     the characters < > &
//
// Tags nest; anything that is not a well-formed tag is shown as written.
// Text from outside the game goes through Escape first, so its '<' can never
// open a tag.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct RichStyle {
    Color color = Color::White();  // white when no colour tag is open
    bool hasColor = false;
    float alpha = 1;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    float sizeScale = 1;     // relative size; ignored when absoluteSize > 0
    float absoluteSize = 0;
    // <align=left|center|right>: the line that starts in this span is placed so; -1: the label's.
    int8_t align = -1;
    bool operator==(const RichStyle&) const = default;

    float ResolveSize(float baseSize) const { return absoluteSize > 0 ? absoluteSize : baseSize * sizeScale; }
};

struct RichSpan {
    std::string text;          // UTF-8; empty for a sprite
    RichStyle style;
    bool isSprite = false;
    std::string spriteName;    // <sprite name="...">
    int spriteIndex = -1;      // <sprite=N>
};

class RichText {
public:
    // Text and sprite spans in order; neighbouring text of one style merges.
    static std::vector<RichSpan> Parse(std::string_view markup);
    // The text with no markup: tags removed, entities decoded, sprites dropped.
    static std::string StripTags(std::string_view markup);
    // Makes outside text show literally inside markup.
    static std::string Escape(std::string_view outside);
};

}  // namespace engine
