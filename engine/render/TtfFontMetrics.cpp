/*
 * Measures glyph advances in two fonts opened at the reference size and keeps each as a fraction
 * of the font size. The factory opens both fonts or gives back nothing; the metrics object then
 * owns them and closes them when destroyed. Advance fills its caches from a const method, so
 * concurrent callers would need a lock.
 */
#include "engine/render/TtfFontMetrics.h"

#include <SDL_ttf.h>

#include <unordered_map>

#include "engine/render/SdlDraw.h"

namespace engine {
namespace {

// Measured once at a reference size and scaled: TrueType advances scale linearly.
constexpr int kReference = 64;

class TtfFontMetrics final : public FontMetrics {
public:
    TtfFontMetrics(TTF_Font* regular, TTF_Font* bold) : regular_(regular), bold_(bold) {
        lineSkip_ = static_cast<float>(TTF_FontLineSkip(regular_)) / kReference;
    }
    ~TtfFontMetrics() override {
        TTF_CloseFont(regular_);
        TTF_CloseFont(bold_);
    }

    float Advance(char32_t cp, float fontSize, bool bold) const override {
        auto& cache = bold ? boldCache_ : regularCache_;
        auto it = cache.find(cp);
        if (it == cache.end()) {
            int adv = 0;
            TTF_Font* f = bold ? bold_ : regular_;
            // A glyph the font cannot measure counts as half the font size, and that is cached
            // too.
            if (TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), nullptr, nullptr, nullptr, nullptr, &adv) != 0)
                adv = kReference / 2;
            it = cache.emplace(cp, static_cast<float>(adv) / kReference).first;
        }
        // An advance of 40 at size 64 is kept as 0.625, so at size 20 it gives 12.5.
        return it->second * fontSize;
    }
    float LineHeight(float fontSize) const override { return lineSkip_ * fontSize; }

private:
    TTF_Font* regular_;
    TTF_Font* bold_;
    float lineSkip_ = 1.2f;
    mutable std::unordered_map<char32_t, float> regularCache_, boldCache_;
};

}  // namespace

std::shared_ptr<const FontMetrics> MakeTtfFontMetrics() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    TTF_Font* regular = TTF_OpenFont(RegularFontPath(), kReference);
    TTF_Font* bold = TTF_OpenFont(BoldFontPath(), kReference);
    if (!regular || !bold) {
        if (regular) TTF_CloseFont(regular);
        if (bold) TTF_CloseFont(bold);
        return nullptr;
    }
    return std::make_shared<TtfFontMetrics>(regular, bold);
}

}  // namespace engine
