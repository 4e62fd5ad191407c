#pragma once
// One pointer's state as its handlers see it: the mouse (pointerId -1) or a
// finger (its finger id).
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;
class Canvas;

struct PointerHit {
    Ref<GameObject> gameObject;  // what the pointer is over (widget or world object)
    bool isUi = false;
    Canvas* canvas = nullptr;    // the widget's canvas; nullptr for world objects
    Vector2 screenPosition{};
    Vector2 worldPosition{};     // through the main camera (world hits)
    explicit operator bool() const { return gameObject != nullptr; }
};

struct PointerEventData {
    static constexpr int kMouseId = -1;

    int pointerId = kMouseId;
    bool isTouch = false;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    Vector2 scrollDelta{};
    PointerHit current;      // under the pointer now
    PointerHit pressHit;     // under the pointer when it went down
    Ref<GameObject> pointerEnter;  // the object the pointer is over (hover)
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;   // the object that takes drags
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;  // a handler may clear it at press time to drag at once
    int clickCount = 0;
    float clickTime = 0;
};

}  // namespace engine
