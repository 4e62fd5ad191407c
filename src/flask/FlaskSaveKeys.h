#pragma once
// Every save-store key the soul flask and its legendary effects write (the table is in
// FlaskSaveKeys.cpp).
#include <string_view>

#include "app/save/SaveTable.h"

namespace FlaskSaveKeys {

// The codex, shared by both save slots: {"progressList":[{"prefix":7,"level":3,"currentXp":1},...]}.
inline constexpr MyGame::SaveKey<std::string_view> LegendaryCodexProgress{"LegendaryCodexProgress", "",
                                                                           MyGame::SaveScope::Global};

}  // namespace FlaskSaveKeys
