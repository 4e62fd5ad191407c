#include "engine/render/WindowHost.h"

#include "engine/core/Log.h"

namespace engine {

// Replaced by the SDL2 window; until then a windowed start explains itself.
int RunWindowed(const LaunchOptions&) {
    Log::Error("This build has no window yet; run with --headless");
    return 1;
}

}  // namespace engine
