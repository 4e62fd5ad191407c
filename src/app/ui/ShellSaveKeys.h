#pragma once
// The save keys the shell's own widgets write, in one place.
// (Moves into the declared save tables once those exist.)
#include <string_view>

namespace ShellSaveKeys {

struct Key {
    std::string_view name;
    int defaultValue;
    bool perSlot;  // kept per save slot through the save adapter
};

// The pickup collector's panel: 1 folded, 0 raised; absent means "as the scene starts it".
inline constexpr Key CollectorFolded{"CollectorFolded", 1, true};

inline constexpr Key All[] = {CollectorFolded};

}  // namespace ShellSaveKeys
