#pragma once
// A polyline through N points (world or local space), optionally closed,
// with a width and a colour running from start to end. With a material that
// has a sprite the line is textured: the sprite stretched once along its
// length (u) and once across it (v), moved by the material's texture offset
// and wrapped round, tinted by the line's colours times the material's.
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class LineRenderer : public Cloneable<LineRenderer, Renderer2D> {
public:
    bool loop = false;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    // With keys: the width along the line (0 at the first point, 1 at the last)
    // in place of start and end width; still times the multiplier.
    AnimationCurve widthCurve;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::shared_ptr<Material> material;  // null or no sprite: a plain strip

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with copies of the last point, or drops points from the end.
    void SetPositionCount(int count);
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }

    Rect bounds() const override;
    void Emit(DrawList& out) const override;

private:
    std::vector<Vector2> WorldPoints() const;
    void WorldPointsInto(std::vector<Vector2>& out) const;
    std::vector<Vector3> positions_;
};

}  // namespace engine
