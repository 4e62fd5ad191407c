/*
 * Turns markup into a flat list of spans, each a run of text or a sprite with the full style in
 * force there. Characters gather in a pending buffer, and a tag flushes that buffer before it
 * changes the style, so earlier text keeps the old look. Counters and stacks let tags nest, and a
 * tag that is not understood stays in the text as written. Stripping tags runs the same parse, and
 * escaping writes the entities that the parse decodes.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <optional>

#include "engine/data/TextRules.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Blanks outside the quotes go, blanks inside stay. The length check keeps a lone quote from
// serving as both ends.
std::string_view Unquote(std::string_view s) {
    s = text::Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
    return s;
}

// The colour names rich text also accepts besides "#rrggbb[aa]".
std::optional<Color> NamedColor(std::string_view name) {
    struct Named {
        std::string_view name, hex;
    };
    static constexpr Named kNames[] = {{"black", "#000000"}, {"blue", "#0000FF"},  {"cyan", "#00FFFF"},
                                       {"green", "#00FF00"}, {"grey", "#808080"},  {"gray", "#808080"},
                                       {"orange", "#FFA500"}, {"purple", "#A020F0"}, {"red", "#FF0000"},
                                       {"white", "#FFFFFF"}, {"yellow", "#FFFF00"}};
    // The table is in lower case, so lowering the name makes the match ignore case.
    const std::string lower = text::Lowered(name);
    for (const Named& n : kNames)
        if (n.name == lower) return Color::FromHex(n.hex);
    return std::nullopt;
}

// The whole string must be a number: "12px" stops short of the end and is refused, as is empty
// input. v == v is false for NaN alone, which from_chars accepts.
std::optional<float> ParseNumber(std::string_view s) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !(v == v)) return std::nullopt;
    return v;
}

// Serves one parse: tags left open stay in its state, so a second run would start with their
// style.
class Parser {
public:
    std::vector<RichSpan> spans;

    void Run(std::string_view s) {
        size_t i = 0;
        while (i < s.size()) {
            char ch = s[i];
            if (ch == '<') {
                // A refused tag gives up just its '<' and scanning goes on with the next
                // character. In "a <x <b>y" the first '<' finds the '>' of the bold tag, "x <b" is
                // refused, and the bold tag is still found when its own '<' is reached.
                size_t close = s.find('>', i + 1);
                if (close != std::string_view::npos && Tag(s.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            } else if (ch == '&') {
                // Decoded characters go straight to the text and are not scanned again, so
                // "&lt;b>" shows as "<b>" and "&amp;lt;" shows as "&lt;". Any other '&' is kept as
                // it stands.
                static constexpr std::pair<std::string_view, char> entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
                bool matched = false;
                for (auto [name, c] : entities)
                    if (s.substr(i, name.size()) == name) {
                        text_.push_back(c);
                        i += name.size();
                        matched = true;
                        break;
                    }
                if (matched) continue;
            }
            text_.push_back(ch);
            ++i;
        }
        // Tags still open at the end apply to the last of the text.
        Flush();
    }

private:
    // Pending text, all of it under the current style; whatever changes the style must call
    // Flush() first.
    std::string text_;
    std::vector<Color> colors_;
    // Depths rather than flags: after two opening bold tags and one closing, text is still bold.
    int bold_ = 0, italic_ = 0, strike_ = 0, underline_ = 0;
    // A percentage is stored as (scale, 0) and a plain size as (1, size).
    std::vector<std::pair<float, float>> sizes_;  // (scale, absolute)
    std::vector<int8_t> aligns_;
    // One value with no stack: the closing tag returns to 1 even when alpha tags were nested.
    float alpha_ = 1;

    // The innermost colour, size and alignment win outright. Sizes do not multiply: 50% inside 50%
    // is still 0.5.
    RichStyle Style() const {
        RichStyle st;
        if (!colors_.empty()) {
            st.color = colors_.back();
            st.hasColor = true;
        }
        st.alpha = alpha_;
        if (!aligns_.empty()) st.align = aligns_.back();
        st.bold = bold_ > 0;
        st.italic = italic_ > 0;
        st.strikethrough = strike_ > 0;
        st.underline = underline_ > 0;
        if (!sizes_.empty()) {
            st.sizeScale = sizes_.back().first;
            st.absoluteSize = sizes_.back().second;
        }
        return st;
    }

    // Joins the text to the previous span when the style came out the same, so "a<b></b>b" gives
    // one span "ab". Sprites are not joined to.
    void Flush() {
        if (text_.empty()) return;
        RichStyle st = Style();
        if (!spans.empty() && !spans.back().isSprite && spans.back().style == st)
            spans.back().text += text_;
        else
            spans.push_back({text_, st, false, {}, -1});
        text_.clear();
    }

    // Applies a recognised tag; false leaves it to be shown as text.
    bool Tag(std::string_view raw) {
        // Names are matched in lower case, while values are cut from raw and keep their case,
        // which matters for sprite names.
        std::string tag = text::Lowered(text::Trim(raw));
        if (tag == "b" || tag == "i" || tag == "s" || tag == "u") {
            Flush();
            (tag == "b" ? bold_ : tag == "i" ? italic_ : tag == "s" ? strike_ : underline_)++;
            return true;
        }
        if (tag == "/b" || tag == "/i" || tag == "/s" || tag == "/u") {
            Flush();
            int& depth = tag == "/b" ? bold_ : tag == "/i" ? italic_ : tag == "/s" ? strike_ : underline_;
            // A closing tag with nothing open is swallowed and changes nothing, and the depth
            // cannot go below zero.
            if (depth > 0) --depth;
            return true;
        }
        // Comes before the name=value code below because a sprite tag may hold several '=' signs.
        if (tag.rfind("sprite", 0) == 0) return SpriteTag(text::Trim(raw).substr(6));
        if (tag == "/color" || tag == "/size" || tag == "/alpha" || tag == "/align") {
            Flush();
            if (tag == "/align" && !aligns_.empty()) aligns_.pop_back();
            if (tag == "/color" && !colors_.empty()) colors_.pop_back();
            if (tag == "/size" && !sizes_.empty()) sizes_.pop_back();
            if (tag == "/alpha") alpha_ = 1;
            return true;
        }
        auto eq = raw.find('=');
        if (eq == std::string_view::npos) return false;
        std::string name = text::Lowered(text::Trim(raw.substr(0, eq)));
        std::string_view value = Unquote(raw.substr(eq + 1));
        if (name == "align") {
            // As in the branches below, the value is checked before Flush(), so a refused tag
            // leaves both the style and the pending text alone.
            const std::string a = text::Lowered(value);
            const int8_t v = a == "left" ? 0 : a == "center" ? 1 : a == "right" ? 2 : -1;
            if (v < 0) return false;
            Flush();
            aligns_.push_back(v);
            return true;
        }
        if (name == "color") {
            // front() needs at least one character, so the empty value is refused first.
            if (value.empty()) return false;
            auto c = value.front() == '#' ? Color::FromHex(value) : NamedColor(value);
            if (!c) return false;
            Flush();
            colors_.push_back(*c);
            return true;
        }
        if (name == "alpha") {
            if (value.size() != 3 || value.front() != '#') return false;
            // Borrows the eight-digit colour form to read two hex digits: "#80" becomes
            // "#00000080", and just its alpha is kept.
            auto c = Color::FromHex(std::string("#000000") + std::string(value.substr(1)));
            if (!c) return false;
            Flush();
            alpha_ = c->a;
            return true;
        }
        if (name == "size") {
            // "150%" gives (1.5, 0) and "24" gives (1, 24). Zero and negative sizes are refused.
            bool percent = !value.empty() && value.back() == '%';
            auto n = ParseNumber(percent ? value.substr(0, value.size() - 1) : value);
            if (!n || *n <= 0) return false;
            Flush();
            sizes_.push_back(percent ? std::pair{*n / 100.0f, 0.0f} : std::pair{1.0f, *n});
            return true;
        }
        return false;
    }

    // What follows "sprite": "=3", " name=x", "=\"Asset\" name=\"x\"", each with an
    // optional self-closing "/". A name wins over an index; an asset name alone is no tag.
    bool SpriteTag(std::string_view rest) {
        while (!rest.empty() && text::IsBlankChar(rest.back())) rest.remove_suffix(1);
        // The slash must go before values are read, or an unquoted "name=x/" would yield "x/".
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        std::optional<std::string_view> first, spriteName;
        // Takes the next value off the front of rest. A quoted value runs to the matching quote
        // and may hold blanks; an unquoted one ends at the first blank. Nothing comes back when
        // rest is empty or a quote is left open.
        auto readValue = [&rest]() -> std::optional<std::string_view> {
            rest = text::Trim(rest);
            if (rest.empty()) return std::nullopt;
            size_t end;
            std::string_view v;
            if (rest.front() == '"' || rest.front() == '\'') {
                end = rest.find(rest.front(), 1);
                if (end == std::string_view::npos) return std::nullopt;
                v = rest.substr(1, end - 1);
                // Steps past the closing quote, so the next attribute starts after it.
                ++end;
            } else {
                end = 0;
                while (end < rest.size() && !text::IsBlankChar(rest[end])) ++end;
                v = rest.substr(0, end);
            }
            rest.remove_prefix(end);
            return v;
        };
        if (!rest.empty() && rest.front() == '=') {
            rest.remove_prefix(1);
            first = readValue();
            if (!first) return false;
        } else if (!rest.empty() && !text::IsBlankChar(rest.front())) {
            return false;  // "spritex": another word
        }
        // Keys other than name are read and dropped, and a repeated name takes the last value. A
        // piece without '=' refuses the whole tag.
        for (rest = text::Trim(rest); !rest.empty(); rest = text::Trim(rest)) {
            size_t eq = rest.find('=');
            if (eq == std::string_view::npos) return false;
            std::string key = text::Lowered(text::Trim(rest.substr(0, eq)));
            rest.remove_prefix(eq + 1);
            auto value = readValue();
            if (!value) return false;
            if (key == "name") spriteName = value;
        }
        if (spriteName) {
            if (spriteName->empty()) return false;
            Sprite(std::string(*spriteName), -1);
            return true;
        }
        if (!first) return false;
        // An asset name fails to parse as a number here, which is how it is refused when it stands
        // alone.
        auto n = ParseNumber(*first);
        auto index = n ? Mathf::ExactCast<int>(*n) : std::nullopt;
        if (!index || *index < 0) return false;
        Sprite({}, *index);
        return true;
    }

    // Flushing first keeps the sprite after the text that precedes it. The sprite carries the
    // style in force, and an index of -1 means it goes by name.
    void Sprite(std::string name, int index) {
        Flush();
        RichSpan sp;
        sp.style = Style();
        sp.isSprite = true;
        sp.spriteName = std::move(name);
        sp.spriteIndex = index;
        spans.push_back(std::move(sp));
    }
};

}  // namespace

std::vector<RichSpan> RichText::Parse(std::string_view markup) {
    Parser p;
    p.Run(markup);
    // spans is a member of a local, not a local itself, so without the move it would be copied.
    return std::move(p.spans);
}

// Sprites add nothing, since their text is not set. Entities come out decoded, so the result may
// contain '<' and needs Escape() before it goes back into markup.
std::string RichText::StripTags(std::string_view markup) {
    std::string out;
    for (auto& s : Parse(markup)) out += s.text;
    return out;
}

// '&' must be escaped as well: a literal "&lt;" becomes "&amp;lt;" and parses back to "&lt;",
// where otherwise it would turn into '<'.
std::string RichText::Escape(std::string_view outside) {
    std::string out;
    out.reserve(outside.size());
    for (char c : outside) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace engine
