/*
 * Holds requested moves for the fixed step to pick up, and enters or leaves the world's body list
 * as the component is enabled, disabled or destroyed.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/physics/Physics2D.h"

namespace engine {

// Pending moves, registered_ and bodySlot_ keep their defaults, so a copy never claims the
// original's place in the body list.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Cloneable(other), bodyType(other.bodyType), velocity(other.velocity), angularVelocity(other.angularVelocity),
      gravityScale(other.gravityScale),
      collisionDetectionMode(other.collisionDetectionMode) {}

Vector2 Rigidbody2D::position() const { return transform().position(); }
float Rigidbody2D::rotation() const { return transform().rotationZ(); }

void Rigidbody2D::MovePosition(Vector2 target) {
    hasMoveTarget_ = true;
    moveTarget_ = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    hasRotationTarget_ = true;
    rotationTarget_ = degrees;
}

void Rigidbody2D::OnEnable() { Physics2D::RegisterBody(this); }
void Rigidbody2D::OnDisable() { Physics2D::UnregisterBody(this); }
void Rigidbody2D::OnDestroy() { Physics2D::UnregisterBody(this); }

}  // namespace engine
