#pragma once
// The window's size in pixels, its safe area and orientation.
//
// The window layer calls SetSize when the window opens or resizes; headless
// runs keep the launch size. The safe area is the whole window on desktop;
// tests (and a notched device, if we ever ship one) inject another.
#include <cstdint>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static Vector2 size() { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Sizes below 1 pixel are raised to 1.
    static void SetSize(int width, int height);

    // Bottom-left origin, pixels; the whole screen unless one was injected.
    static Rect safeArea();
    static void SetSafeArea(Rect area);
    static void ClearSafeArea();

    // Portrait when the window is at least as tall as wide, unless set.
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
    static void ClearOrientation();

    // A window position (origin top-left, y down) as a screen position.
    static Vector2 FromWindowPixels(float x, float y) { return {x, static_cast<float>(height_) - y}; }
    static Vector2 ToWindowPixels(Vector2 screen) { return {screen.x, static_cast<float>(height_) - screen.y}; }

    // Bumped whenever any of the above changes.
    static uint64_t version() { return version_; }

    // Back to the launch size (LaunchOptions) with no injected values.
    static void Reset();

private:
    static inline int width_ = 720;
    static inline int height_ = 1280;
    static inline bool hasSafeArea_ = false;
    static inline Rect safeArea_{};
    static inline bool hasOrientation_ = false;
    static inline ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    static inline uint64_t version_ = 1;
};

}  // namespace engine
