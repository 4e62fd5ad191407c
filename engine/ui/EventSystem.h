#pragma once
// Routes pointers to widgets and to world objects.
//
// Each frame, after the input queue is applied, every mouse and touch event
// of the frame is replayed in order: the pointer is hit-tested against the
// canvases (overlay canvases by descending sorting order, then world-space
// canvases, the last-drawn widget first) and, when no widget takes it,
// against world colliders on worldPointerMask layers through the main
// camera. Down, up, click, enter, exit, begin-drag, drag, end-drag and scroll
// then go to the handlers (EventHandlers.h).
//
// A widget catches the pointer when it is a raycastTarget graphic, active
// and enabled, inside its rect masks, and every panel group above it blocks
// raycasts; a group with blocksRaycasts off lets the pointer through to
// whatever lies below, including the world.
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;

class EventSystem {
public:
    // Whether a pointer (the mouse by default, or a finger id) is over a widget.
    static bool IsPointerOverUI(int pointerId = PointerEventData::kMouseId);
    static const PointerEventData* Pointer(int pointerId);

    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* g);

    // Layers of world colliders that take pointer events (none by default).
    static int worldPointerMask();
    static void SetWorldPointerMask(int mask);
    // Pixels a pressed pointer must travel before a drag begins (default 10).
    static float dragThreshold();
    static void SetDragThreshold(float pixels);
    static bool enabled();
    static void SetEnabled(bool on);

    // What a screen point would hit now.
    static PointerHit Raycast(Vector2 screen);
    static PointerHit RaycastUI(Vector2 screen);
    static PointerHit RaycastWorld(Vector2 screen);

    // Routes this frame's pointer events; the frame loop calls it after input.
    static void Process();
    static void Reset();
};

}  // namespace engine
