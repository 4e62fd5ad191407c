/*
 * Lays out a label's text and measures its preferred size, with a separate cache for each result.
 * Setting different text marks the object's layout as changed but clears no cache. Instead, each
 * request compares the stored inputs and font metrics version with the current ones and rebuilds
 * on a mismatch.
 */
#include "engine/ui/Label.h"

#include "engine/ui/FontMetrics.h"
#include "engine/ui/UiLayout.h"

namespace engine {

// Each input is bound to the new label and takes just the source's value. The caches start out
// invalid.
Label::Label(const Label& o)
    : Cloneable(o),
      fontSize(this, o.fontSize),
      autoSize(this, o.autoSize),
      fontSizeMin(this, o.fontSizeMin),
      fontSizeMax(this, o.fontSizeMax),
      bold(this, o.bold),
      alignment(this, o.alignment),
      wordWrap(this, o.wordWrap),
      overflow(this, o.overflow),
      lineSpacing(this, o.lineSpacing),
      richText(this, o.richText),
      text_(o.text_),
      outside_(o.outside_) {}

void Label::SetText(std::string text) {
    // Must come before the move empties text. Equal bytes that were outside text still count as a
    // change, since they may now be read as markup.
    const bool same = !outside_ && text == text_;
    text_ = std::move(text);
    outside_ = false;
    if (!same) UiLayout::MarkChanged(gameObject());
}

void Label::SetOutsideText(const OutsideText& text) {
    const bool same = outside_ && text.Raw() == text_;
    text_ = text.Raw();
    // Outlasts the outside text: after a later SetText, markup stays off until richText is set
    // again.
    richText = false;
    outside_ = true;
    if (!same) UiLayout::MarkChanged(gameObject());
}

TextSettings Label::Settings(float size) const {
    TextSettings s;
    s.fontSize = size;
    s.bold = bold;
    s.alignment = alignment;
    s.wordWrap = wordWrap;
    s.overflow = overflow;
    s.lineSpacing = lineSpacing;
    // Carries the effective state, not the raw switch, so a move between outside and own text also
    // misses the caches.
    s.richText = readsMarkup();
    return s;
}

std::string Label::plainText() const {
    if (!readsMarkup()) return text_;
    return RichText::StripTags(text_);
}

const TextLayout& Label::layout() const {
    auto* rt = rectTransform();
    return LayoutWithin(rt ? rt->rect() : Rect{});
}

// The reference points into the single cache, so a call with another box overwrites what an
// earlier caller holds.
const TextLayout& Label::LayoutWithin(const Rect& box) const {
    TextSettings settings = Settings(fontSize);
    Cache& c = cache_;
    if (c.valid && c.text == text_ && c.settings == settings && c.autoSize == autoSize && c.minSize == fontSizeMin &&
        c.maxSize == fontSizeMax && c.box == box && c.metrics == FontMetrics::version())
        return c.layout;
    auto spans = TextLayout::Spans(text_, readsMarkup());
    // The fitted size goes into this copy alone. The cache key keeps the unfitted settings,
    // because the next call compares those before any fitting is done.
    TextSettings used = settings;
    if (autoSize) used.fontSize = TextLayout::FitSize(spans, settings, box, fontSizeMin, fontSizeMax);
    c.layout = TextLayout::Build(spans, used, box);
    c.valid = true;
    c.text = text_;
    c.settings = settings;
    c.autoSize = autoSize;
    c.minSize = fontSizeMin;
    c.maxSize = fontSizeMax;
    c.box = box;
    c.metrics = FontMetrics::version();
    return c.layout;
}

float Label::preferredWidth() const {
    // Auto-size measures at the upper limit, as the fitted size would depend on the current box.
    TextSettings s = Settings(autoSize ? fontSizeMax : fontSize);
    s.wordWrap = false;
    s.overflow = TextOverflow::Overflow;
    Measure& m = preferredWidth_;
    if (m.valid && m.text == text_ && m.settings == s && m.metrics == FontMetrics::version()) return m.value;
    Rect unbounded{0, 0, TextLayout::kUnbounded, TextLayout::kUnbounded};
    m = {true, text_, s, 0, FontMetrics::version(), TextLayout::Build(TextLayout::Spans(text_, readsMarkup()), s, unbounded).width};
    return m.value;
}

float Label::preferredHeight() const {
    TextSettings s = Settings(autoSize ? fontSizeMax : fontSize);
    s.overflow = TextOverflow::Overflow;
    auto* rt = rectTransform();
    Rect box = rt ? rt->rect() : Rect{};
    Measure& m = preferredHeight_;
    // Keyed on the box width but not its height, because the text is measured with unbounded
    // height.
    if (m.valid && m.text == text_ && m.settings == s && m.width == box.width && m.metrics == FontMetrics::version())
        return m.value;
    Rect tall{0, 0, box.width, TextLayout::kUnbounded};
    m = {true, text_, s, box.width, FontMetrics::version(), TextLayout::Build(TextLayout::Spans(text_, readsMarkup()), s, tall).height};
    return m.value;
}

}  // namespace engine
