#pragma once
// Collecting pickups on the field by touch: a tap, or a finger or mouse
// dragged across the field, collects the pickup under it or the nearest one
// within a small magnet radius. The same lookup is offered as TryCollect.
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
class Collider2D;
}  // namespace engine

class CollectorInput : public SingletonBehaviour<CollectorInput> {
public:

    float magnetRadius = 0.2f;  // world units
    int collectableLayer = 0;   // layer mask of collectable colliders
    bool isDragging = false;
    engine::Ref<engine::Camera> cam;

    // Collects at a world point; false when nothing collectable was found there.
    bool TryCollect(engine::Vector2 point);
    // Hands one collider's object to its collectable (coin, chest, sandglass, goblin: ICollectable).
    static void CollectOne(engine::Collider2D* collider);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CollectAtScreen(engine::Vector2 screen);

    std::vector<engine::Collider2D*> hits_ = std::vector<engine::Collider2D*>(32);
};
