#pragma once
// The shell's text rules are the engine's (engine/data/TextRules.h): blank is C's
// isspace in the "C" locale, case folds only ASCII letters. Kept under this name
// so the game's readers say MyGame::text, plus the newline-separated lists.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/TextRules.h"

namespace MyGame::text {

using engine::text::ContainsIgnoringCase;
using engine::text::EndsWithIgnoringCase;
using engine::text::EqualsIgnoreCase;
using engine::text::FoldCase;
using engine::text::IsBlank;
using engine::text::IsBlankChar;
using engine::text::kBlankChars;
using engine::text::Lowered;
using engine::text::StartsWithIgnoringCase;
using engine::text::Trim;
using engine::text::Trimmed;

// The trimmed lines of a "\n"-separated list, blank lines left out.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace MyGame::text
