#pragma once
// Base of the 2D colliders: circle, box and capsule.
//
// A collider takes part in physics while it is enabled and its object is
// active. Its shape follows the object's transform (position, z rotation and
// scale). A pair of colliders produces trigger calls (OnTriggerEnter2D /
// Stay2D / Exit2D on the components of both objects) when at least one of
// them is a trigger and at least one has a Rigidbody2D on its object or a
// parent. See docs/engine/physics.md for the delivery rules.
#include <array>
#include <cstring>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Shape2D.h"

namespace engine {

class Rigidbody2D;

enum class ColliderShape { Circle, Box, Capsule };

struct ColliderDistance2D {
    bool isValid = false;
    float distance = 0;  // between the surfaces; negative when they overlap
    Vector2 pointA, pointB;
    Vector2 normal;      // from A towards B
    bool isOverlapped() const { return isValid && distance < 0; }
};

class Collider2D : public Component {
    // The bulky kept shapes first, so that the public settings, what the physics
    // sync compares every step and the derived class's own settings (radius, size)
    // come together in the object's last lines: a standing collider's sync reads
    // two of them.
    // As of the last step that saw it registered, while some filter stood: its world
    // shape then (with stepSeen_ and the rest below). Only the physics world's reference
    // mode (Physics2D::SetReadAllEachSync) keeps these; the proxies keep them otherwise.
    shape2d::Shape stepShape_;
    // The world shape and its box as the physics world last derived them.
    shape2d::Shape shape_;
    shape2d::Aabb shapeBox_;
    Ref<GameObject> onlyWith_;

public:
    Collider2D() = default;
    Collider2D(const Collider2D& other);
    ~Collider2D() override;

    bool isTrigger = false;
    Vector2 offset{};  // local offset of the shape's centre

    virtual ColliderShape shapeType() const = 0;

    // The body this collider moves with: on its object or the nearest parent.
    Rigidbody2D* attachedRigidbody() const;
    int layer() const;
    // World-space box around the shape as the transform stands now.
    Bounds bounds() const;
    // Whether a world point lies inside (or on) the shape; spawn areas use it.
    bool OverlapPoint(Vector2 worldPoint) const;
    // The point itself when inside, else the nearest point on the surface.
    Vector2 ClosestPoint(Vector2 worldPoint) const;
    ColliderDistance2D Distance(const Collider2D& other) const;
    // Whether the two shapes overlap or touch right now.
    bool IsTouching(const Collider2D& other) const;
    // IsTouching, or (distance > 0) surfaces at most `distance` apart. Each shape is
    // built once and boxes further apart than that are passed over: for reach checks
    // made every step.
    bool IsWithin(const Collider2D& other, float distance) const;

    // World-space geometry from the current transform (physics internals).
    virtual shape2d::Shape WorldShape() const = 0;
    // The shape's own settings besides offset (physics internals): the world
    // shape is derived again when these, the offset or the transform change.
    virtual std::array<float, 3> ShapeInputs() const = 0;
    // WorldShape, or the one the physics world keeps while nothing it was derived
    // from has changed since (the same shape, without deriving it again).
    shape2d::Shape CurrentShape(shape2d::Aabb* box = nullptr) const;

    // Pairs with the colliders on `target` alone while that object lives (a
    // destroyed target, or null, pairs with everything again), among colliders on
    // `layers`; an object that hears this collider's layer still pairs as ever. For
    // a projectile that acts on one object only: the crowd it flies through makes
    // no contacts with it. The promise is the caller's: this collider's handlers
    // do nothing with any other contact. Overlaps it passed by while the filter
    // stood count as already entered once it lifts, so nothing it was already
    // inside enters on the step after; a change is read at the next step.
    void SetPairsOnlyWith(GameObject* target, int layers = -1);
    GameObject* pairsOnlyWith() const { return onlyWith_.get(); }
    // While *flag is true, the stays of this collider's contacts are not delivered to
    // its own object's handlers (the other side hears them as ever). For a listener
    // that ignores stays in some state of its own (an enemy already attacking the
    // wall it stands at): the promise is the caller's that none of its object's stay
    // handlers acts then. The flag must stay valid while the collider is registered;
    // registering again forgets it, and null turns it off.
    void QuietStaysWhile(const bool* flag) { quietStaysWhile_ = flag; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics2D;
    friend struct PhysicsWorld;
    bool registered_ = false;        // in the physics world
    bool shapeKnown_ = false;        // shape_ derived for shapeStamp_ and shapeInputs_
    // Its transform or one above it changed since its last sync (the transforms list
    // their changes): only then is its transform read.
    bool moved_ = true;
    // A body above or on its object came or went, or its parents changed, since its
    // body was last looked up (cachedBody_).
    bool bodyStale_ = true;
    uint32_t proxyIndex_ = 0;        // place in the world as of its last sync
    int32_t joinSlot_ = -1;          // place among those registered since that sync, if one
    int onlyLayers_ = 0;
    // As of the last step that saw it registered, while some filter stood: that
    // step and its own filter then.
    int stepOnlyId_ = 0;
    uint64_t shapeStamp_ = 0;
    uint64_t stepSeen_ = 0;
    std::array<float, 5> shapeInputs_{};
    Rigidbody2D* cachedBody_ = nullptr;
    const bool* quietStaysWhile_ = nullptr;
    // The next registered collider on the same object (GameObject keeps the first).
    Collider2D* nextOnObject_ = nullptr;
    int stepOnlyLayers_ = 0;
    // The step its registration first counts for (PhysicsWorld::Epoch when it registered).
    uint64_t registeredAt_ = 0;
    // The offset and ShapeInputs, as the kept shape's key holds them.
    std::array<float, 5> ShapeKeyInputs() const {
        const auto own = ShapeInputs();
        return {offset.x, offset.y, own[0], own[1], own[2]};
    }
    // Whether shape_ is the shape for this transform stamp and these inputs.
    // Bitwise, so a NaN setting still counts as unchanged.
    bool KeptShapeHolds(uint64_t stamp, const std::array<float, 5>& inputs) const {
        return shapeKnown_ && stamp == shapeStamp_ && std::memcmp(&inputs, &shapeInputs_, sizeof inputs) == 0;
    }
};

}  // namespace engine
