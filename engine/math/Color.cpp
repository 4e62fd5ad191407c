/*
 * Converts colours to and from hexadecimal text. Parsing turns digit pairs into bytes and hands
 * them to FromBytes; writing clamps and rounds each float channel to a byte, then emits two digits
 * for it.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps the product within 0..255, so the narrowing cast cannot wrap. Halves round
// away from zero: 0.5 becomes 127.5, then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void AppendHex(std::string& out, uint8_t v) {
    static const char* digits = "0123456789ABCDEF";
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 15]);
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six-digit text gives an opaque colour.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        // Two digits make one byte: "80" is 8 * 16 + 0 = 128.
        int hi = HexDigit(hex[i * 2]), lo = HexDigit(hex[i * 2 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

uint8_t Color::R8() const { return ToByte(r); }
uint8_t Color::G8() const { return ToByte(g); }
uint8_t Color::B8() const { return ToByte(b); }
uint8_t Color::A8() const { return ToByte(a); }

std::string Color::ToHexRGB() const {
    std::string s;
    AppendHex(s, R8());
    AppendHex(s, G8());
    AppendHex(s, B8());
    return s;
}

std::string Color::ToHexRGBA() const {
    std::string s = ToHexRGB();
    AppendHex(s, A8());
    return s;
}

}  // namespace engine
