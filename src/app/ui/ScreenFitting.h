#pragma once
// Small widgets that fit the interface to the phone: SafeAreaFitter keeps a
// rectangle inside the safe area (clear of notches and rounded corners), and
// NotchFill covers the strip between the safe area and one screen edge. Both
// re-apply when the safe area, the screen size or (for the fitter) the
// orientation changes.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/ui/Screen.h"

namespace engine {
class RectTransform;
}

class SafeAreaFitter : public engine::Behaviour<SafeAreaFitter> {
public:
    void Apply();
    void OnEnable() override;
    void Update() override;

private:
    // Enabling fits the box; its Update only follows a screen that changes size.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    bool remembered_ = false;
    engine::Rect lastSafeArea_{};
    int lastWidth_ = 0, lastHeight_ = 0;
    engine::ScreenOrientation lastOrientation_ = engine::ScreenOrientation::Portrait;
};

class NotchFill : public engine::Behaviour<NotchFill> {
public:
    enum class Edge { Top, Bottom, Left, Right };
    Edge edge = Edge::Top;

    void Apply();
    void OnEnable() override;
    void Update() override;

private:
    // A plain black box over the notch: its Update only follows the screen for the eye.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    engine::Rect lastSafeArea_{};
    int lastWidth_ = 0, lastHeight_ = 0;
};
