#pragma once
// The little Unicode the save keys need: UTF-8 decoding and the letter-or-digit test.
#include <cstddef>
#include <string_view>

namespace MyGame::Utils {

class UnicodeText {
public:
    // Letters (Lu, Ll, Lt, Lm, Lo) and decimal digits (Nd) of Unicode 14.0.
    static bool IsLetterOrDigit(char32_t codePoint);
    // Decodes the UTF-8 sequence starting at `pos` (pos < text.size()): its length in
    // bytes, or 0 when the bytes there are not valid UTF-8 (then `codePoint` is unset).
    static size_t DecodeOne(std::string_view text, size_t pos, char32_t& codePoint);
};

}  // namespace MyGame::Utils
