#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

// A box of the given size around offset, turned with the object.
class BoxCollider2D final : public Cloneable<BoxCollider2D, Collider2D> {
public:
    Vector2 size{1, 1};

    ColliderShape shapeType() const override { return ColliderShape::Box; }
    shape2d::Shape WorldShape() const override;
    std::array<float, 3> ShapeInputs() const override { return {size.x, size.y, 0}; }
};

}  // namespace engine
