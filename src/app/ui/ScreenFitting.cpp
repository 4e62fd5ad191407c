/*
 * Turns the screen's safe area into fractions of the screen and uses them as anchors, for a box
 * inside that area or a strip beside it. Both widgets fit themselves when enabled, then compare
 * the screen with the values stored by the last fit in each Update and refit on a difference. The
 * fractions are of the whole screen, so the parent rectangle has to cover it.
 */
#include "app/ui/ScreenFitting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

struct Fractions {
    float left, bottom, right, top;
    bool finite() const {
        return std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) && std::isfinite(top);
    }
};

// On a screen 2000 high, a safe area with y 100 and height 1800 gives bottom 0.05 and top 0.95. An
// infinity is clamped to 0 or 1, so finite() is left to catch NaN.
Fractions SafeFractions(engine::Rect safe, float width, float height) {
    auto f = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {f(safe.x / width), f(safe.y / height), f((safe.x + safe.width) / width), f((safe.y + safe.height) / height)};
}

bool SameRect(engine::Rect a, engine::Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Place(engine::RectTransform* rt, engine::Vector2 min, engine::Vector2 max) {
    rt->anchorMin = min;
    rt->anchorMax = max;
    rt->SetOffsetMin({});
    rt->SetOffsetMax({});
}

}  // namespace

void SafeAreaFitter::Apply() {
    auto* rt = engine::RectTransform::Of(gameObject());
    if (!rt) return;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Cleared before the early exits, so a fit that falls back to the full parent is tried again
    // in the next Update.
    remembered_ = false;
    if (w <= 0 || h <= 0) {
        Place(rt, {0, 0}, {1, 1});
        return;
    }
    const engine::Rect safe = engine::Screen::safeArea();
    Fractions f = SafeFractions(safe, static_cast<float>(w), static_cast<float>(h));
    if (!f.finite() || f.left > f.right || f.bottom > f.top) {
        Place(rt, {0, 0}, {1, 1});  // nothing remembered: the next frame tries again
        return;
    }
    Place(rt, {f.left, f.bottom}, {f.right, f.top});
    remembered_ = true;
    lastSafeArea_ = safe;
    lastWidth_ = w;
    lastHeight_ = h;
    lastOrientation_ = engine::Screen::orientation();
}

void SafeAreaFitter::OnEnable() { Apply(); }

void SafeAreaFitter::Update() {
    if (remembered_ && SameRect(engine::Screen::safeArea(), lastSafeArea_) && engine::Screen::width() == lastWidth_ &&
        engine::Screen::height() == lastHeight_ && engine::Screen::orientation() == lastOrientation_)
        return;
    Apply();
}

void NotchFill::Apply() {
    auto* rt = engine::RectTransform::Of(gameObject());
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (!rt || w < 1 || h < 1) return;
    lastSafeArea_ = engine::Screen::safeArea();
    lastWidth_ = w;
    lastHeight_ = h;
    Fractions f = SafeFractions(lastSafeArea_, static_cast<float>(w), static_cast<float>(h));
    // The strip keeps its previous place when the fractions are unusable.
    if (!f.finite()) return;
    switch (edge) {
    // With a top fraction of 0.95 the strip covers the upper 5 percent; at 1 it has no height and
    // shows nothing.
    case Edge::Top: Place(rt, {0, f.top}, {1, 1}); break;
    case Edge::Bottom: Place(rt, {0, 0}, {1, f.bottom}); break;
    case Edge::Left: Place(rt, {0, 0}, {f.left, 1}); break;
    case Edge::Right: Place(rt, {f.right, 0}, {1, 1}); break;
    }
}

void NotchFill::OnEnable() { Apply(); }

void NotchFill::Update() {
    if (engine::Screen::width() < 1 || engine::Screen::height() < 1) return;
    if (SameRect(engine::Screen::safeArea(), lastSafeArea_) && engine::Screen::width() == lastWidth_ &&
        engine::Screen::height() == lastHeight_)
        return;
    Apply();
}
