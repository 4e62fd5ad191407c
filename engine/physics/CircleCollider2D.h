#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

// A circle; the radius scales with the larger of the object's x/y scale.
class CircleCollider2D final : public Cloneable<CircleCollider2D, Collider2D> {
public:
    float radius = 0.5f;

    ColliderShape shapeType() const override { return ColliderShape::Circle; }
    shape2d::Shape WorldShape() const override;
    std::array<float, 3> ShapeInputs() const override { return {radius, 0, 0}; }
};

}  // namespace engine
