/*
 * Turns styled spans into positioned lines and runs. Build flattens the spans into one glyph list,
 * breaks it into lines under the width limit, measures heights, cuts what the overflow mode does
 * not allow, and last places the lines from the top down. Lines refer to glyphs by index into that
 * shared list, so the cut can append an ellipsis glyph without disturbing the rest. FitSize reruns
 * Build at trial sizes and reads only its overflow flag, which is settled before the cut.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FontMetrics.h"

namespace engine {
namespace {

constexpr char32_t kEllipsis = 0x2026;

// One measured character or inline sprite. span indexes the span list given to Build, where colour
// and style are looked up again when runs are made. Blanks that space() does not list, such as a
// no-break space, count as word characters and offer no place to wrap.
struct Glyph {
    char32_t cp = 0;
    int span = 0;
    float size = 0;
    float advance = 0;
    bool sprite = false;
    bool space() const { return !sprite && (cp == U' ' || cp == U'\t' || cp == 0x3000); }
    bool newline() const { return !sprite && cp == U'\n'; }
};

struct Line {
    std::vector<int> glyphs;
    bool brokeWord = false;
};

struct Measured {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    bool brokeWord = false;
};

// A sprite is as wide as its font size; text is bold if either the label or the markup says so.
float Advance(const Glyph& g, const RichSpan& span, const TextSettings& s) {
    if (g.sprite) return g.size;
    return FontMetrics::Current().Advance(g.cp, g.size, s.bold || span.style.bold);
}

std::vector<Glyph> MakeGlyphs(const std::vector<RichSpan>& spans, const TextSettings& s, float base) {
    std::vector<Glyph> out;
    for (int si = 0; si < static_cast<int>(spans.size()); ++si) {
        const RichSpan& sp = spans[si];
        float size = sp.style.ResolveSize(base);
        if (sp.isSprite) {
            Glyph g;
            g.span = si;
            g.size = size;
            g.sprite = true;
            g.advance = Advance(g, sp, s);
            out.push_back(g);
            continue;
        }
        for (size_t i = 0; i < sp.text.size();) {
            Glyph g;
            // DecodeUtf8 moves i on, since the loop has no increment of its own. Carriage returns
            // are dropped so that CRLF text gains no stray glyph.
            g.cp = DecodeUtf8(sp.text, i);
            if (g.cp == U'\r') continue;
            g.span = si;
            g.size = size;
            g.advance = Advance(g, sp, s);
            out.push_back(g);
        }
    }
    return out;
}

// Summed afresh on each call, so it stays right while the overflow cut pops glyphs. Trimming keeps
// trailing spaces from making a line count as too wide.
float Width(const std::vector<Glyph>& gs, const std::vector<int>& idx, bool trimTrailingSpaces) {
    size_t end = idx.size();
    if (trimTrailingSpaces)
        while (end > 0 && gs[idx[end - 1]].space()) --end;
    float w = 0;
    for (size_t k = 0; k < end; ++k) w += gs[idx[k]].advance;
    return w;
}

// Greedy line breaking at spaces and newlines; over-long words break between
// characters, never just before a sprite.
Measured BreakLines(std::vector<Glyph> glyphs, float maxWidth) {
    Measured m;
    m.glyphs = std::move(glyphs);
    const auto& gs = m.glyphs;
    m.lines.emplace_back();
    float lineWidth = 0;  // including pending spaces
    std::vector<int> pendingSpaces;
    bool afterWrap = false;  // spaces at the start of a wrapped line are dropped

    auto newLine = [&](bool wrapped) {
        m.lines.emplace_back();
        lineWidth = 0;
        pendingSpaces.clear();
        afterWrap = wrapped;
    };

    size_t i = 0;
    while (i < gs.size()) {
        if (gs[i].newline()) {
            // Spaces typed before an explicit newline stay on their line, while those at a wrap
            // are discarded by newLine.
            for (int s : pendingSpaces) m.lines.back().glyphs.push_back(s);
            newLine(false);
            ++i;
            continue;
        }
        if (gs[i].space()) {
            if (!(afterWrap && m.lines.back().glyphs.empty())) pendingSpaces.push_back(static_cast<int>(i));
            ++i;
            continue;
        }
        size_t end = i;
        float wordWidth = 0;
        while (end < gs.size() && !gs[end].space() && !gs[end].newline()) wordWidth += gs[end++].advance;
        float spaceWidth = 0;
        for (int s : pendingSpaces) spaceWidth += gs[s].advance;

        Line* line = &m.lines.back();
        // With a limit of 100, a line at 60, a space of 10 and a word of 40, the sum is 110: the
        // word opens a new line at width 40 and the space goes on neither line. The line pointer
        // is taken again because adding a line can move the vector's storage.
        if (!line->glyphs.empty() && lineWidth + spaceWidth + wordWidth > maxWidth) {
            newLine(true);
            line = &m.lines.back();
            spaceWidth = 0;
        }
        for (int s : pendingSpaces) line->glyphs.push_back(s);
        lineWidth += spaceWidth;
        pendingSpaces.clear();
        if (lineWidth + wordWidth <= maxWidth) {
            for (size_t k = i; k < end; ++k) line->glyphs.push_back(static_cast<int>(k));
            lineWidth += wordWidth;
            i = end;
            afterWrap = false;
            continue;
        }
        // Only an empty line is left and the word is wider still: break it
        // between characters.
        m.brokeWord = true;
        line->brokeWord = true;
        // A line takes its first glyph even if that alone is wider than the limit, so the loop
        // gets through any width. With a limit of 25 and letters 10 wide, five letters split 2, 2,
        // 1. Lines are reached through back() here, as newLine may leave the earlier pointer
        // dangling.
        for (size_t k = i; k < end; ++k) {
            const Glyph& g = gs[k];
            if (!m.lines.back().glyphs.empty() && lineWidth + g.advance > maxWidth) {
                // A sprite takes the character before it along to the next line.
                int carried = -1;
                // At least two glyphs are needed, since moving the only one would leave an empty
                // line behind.
                if (g.sprite && m.lines.back().glyphs.size() >= 2) {
                    carried = m.lines.back().glyphs.back();
                    m.lines.back().glyphs.pop_back();
                }
                newLine(true);
                m.lines.back().brokeWord = true;
                if (carried >= 0) {
                    m.lines.back().glyphs.push_back(carried);
                    lineWidth += gs[carried].advance;
                }
            }
            m.lines.back().glyphs.push_back(static_cast<int>(k));
            lineWidth += g.advance;
        }
        afterWrap = false;
        i = end;
    }
    for (int s : pendingSpaces) m.lines.back().glyphs.push_back(s);
    return m;
}

// The tallest glyph sets the height. A line without glyphs, from empty text or two newlines in a
// row, takes the base size's height.
float LineHeight(const Measured& m, const Line& line, float base, float spacing) {
    float h = 0;
    for (int gi : line.glyphs) h = std::max(h, FontMetrics::Current().LineHeight(m.glyphs[gi].size));
    if (h == 0) h = FontMetrics::Current().LineHeight(base);
    return h * spacing;
}

// The ellipsis takes the style of the line's last glyph before the cut, so it matches the text it
// follows. After a sprite it falls back to the base size and is measured as text, not as a sprite.
Glyph EllipsisGlyph(const Measured& m, const Line& line, const std::vector<RichSpan>& spans, const TextSettings& s,
                    float base) {
    Glyph e;
    e.cp = kEllipsis;
    e.span = line.glyphs.empty() ? 0 : m.glyphs[line.glyphs.back()].span;
    if (spans.empty()) {
        e.size = base;
        e.advance = FontMetrics::Current().Advance(kEllipsis, base, s.bold);
        return e;
    }
    e.size = spans[e.span].isSprite ? base : spans[e.span].style.ResolveSize(base);
    RichSpan plain = spans[e.span];
    plain.isSprite = false;
    e.advance = Advance(e, plain, s);
    return e;
}

}  // namespace

// Without rich text, tags stay as literal characters. Empty plain text gives no spans, which Build
// accepts.
std::vector<RichSpan> TextLayout::Spans(std::string_view text, bool richText) {
    if (richText) return RichText::Parse(text);
    if (text.empty()) return {};
    RichSpan s;
    s.text = std::string(text);
    return {s};
}

TextLayout TextLayout::Build(const std::vector<RichSpan>& spans, const TextSettings& s, Rect box) {
    TextLayout out;
    out.fontSize = s.fontSize;
    const float base = s.fontSize;
    // Without word wrap the limit is infinite, so only newlines break lines. A negative box width
    // counts as zero.
    const float maxWidth = s.wordWrap ? std::max(0.0f, box.width) : kUnbounded;
    Measured m = BreakLines(MakeGlyphs(spans, s, base), maxWidth);
    if (m.glyphs.empty()) m.lines.assign(1, Line{});

    std::vector<float> heights;
    float total = 0;
    for (auto& line : m.lines) {
        heights.push_back(LineHeight(m, line, base, s.lineSpacing));
        total += heights.back();
    }
    const bool limitWidth = std::isfinite(box.width);
    float widest = 0;
    for (auto& line : m.lines) widest = std::max(widest, Width(m.glyphs, line.glyphs, true));
    // The small slack absorbs float rounding in the sums. A broken word counts as overflow even
    // when every line fits, which is how FitSize rejects sizes that split words.
    out.overflowing = total > box.height + 1e-3f || (limitWidth && widest > box.width + 1e-3f) || m.brokeWord;

    // Overflow: keep the lines that fit (always the first), then mark the cut.
    if (s.overflow != TextOverflow::Overflow) {
        // With three lines of 40 in a box 100 high, two are kept and used is 80, since a third
        // would need 120. total then becomes 80, so alignment works on what is left.
        size_t keep = 0;
        float used = 0;
        while (keep < m.lines.size() && (keep == 0 || used + heights[keep] <= box.height + 1e-3f)) used += heights[keep++];
        bool cutLines = keep < m.lines.size();
        if (cutLines) {
            m.lines.resize(keep);
            heights.resize(keep);
            total = used;
            out.truncated = true;
        }
        // Lines too wide for the box are cut one by one; the last kept line is also marked when
        // lines below it were dropped, even if it fits.
        for (size_t li = 0; li < m.lines.size(); ++li) {
            Line& line = m.lines[li];
            bool last = li + 1 == m.lines.size();
            bool tooWide = limitWidth && Width(m.glyphs, line.glyphs, true) > box.width + 1e-3f;
            if (!tooWide && !(last && cutLines)) continue;
            out.truncated = true;
            if (s.overflow == TextOverflow::Truncate) {
                while (!line.glyphs.empty() && Width(m.glyphs, line.glyphs, true) > box.width + 1e-3f) line.glyphs.pop_back();
                continue;
            }
            Glyph e = EllipsisGlyph(m, line, spans, s, base);
            // Trailing spaces go first, so the ellipsis sits against a visible glyph. With a box
            // of 100, an ellipsis of 15 and ten letters of 10, eight letters stay: 80 + 15 fits
            // and 90 + 15 does not.
            while (!line.glyphs.empty() &&
                   (m.glyphs[line.glyphs.back()].space() || Width(m.glyphs, line.glyphs, true) + e.advance > box.width + 1e-3f))
                line.glyphs.pop_back();
            m.glyphs.push_back(e);
            line.glyphs.push_back(static_cast<int>(m.glyphs.size() - 1));
        }
    }

    // Place lines and merge neighbouring glyphs of one span into runs.
    float fracX = AnchorFractionX(s.alignment), fracY = AnchorFractionFromTop(s.alignment);
    float alignWidth = limitWidth ? box.width : 0;
    // An unbounded box (measuring) lays lines down from y = 0.
    bool limitHeight = std::isfinite(box.height);
    // y starts at the top edge of the text block. In a box from 0 to 100, text 40 high and centred
    // starts at 100 - 60 * 0.5 = 70 and ends at 30. Text taller than the box sticks out by the
    // same fraction.
    float y = limitHeight ? box.yMax() - (box.height - total) * fracY : 0.0f;
    for (size_t li = 0; li < m.lines.size(); ++li) {
        const Line& line = m.lines[li];
        TextLine tl;
        tl.height = heights[li];
        y -= tl.height;
        tl.bottom = y;
        tl.width = Width(m.glyphs, line.glyphs, true);
        out.width = std::max(out.width, tl.width);
        // A line that starts inside an <align> span takes that alignment.
        float lineFracX = fracX;
        if (!line.glyphs.empty()) {
            const int span = m.glyphs[line.glyphs.front()].span;
            if (span >= 0 && span < static_cast<int>(spans.size()) && spans[span].style.align >= 0)
                lineFracX = 0.5f * spans[span].style.align;
        }
        float x = box.xMin() + (alignWidth - tl.width) * lineFracX;
        for (int gi : line.glyphs) {
            const Glyph& g = m.glyphs[gi];
            static const RichSpan kPlain;
            const RichSpan& sp = g.span < static_cast<int>(spans.size()) ? spans[g.span] : kPlain;
            // The two alphas multiply: 0.5 in the colour and 0.5 in the style give 0.25.
            Color color = sp.style.color.WithAlpha(sp.style.color.a * sp.style.alpha);
            bool bold = s.bold || sp.style.bold;
            // Glyphs are compared by look, not by span, so adjoining spans styled alike share a
            // run. A sprite gets a run to itself.
            bool extend = !tl.runs.empty() && !g.sprite && !tl.runs.back().isSprite && tl.runs.back().fontSize == g.size &&
                          tl.runs.back().color == color && tl.runs.back().bold == bold &&
                          tl.runs.back().italic == sp.style.italic &&
                          tl.runs.back().strikethrough == sp.style.strikethrough &&
                          tl.runs.back().underline == sp.style.underline;
            if (!extend) {
                TextRun r;
                r.isSprite = g.sprite;
                if (g.sprite) {
                    r.spriteName = sp.spriteName;
                    r.spriteIndex = sp.spriteIndex;
                }
                r.bold = bold;
                r.italic = sp.style.italic;
                r.strikethrough = sp.style.strikethrough;
                r.underline = sp.style.underline;
                r.color = color;
                r.fontSize = g.size;
                // The box starts with no width and grows by each glyph's advance, trailing spaces
                // included, unlike the line's own width.
                r.box = {x, y, 0, tl.height};
                tl.runs.push_back(std::move(r));
            }
            TextRun& run = tl.runs.back();
            if (!g.sprite) AppendUtf8(run.text, g.cp);
            run.box.width += g.advance;
            x += g.advance;
        }
        out.lines.push_back(std::move(tl));
    }
    out.height = total;
    return out;
}

// Binary search over whole sizes, which relies on text that fits at one size also fitting at
// smaller ones. In 10 to 40 with 28 the largest that fits, it tries 25, 33, 29, 27 and 28. If no
// whole size lies in the range or none fits, minSize is returned.
float TextLayout::FitSize(const std::vector<RichSpan>& spans, const TextSettings& s, Rect box, float minSize,
                          float maxSize) {
    int lo = static_cast<int>(std::ceil(minSize)), hi = static_cast<int>(std::floor(maxSize));
    float best = minSize;
    TextSettings probe = s;
    probe.overflow = TextOverflow::Overflow;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        probe.fontSize = static_cast<float>(mid);
        if (!Build(spans, probe, box).overflowing) {
            best = static_cast<float>(mid);
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace engine
