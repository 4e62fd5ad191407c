#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

enum class CapsuleDirection2D { Vertical, Horizontal };

// A capsule fitting the given size: the short side is the diameter of its
// round ends. A capsule with equal sides is a circle.
class CapsuleCollider2D final : public Cloneable<CapsuleCollider2D, Collider2D> {
public:
    Vector2 size{0.5f, 1};
    CapsuleDirection2D direction = CapsuleDirection2D::Vertical;

    ColliderShape shapeType() const override { return ColliderShape::Capsule; }
    shape2d::Shape WorldShape() const override;
    std::array<float, 3> ShapeInputs() const override {
        return {size.x, size.y, direction == CapsuleDirection2D::Vertical ? 0.0f : 1.0f};
    }
};

}  // namespace engine
