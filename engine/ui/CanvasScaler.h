#pragma once
// How an overlay canvas maps its units to screen pixels.
//
// ConstantPixelSize uses scaleFactor as given. ScaleWithScreenSize scales from
// referenceResolution by the screen's width ratio, its height ratio, or a
// blend of the two in log space: matchWidthOrHeight 0 follows the width, 1
// the height. With screenMatchMode Expand it takes the smaller of the two ratios
// instead, so the whole reference box fits on any screen shape: a taller phone
// gains height, a wider one width, and nothing laid out for the reference width
// runs off the sides.
#include "engine/core/GameObject.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class CanvasScaler final : public Cloneable<CanvasScaler> {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

    float ComputeScaleFactor(Vector2 screenSize) const;

private:
    // Widgets ask several times a frame (two logarithms and a power each): the last
    // answer is kept with everything it came from.
    struct Answer {
        float match;
        ScreenMatchMode mode;
        Vector2 reference, screen;
        float value;
    };
    mutable Answer last_{};
    mutable bool hasLast_ = false;
};

}  // namespace engine
