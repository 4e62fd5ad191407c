#pragma once
// A coloured box, optionally showing a sprite, optionally partly filled.
//
// The sprite is named, not held: renderers look spriteName up in their atlas
// (an empty name draws a plain box of color). Filled images show fillAmount
// of the box along fillMethod, starting at fillOrigin; FillPolygon gives that
// shape for drawing.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiMaterial.h"

namespace engine {

class Image final : public Cloneable<Image, Graphic> {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin per method:
    //   Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    //   Radial90 (the corner the fan turns about): 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    //   Radial180 (the edge): 0 bottom, 1 left, 2 top, 3 right.
    //   Radial360 (where the sweep starts): 0 bottom, 1 right, 2 top, 3 left.

    std::string spriteName;
    bool preserveAspect = false;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    // Shared by pointer; none draws the plain image.
    std::shared_ptr<UiMaterial> material;

    // The box to draw in, local units: the whole rect, or with preserveAspect
    // the largest centred box of the sprite's aspect (width / height).
    Rect DrawRect(float spriteAspect) const;
    // The same inside a given box of this widget (the one the last layout pass left).
    Rect DrawRectWithin(Rect box, float spriteAspect) const;
    // The visible part as a polygon in 0..1 coordinates of the draw box,
    // counter-clockwise. Radial fills are triangle fans about the first point.
    // Empty when nothing shows.
    std::vector<Vector2> FillPolygon() const;
};

}  // namespace engine
