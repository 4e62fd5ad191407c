/*
 * Derives the world shapes of circles, boxes and capsules from their transforms and answers
 * geometric questions about them. Enabling and disabling moves a collider in and out of Physics2D,
 * whose sync fills the kept shape. CurrentShape reuses that shape while its transform stamp and
 * settings still match, and otherwise derives one without storing it.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

Vector2 ShapeCenter(const Transform& t, Vector2 offset) {
    return offset == Vector2{} ? Vector2(t.position()) : Vector2(t.TransformPoint(offset));
}

}  // namespace

// Registration, the kept shape, the pair filter and the quiet flag are not copied: a copy starts
// with their defaults and registers for itself.
Collider2D::Collider2D(const Collider2D& other) : Component(other), isTrigger(other.isTrigger), offset(other.offset) {}

Collider2D::~Collider2D() = default;

void Collider2D::SetPairsOnlyWith(GameObject* target, int layers) {
    onlyWith_ = target;
    // Zero layers is how the physics sync recognises that no filter stands, so a null target
    // clears them too.
    onlyLayers_ = target ? layers : 0;
}

void Collider2D::OnEnable() { Physics2D::Register(this); }
void Collider2D::OnDisable() { Physics2D::Unregister(this); }
// Twice: a collider still in takes its exits first; the call on a collider out
// drops exits still waiting to name it, as it is about to be freed.
void Collider2D::OnDestroy() {
    Physics2D::Unregister(this);
    Physics2D::Unregister(this);
}

// Climbs from the collider's own object to the root and takes the first active body. A disabled
// one is passed over, so a body further up can take its place.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (GameObject* g = gameObject(); g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
        if (auto* b = g->GetComponent<Rigidbody2D>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

int Collider2D::layer() const { return gameObject() ? gameObject()->layer() : 0; }

shape2d::Shape Collider2D::CurrentShape(shape2d::Aabb* box) const {
    if (shapeKnown_ && KeptShapeHolds(transform().WorldChangeStamp(), ShapeKeyInputs())) {
        if (box) *box = shapeBox_;
        return shape_;
    }
    shape2d::Shape s = WorldShape();
    if (box) *box = s.Bounds();
    return s;
}

Bounds Collider2D::bounds() const {
    shape2d::Aabb box;
    CurrentShape(&box);
    return Bounds::MinMax(box.min, box.max);
}

bool Collider2D::OverlapPoint(Vector2 p) const { return shape2d::ContainsPoint(WorldShape(), p); }

Vector2 Collider2D::ClosestPoint(Vector2 p) const { return shape2d::ClosestPoint(WorldShape(), p); }

ColliderDistance2D Collider2D::Distance(const Collider2D& other) const {
    auto c = shape2d::Distance(CurrentShape(), other.CurrentShape());
    ColliderDistance2D d;
    d.isValid = true;
    d.distance = c.distance;
    d.pointA = c.pointA;
    d.pointB = c.pointB;
    d.normal = c.normal;
    return d;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return this != &other && shape2d::Overlaps(CurrentShape(), other.CurrentShape());
}

bool Collider2D::IsWithin(const Collider2D& other, float distance) const {
    shape2d::Aabb boxA, boxB;
    const shape2d::Shape a = CurrentShape(&boxA), b = other.CurrentShape(&boxB);
    // A margin over the reach so that rounding never passes over a pair the exact tests accept.
    const float reach = std::max(0.0f, distance) + 1e-3f;
    if (boxA.min.x - boxB.max.x > reach || boxB.min.x - boxA.max.x > reach || boxA.min.y - boxB.max.y > reach ||
        boxB.min.y - boxA.max.y > reach)
        return false;
    if (this != &other && shape2d::Overlaps(a, b)) return true;
    return distance > 0.0f && shape2d::Distance(a, b).distance <= distance;
}

shape2d::Shape CircleCollider2D::WorldShape() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    // A circle cannot become an ellipse, so the larger scale wins, sign dropped: radius 0.5 under
    // scale (2, -3) becomes 1.5.
    return shape2d::MakeCircle(ShapeCenter(t, offset), radius * std::max(std::fabs(s.x), std::fabs(s.y)));
}

shape2d::Shape BoxCollider2D::WorldShape() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    Vector2 half{size.x * 0.5f * std::fabs(s.x), size.y * 0.5f * std::fabs(s.y)};
    return shape2d::MakeBox(ShapeCenter(t, offset), half, t.rotationZ());
}

shape2d::Shape CapsuleCollider2D::WorldShape() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    bool vertical = direction == CapsuleDirection2D::Vertical;
    float radius = (vertical ? w : h) * 0.5f;
    // Half the distance between the centres of the round ends. A vertical 0.5 by 1 capsule at unit
    // scale has radius 0.25 and halfLen 0.25, so it spans 1 in all. At 2 by 1 the difference is
    // negative, and the clamp leaves a circle of radius 1.
    float halfLen = std::max(0.0f, (vertical ? h : w) * 0.5f - radius);
    Vector2 axis = vertical ? Vector2(t.up()) : Vector2(t.right());
    Vector2 c = ShapeCenter(t, offset);
    return shape2d::MakeCapsule(c - axis * halfLen, c + axis * halfLen, radius);
}

}  // namespace engine
