#pragma once
// Text in a box: a size (or auto-size between limits), bold, alignment, word
// wrap, ellipsis and rich-text markup (see RichText.h).
//
// layout() lays the text out in the current box with the current font
// metrics and keeps the result until any input changes; renderers draw its
// runs. preferredWidth is the width of the text on one unbounded line;
// preferredHeight its height when wrapped at the current width.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/OutsideText.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Label final : public Cloneable<Label, Graphic> {
public:
    float fontSize = 36;
    bool autoSize = false;
    float fontSizeMin = 18;
    float fontSizeMax = 72;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1;
    bool richText = true;

    const std::string& text() const { return text_; }
    void SetText(std::string text) {
        text_ = std::move(text);
        outside_ = false;
    }
    // Outside text is shown as typed: the label turns plain and stays plain for as
    // long as it shows it, even if richText is switched back on.
    void SetOutsideText(const OutsideText& text) {
        text_ = text.Raw();
        richText = false;
        outside_ = true;
    }
    // Whether the text is read as markup now.
    bool readsMarkup() const { return richText && !outside_; }
    // What the player reads: markup removed, sprites dropped.
    std::string plainText() const;

    const TextLayout& layout() const;
    // The base size layout uses: fontSize, or the auto-size result.
    float resolvedFontSize() const { return layout().fontSize; }
    bool isOverflowing() const { return layout().overflowing; }
    float preferredWidth() const;
    float preferredHeight() const;

private:
    TextSettings Settings(float size) const;
    std::string text_;
    bool outside_ = false;
    struct Cache {
        bool valid = false;
        std::string text;
        TextSettings settings;
        bool autoSize = false;
        float minSize = 0, maxSize = 0;
        Rect box;
        uint64_t metrics = 0;
        TextLayout layout;
    };
    mutable Cache cache_;
    struct Measure {
        bool valid = false;
        std::string text;
        TextSettings settings;
        float width = 0;  // the box width (heights only)
        uint64_t metrics = 0;
        float value = 0;
    };
    mutable Measure preferredWidth_, preferredHeight_;
};

}  // namespace engine
