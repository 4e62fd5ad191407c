#pragma once
// The 2D trigger world: the fixed-step simulation and every query.
//
// Queries write into the caller's buffer and return how many they wrote (at
// most the buffer's size). Results come in a stable order: overlap queries by
// collider creation order (instance id), ray casts nearest first with ties in
// creation order. Every query takes a layer mask (LayerMask::GetMask).
//
// Shapes follow the transforms: with autoSyncTransforms on (the default) each
// query sees objects where code just moved them; turn it off and call
// SyncTransforms() when many queries run between moves.
#include <limits>
#include <span>

#include "engine/math/Vector.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"

namespace engine {

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point{};
    Vector2 normal{};
    float distance = 0;
    float fraction = 0;  // distance / the cast's length
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // --- overlap queries ---
    static int OverlapPoint(Vector2 point, std::span<Collider2D*> results, int layerMask = LayerMask::Everything);
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::Everything);
    static int OverlapCircle(Vector2 center, float radius, std::span<Collider2D*> results,
                             int layerMask = LayerMask::Everything);
    static Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = LayerMask::Everything);
    // A box of the given full size turned by angle degrees.
    static int OverlapBox(Vector2 center, Vector2 size, float angle, std::span<Collider2D*> results,
                          int layerMask = LayerMask::Everything);
    static Collider2D* OverlapBox(Vector2 center, Vector2 size, float angle, int layerMask = LayerMask::Everything);
    // Colliders overlapping the given one (itself excluded).
    static int OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                               int layerMask = LayerMask::Everything);
    // Every enabled collider on the masked layers.
    static int GetColliders(std::span<Collider2D*> results, int layerMask = LayerMask::Everything);
    static int ColliderCount();

    // --- casts and pair tests ---
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int layerMask = LayerMask::Everything);
    static int RaycastAll(Vector2 origin, Vector2 direction, float distance, std::span<RaycastHit2D> results,
                          int layerMask = LayerMask::Everything);
    static bool IsTouching(const Collider2D& a, const Collider2D& b);
    static ColliderDistance2D Distance(const Collider2D& a, const Collider2D& b);
    static Vector2 ClosestPoint(Vector2 point, const Collider2D& collider);

    // --- simulation ---
    // One step: move bodies, find trigger contacts, deliver enter/stay/exit, then
    // collision enters of dynamic bodies' solid colliders against solid colliders.
    // The frame loop calls it after FixedUpdate while autoSimulation is on.
    static void Simulate(float deltaSeconds);
    static void SyncTransforms();
    // From inside an OnTriggerEnter2D: the object hearing that enter hears no stays of
    // the contact (the other side still does). For a listener whose stays never act on
    // that other collider; the promise is the caller's. Elsewhere it does nothing. A
    // change of any handlers or layers may deliver them again, which such a listener
    // ignores as ever.
    static void QuietStaysOfThisEnter();
    static bool autoSimulation();
    static void SetAutoSimulation(bool on);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool on);
    // Side of a broad-phase grid cell in world units (default 2).
    static float cellSize();
    static void SetCellSize(float size);
    // Trigger contacts alive after the last step (diagnostics and tests).
    static int ContactCount();
    // World gravity in units per second squared (default (0, -9.81)); dynamic bodies
    // gain it times their gravityScale each step.
    static Vector2 gravity();
    static void SetGravity(Vector2 g);
    // Solid pairs touching after the last step (diagnostics and tests).
    static int CollisionCount();

    // --- layer collision matrix ---
    // Whether objects on the two layers may pair in the simulation at all (both
    // orders; a layer with itself too). Every pair may by default. Queries keep
    // using their own masks.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Forgets colliders, contacts and settings (the engine's reset calls it).
    static void Reset();
    // Tests: each sync lays the colliders out afresh, derives every shape, looks up every
    // body and builds the whole broad phase again instead of only what changed: the reference the shortcuts must
    // match. Cleared by Reset.
    static void SetReadAllEachSync(bool on);

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    static void Register(Collider2D* c);
    static void Unregister(Collider2D* c);
    static void RegisterBody(Rigidbody2D* b);
    static void UnregisterBody(Rigidbody2D* b);
};

}  // namespace engine
