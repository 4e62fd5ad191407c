#pragma once
// Glyph advances and line heights of the DejaVu fonts the window draws with,
// so labels lay out as they will look. The window installs them with
// FontMetrics::SetCurrent while it runs; headless runs keep the fixed model.
#include <memory>

#include "engine/ui/FontMetrics.h"

namespace engine {

// nullptr when SDL_ttf or the fonts are missing.
std::shared_ptr<const FontMetrics> MakeTtfFontMetrics();

}  // namespace engine
