/*
 * Works out the canvas scale for a screen size. Constant mode returns its own factor, kept above
 * zero; scaling mode reuses the last answer while its inputs are unchanged, and otherwise computes
 * and stores a new one.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const Answer& a = last_;
    if (hasLast_ && a.match == matchWidthOrHeight && a.mode == screenMatchMode && a.reference.x == referenceResolution.x &&
        a.reference.y == referenceResolution.y && a.screen.x == screen.x && a.screen.y == screen.y)
        return a.value;
    // Blending in log space keeps a 2x-wide and 2x-tall screen symmetric.
    float logWidth = std::log2(screen.x / referenceResolution.x);
    float logHeight = std::log2(screen.y / referenceResolution.y);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a reference of 800x600, a 1600x600 screen gives logs 1 and 0: a match of 0.5 yields
    // 2^0.5, about 1.41, and Expand yields 1.
    const float value = screenMatchMode == ScreenMatchMode::Expand ? std::pow(2.0f, std::min(logWidth, logHeight))
                                                                   : std::pow(2.0f, logWidth + (logHeight - logWidth) * t);
    last_ = {matchWidthOrHeight, screenMatchMode, referenceResolution, screen, value};
    hasLast_ = true;
    return value;
}

}  // namespace engine
