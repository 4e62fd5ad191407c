#pragma once
// A body that moves its object on the fixed step.
//
// Kinematic bodies are moved by code (transform, MovePosition or velocity);
// dynamic bodies also fall by the world's gravity times their gravityScale, and
// integrate velocity and angular velocity each fixed step. Neither kind is pushed
// by contacts: the physics reports triggers, and a dynamic body's solid collider
// touching another solid one (OnCollisionEnter2D).
#include "engine/core/GameObject.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic };

// Recorded for the game (fast play asks for continuous checks); the trigger step
// here treats both modes alike.
enum class CollisionDetectionMode2D { Discrete, Continuous };

class Rigidbody2D final : public Cloneable<Rigidbody2D> {
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    Vector2 velocity{};           // world units per second
    float angularVelocity = 0;    // degrees per second
    float gravityScale = 1;       // dynamic bodies only
    CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Discrete;

    Vector2 position() const;
    float rotation() const;
    // Moves there on the next fixed step instead of integrating velocity.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics2D;
    friend struct PhysicsWorld;
    bool hasMoveTarget_ = false;
    Vector2 moveTarget_{};
    bool hasRotationTarget_ = false;
    float rotationTarget_ = 0;
    bool registered_ = false;
    size_t bodySlot_ = 0;  // its place in the world's body list while registered
};

}  // namespace engine
