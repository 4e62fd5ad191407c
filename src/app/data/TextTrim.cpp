/*
 * Cuts a newline-separated text into owned, trimmed strings in their original order.
 */
#include "app/data/TextTrim.h"

namespace MyGame::text {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // A last line without a newline sets start past the size, ending the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (std::string_view piece = Trim(text.substr(start, end - start)); !piece.empty()) out.emplace_back(piece);
        start = end + 1;
    }
    return out;
}

}  // namespace MyGame::text
