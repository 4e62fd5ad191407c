/*
 * Reads the first touch, or else the left mouse button, each frame and turns presses and drags on
 * the field into calls on the pickups they meet. Update decides whether the pointer counts and
 * keeps isDragging, CollectAtScreen converts the position to the world, TryCollect picks a
 * collider and CollectOne passes the tap to its ICollectable. isDragging is set by a press on the
 * field and carries the drag from frame to frame, so motion without such a press collects nothing.
 */
#include "app/ui/CollectorInput.h"

#include <limits>

#include "app/ui/ICollectable.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/EventSystem.h"

void CollectorInput::Awake() {
    if (!ClaimInstance()) return;
    if (!cam) cam = engine::Camera::main();
}

void CollectorInput::OnDestroy() {
    ReleaseInstance();
}

void CollectorInput::Update() {
    if (engine::Input::touchCount() > 0) {
        engine::Touch touch = engine::Input::GetTouch(0);
        if (engine::EventSystem::IsPointerOverUI(touch.fingerId)) {
            // A press that starts or ends on the interface is no drag of the field: a drag released
            // over a button must not leave the next press (begun on the interface) collecting.
            if (touch.phase != engine::TouchPhase::Moved && touch.phase != engine::TouchPhase::Stationary)
                isDragging = false;
            return;
        }
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                isDragging = true;
                CollectAtScreen(touch.position);
                break;
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary:
                if (isDragging) CollectAtScreen(touch.position);
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                isDragging = false;
                break;
        }
        // With a touch present the mouse is not looked at, so one press cannot be handled twice in
        // a frame.
        return;
    }
    // With the button neither pressed, let go nor held in a drag nothing changes, whatever
    // lies under the pointer: most frames look no further.
    const bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
    if (!down && !up && !(isDragging && engine::Input::GetMouseButton(0))) return;
    if (engine::EventSystem::IsPointerOverUI()) {
        if (down || up) isDragging = false;
        return;
    }
    if (down) {
        isDragging = true;
        CollectAtScreen(engine::Input::mousePosition());
    } else if (up) {
        isDragging = false;
    } else if (isDragging && engine::Input::GetMouseButton(0)) {
        CollectAtScreen(engine::Input::mousePosition());
    }
}

void CollectorInput::CollectAtScreen(engine::Vector2 screen) {
    // Looked up again because the main camera may have been absent in Awake or destroyed since.
    if (!cam) cam = engine::Camera::main();
    if (!cam) return;
    engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    TryCollect({world.x, world.y});
}

bool CollectorInput::TryCollect(engine::Vector2 point) {
    engine::Collider2D* chosen = engine::Physics2D::OverlapPoint(point, collectableLayer);
    // A direct hit wins outright; the magnet search runs when the point itself touches nothing.
    if (!chosen) {
        int count = engine::Physics2D::OverlapCircle(point, magnetRadius, hits_, collectableLayer);
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < count; ++i) {
            engine::Collider2D* c = hits_[static_cast<size_t>(i)];
            // Measured to the object's position, not the collider's edge: with hits 0.15 and 0.08
            // away the second wins, and on a tie the earlier one stays.
            float d = engine::Vector2::Distance(c->transform().position(), point);
            if (d < best) {
                best = d;
                chosen = c;
            }
        }
    }
    if (!chosen) return false;
    // True means a collider was found; CollectOne does nothing if its object carries no
    // ICollectable.
    CollectOne(chosen);
    return true;
}

void CollectorInput::CollectOne(engine::Collider2D* collider) {
    engine::GameObject* object = collider ? collider->gameObject() : nullptr;
    if (!object) return;
    if (auto* pickup = object->GetComponent<ICollectable>()) pickup->OnCollectedByTouch();
}
