#pragma once
// The save keys the shell's own widgets write (the table is in CollectablesToggle.cpp).
#include "app/save/SaveTable.h"

namespace ShellSaveKeys {

// The pickup collector's panel: 1 folded, 0 raised; absent means "as the scene starts it".
inline constexpr MyGame::SaveKey<int> CollectorFolded{"CollectorFolded", 1};

}  // namespace ShellSaveKeys
