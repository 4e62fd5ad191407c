#pragma once
// Entry point of a windowed run: opens the window and runs the frame loop.
#include "engine/core/LaunchOptions.h"

namespace engine {

// Returns the program's exit code.
int RunWindowed(const LaunchOptions& options);

}  // namespace engine
