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
    Label() = default;
    Label(const Label& other);

    // Layout reads them all (the label's preferred size): see LayoutInput.h.
    LayoutInput<float> fontSize{this, 36};
    LayoutInput<bool> autoSize{this, false};
    LayoutInput<float> fontSizeMin{this, 18};
    LayoutInput<float> fontSizeMax{this, 72};
    LayoutInput<bool> bold{this, false};
    LayoutInput<TextAnchor> alignment{this, TextAnchor::UpperLeft};
    LayoutInput<bool> wordWrap{this, true};
    LayoutInput<TextOverflow> overflow{this, TextOverflow::Overflow};
    LayoutInput<float> lineSpacing{this, 1};
    LayoutInput<bool> richText{this, true};

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // Outside text is shown as typed: the label turns plain and stays plain for as
    // long as it shows it, even if richText is switched back on.
    void SetOutsideText(const OutsideText& text);
    // Whether the text is read as markup now.
    bool readsMarkup() const { return richText && !outside_; }
    // What the player reads: markup removed, sprites dropped.
    std::string plainText() const;

    const TextLayout& layout() const;
    // The same in a box already known to be its own (a drawer's placed box): the box
    // from the widget walks up every parent's.
    const TextLayout& LayoutWithin(const Rect& box) const;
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
