#pragma once
// How wide glyphs are and how tall lines are, for laying text out headless.
//
// The default model is deterministic so layout tests hold on any machine:
// every glyph advances 0.5 x font size, except wide (East Asian, emoji)
// glyphs at 1.0 x; bold is 1.05 x wider; a line is 1.2 x font size tall.
// The SDL_ttf renderer may install real metrics with SetCurrent; layout
// picks them up at the next pass.
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(char32_t codepoint, float fontSize, bool bold) const = 0;
    virtual float LineHeight(float fontSize) const = 0;

    static const FontMetrics& Current();
    // nullptr restores the default model.
    static void SetCurrent(std::shared_ptr<const FontMetrics> metrics);
    // Bumped by SetCurrent so cached layouts know to redo their work.
    static uint64_t version();
};

class SimpleFontMetrics final : public FontMetrics {
public:
    float Advance(char32_t codepoint, float fontSize, bool bold) const override;
    float LineHeight(float fontSize) const override { return fontSize * 1.2f; }
};

// East Asian wide and fullwidth characters and emoji.
bool IsWideGlyph(char32_t codepoint);
// Next code point of UTF-8 text from index i (advanced past it); malformed
// bytes read as U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view text, size_t& i);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace engine
