/*
 * Holds one process-wide set of window values. Setters store them and bump a shared version, so a
 * reader can notice a change by comparing numbers, while the getters fall back on the current size
 * when nothing was injected.
 */
#include "engine/core/Screen.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"

namespace engine {
namespace {

ResetHook screenReset("Screen.Reset", [] { Screen::Reset(); });

}  // namespace

void Screen::SetSize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Compared after the raise to 1, so a repeated size leaves the version alone.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    ++version_;
}

Rect Screen::safeArea() {
    Rect full{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    if (!hasSafeArea_) return full;
    // Clamped on read, so an injected area follows later resizes: on a 720 wide window, edges -10
    // and 800 become 0 and 720. Starting the far edge's range at x0 keeps the width from going
    // negative.
    float x0 = std::clamp(safeArea_.xMin(), 0.0f, full.width), y0 = std::clamp(safeArea_.yMin(), 0.0f, full.height);
    float x1 = std::clamp(safeArea_.xMax(), x0, full.width), y1 = std::clamp(safeArea_.yMax(), y0, full.height);
    return Rect::MinMax(x0, y0, x1, y1);
}

void Screen::SetSafeArea(Rect area) {
    hasSafeArea_ = true;
    safeArea_ = area;
    ++version_;
}

void Screen::ClearSafeArea() {
    hasSafeArea_ = false;
    ++version_;
}

ScreenOrientation Screen::orientation() {
    if (hasOrientation_) return orientation_;
    return height_ >= width_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetOrientation(ScreenOrientation o) {
    hasOrientation_ = true;
    orientation_ = o;
    ++version_;
}

void Screen::ClearOrientation() {
    hasOrientation_ = false;
    ++version_;
}

void Screen::Reset() {
    const auto& opts = LaunchOptions::Current();
    width_ = std::max(1, opts.width);
    height_ = std::max(1, opts.height);
    hasSafeArea_ = hasOrientation_ = false;
    ++version_;
}

}  // namespace engine
