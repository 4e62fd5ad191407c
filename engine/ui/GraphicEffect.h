#pragma once
// Copies of a graphic drawn behind it: a drop shadow or an outline.
//
// Renderers draw the graphic once per offset (in canvas units, scaled like
// the graphic) in effectColor before drawing the graphic itself.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"

namespace engine {

class GraphicEffect : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;  // multiply effectColor's alpha by the graphic's

    virtual std::vector<Vector2> Offsets() const = 0;
};

// One copy at effectDistance.
class Shadow final : public Cloneable<Shadow, GraphicEffect> {
public:
    std::vector<Vector2> Offsets() const override { return {effectDistance}; }
};

// Four copies at the diagonal offsets of effectDistance.
class Outline final : public Cloneable<Outline, GraphicEffect> {
public:
    std::vector<Vector2> Offsets() const override {
        Vector2 d = effectDistance;
        return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    }
};

}  // namespace engine
