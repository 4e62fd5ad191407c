/*
 * Keeps the font model that text is measured with and converts between UTF-8 bytes and code
 * points. The model sits in one lazily built state beside a counter, and replacing it raises that
 * counter. Label stores the number with each cached result and measures again once the two differ.
 */
#include "engine/ui/FontMetrics.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {

struct MetricsState {
    std::shared_ptr<const FontMetrics> current = std::make_shared<SimpleFontMetrics>();
    uint64_t version = 1;
};

// Built on first use, so static initializers in other source files already find a model here.
MetricsState& M() {
    static MetricsState m;
    return m;
}

ResetHook metricsReset("FontMetrics.Reset", [] { FontMetrics::SetCurrent(nullptr); });

}  // namespace

const FontMetrics& FontMetrics::Current() { return *M().current; }

void FontMetrics::SetCurrent(std::shared_ptr<const FontMetrics> metrics) {
    // Null becomes a fresh default, so Current() can dereference without a check. The old model
    // loses this owner, so don't keep a reference from Current() across the call.
    M().current = metrics ? std::move(metrics) : std::make_shared<SimpleFontMetrics>();
    ++M().version;
}

uint64_t FontMetrics::version() { return M().version; }

float SimpleFontMetrics::Advance(char32_t cp, float fontSize, bool bold) const {
    if (cp == U'\n' || cp == U'\r') return 0;
    // At size 20 in bold a narrow glyph advances 0.5 x 20 x 1.05 = 10.5, a wide one 21.
    float em = IsWideGlyph(cp) ? 1.0f : 0.5f;
    return em * fontSize * (bold ? 1.05f : 1.0f);
}

bool IsWideGlyph(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Needs i < s.size(), since the first byte is read unchecked.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (int k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b >> 6) != 2) {
            // Steps over the lead byte alone, so the byte that broke the sequence is read again as
            // a possible start.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace engine
