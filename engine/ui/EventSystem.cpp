/*
 * Routes mouse, touch and scroll input to pointer handlers on widgets and, when a world mask is
 * set, on objects with colliders. Process walks the frame's events in order and keeps one record
 * per pointer. Move finds what lies beneath the pointer, sends enter and exit and advances a drag;
 * Press chooses the objects that take part in the gesture; Release sends them up, click and end
 * drag. Press and Release read the hit that Move stored, so Move has to run before them. Handlers
 * may destroy objects, so targets are kept as references and read again between steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <map>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

// Lives across frames, because a gesture spans several of them. The mouse has one record and each
// touch id has its own.
struct PointerState {
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;  // pointerEnter and its parents, leaf first
    // Object of the latest press. It outlasts pointerPress, which Release clears, so the next
    // press can tell whether it repeats on the same object.
    Ref<GameObject> lastPress;
    bool removeNextFrame = false;
};

struct SystemState {
    std::map<int, PointerState> pointers;
    Ref<GameObject> selected;
    // Zero turns hit testing of world colliders off.
    int worldMask = 0;
    float dragThreshold = 10;
    bool enabled = true;
};

SystemState& S() {
    static SystemState s;
    return s;
}

FrameHook routeHook(FramePhase::Input, "EventSystem.Process", [] { EventSystem::Process(); }, 100);
ResetHook routeReset("EventSystem.Reset", [] { EventSystem::Reset(); });

GameObject* Parent(GameObject* g) { return g->transform().parent() ? g->transform().parent()->gameObject() : nullptr; }

// Calls fn on every enabled component of g implementing I; false when none does.
template <class I, class Fn>
bool Execute(GameObject* g, Fn&& fn) {
    if (!g || !g->IsAlive()) return false;
    // The targets are collected before the first call, since a handler may add or destroy
    // components and upset a walk over the live list. Each one is checked again just before its
    // turn, so a component that an earlier handler disabled or destroyed is skipped.
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        any = true;
        // A handler that throws is logged and the remaining handlers still run. It counts as
        // having handled the event, because any is set before the call.
        try {
            fn(*dynamic_cast<I*>(c));
        } catch (const std::exception& e) {
            Log::Error("Exception in " + c->TypeName() + " pointer handler: " + e.what());
        }
    }
    return any;
}

// A disabled component does not count, so an object whose only handler is switched off lets the
// event go on to its parents.
template <class I>
bool Handles(GameObject* g) {
    for (auto& c : g->components())
        if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

template <class I>
GameObject* GetEventHandler(GameObject* g) {
    for (; g; g = Parent(g))
        if (Handles<I>(g)) return g;
    return nullptr;
}

// The handler may destroy its own object: the answer is a checked reference.
template <class I, class Fn>
Ref<GameObject> ExecuteHierarchy(GameObject* g, Fn&& fn) {
    // Bubbling ends at the nearest object with an enabled handler; its parents hear nothing.
    Ref<GameObject> target = GetEventHandler<I>(g);
    if (target) Execute<I>(target.get(), fn);
    return target;
}

// --- hit testing -------------------------------------------------------------------

bool InsideCached(const RectTransform& rt, Vector2 canvasPoint) {
    // The point is taken back into the widget's own space, so a turned or scaled widget is tested
    // against its plain rectangle. Edges count as inside. A matrix that cannot be inverted hits
    // nothing.
    UiAffine inv;
    if (!rt.canvasMatrix().Invert(inv)) return false;
    Vector2 p = inv.Apply(canvasPoint);
    Rect r = rt.computedRect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// The walk starts at the parent, so a mask on g itself does not limit g. With nested masks the
// point must lie inside all the enabled ones.
bool InsideMasks(GameObject* g, Vector2 canvasPoint) {
    for (GameObject* p = Parent(g); p; p = Parent(p)) {
        auto* rt = RectTransform::Of(p);
        auto* m = rt ? rt->parts().mask : nullptr;
        if (m && m->enabled() && !InsideCached(*rt, canvasPoint)) return false;
    }
    return true;
}

// Canvases that take the pointer first come first. Kept between queries (they
// never nest), so the hover test of every frame allocates nothing.
const std::vector<Canvas*>& HitOrder() {
    static std::vector<Canvas*> overlay, world;
    // Clearing keeps the vectors' capacity. The returned list is overwritten by the next call, so
    // callers must not hold on to it.
    overlay.clear();
    world.clear();
    for (Canvas* c : Canvas::All()) {
        // Canvases that draw inline with their parent are left out here, as only sorting roots are
        // entries of their own.
        if (!c->isActiveAndEnabled() || !c->isSortingRoot()) continue;
        (c->rootCanvas()->renderMode == RenderMode::WorldSpace ? world : overlay).push_back(c);
    }
    // Higher order first, then the most recently enabled. Overlay canvases with orders 0 and 5 and
    // a world canvas with order 100 come out as 5, 0, 100, because the world list is appended
    // after the overlays whatever its orders are.
    auto top = [](const Canvas* a, const Canvas* b) {
        if (a->clampedSortingOrder() != b->clampedSortingOrder()) return a->clampedSortingOrder() > b->clampedSortingOrder();
        return a->enableSequence() > b->enableSequence();
    };
    // Enable sequences are unique, so the order is total and a plain sort (no heap buffer) gives it.
    std::sort(overlay.begin(), overlay.end(), top);
    std::sort(world.begin(), world.end(), top);
    overlay.insert(overlay.end(), world.begin(), world.end());
    return overlay;
}

// Creates the record on first use. std::map leaves references to existing entries valid when
// others are inserted, so a caller can keep the result while more pointers appear.
PointerState& P(int id) {
    auto& p = S().pointers[id];
    p.data.pointerId = id;
    return p;
}

// --- routing ---------------------------------------------------------------------------

void HandleEnterExit(PointerState& ps, GameObject* target) {
    PointerEventData& e = ps.data;
    // If the hovered object was destroyed, pointerEnter reads as null and matches a null target.
    // The check on hovered keeps that case from returning early, so its surviving parents still
    // get their exit.
    if (e.pointerEnter.get() == target && (target || ps.hovered.empty())) return;
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = target; g; g = Parent(g)) chain.emplace_back(g);
    // The nearest object present in both the old and the new chain. It and its parents stay
    // hovered and hear nothing: moving from one button to another in the same panel sends exit to
    // the first button and enter to the second, but neither to the panel.
    GameObject* common = nullptr;
    for (auto& h : ps.hovered) {
        GameObject* g = h.get();
        if (g && std::any_of(chain.begin(), chain.end(), [g](const Ref<GameObject>& r) { return r.get() == g; })) {
            common = g;
            break;
        }
    }
    // The new state is stored before any handler runs, so handlers already see the new
    // pointerEnter. The loops walk local lists, which a handler cannot change.
    auto old = std::move(ps.hovered);
    ps.hovered = chain;
    e.pointerEnter = target;
    for (auto& h : old) {
        GameObject* g = h.get();
        if (!g) continue;
        if (g == common) break;
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    }
    for (auto& r : chain) {
        GameObject* g = r.get();
        if (!g) continue;
        if (g == common) break;
        Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
    }
}

void ProcessDrag(PointerState& ps) {
    PointerEventData& e = ps.data;
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    // With the default threshold of 10, a press at (100, 100) moved to (106, 108) has gone exactly
    // 10 and starts the drag. A handler can clear useDragThreshold after the press to start on the
    // first movement.
    if (!e.dragging && (!e.useDragThreshold || (e.position - e.pressPosition).Magnitude() >= S().dragThreshold)) {
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& x) { x.OnBeginDrag(e); });
        e.dragging = true;
    }
    if (!e.dragging) return;
    // A drag that starts elsewhere than the press cancels the click.
    if (e.pointerPress.get() != e.pointerDrag.get()) {
        // The pressed object gets its up now, because clearing pointerPress means Release will no
        // longer send it one.
        if (GameObject* press = e.pointerPress.get())
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& x) { x.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress.reset();
        e.rawPointerPress.reset();
    }
    // Read again, since the begin-drag or up handler may have destroyed the dragged object.
    if (GameObject* d = e.pointerDrag.get()) Execute<IDragHandler>(d, [&](IDragHandler& x) { x.OnDrag(e); });
}

// The delta is taken before the position is overwritten, and the hit is refreshed before enter,
// exit and drag handlers run, so they see the current one. A move of zero length sends no drag.
void Move(PointerState& ps, Vector2 pos) {
    PointerEventData& e = ps.data;
    e.delta = pos - e.position;
    e.position = pos;
    e.current = EventSystem::Raycast(pos);
    HandleEnterExit(ps, e.current.gameObject.get());
    if (e.pressed && e.delta != Vector2{}) ProcessDrag(ps);
}

void Press(PointerState& ps) {
    PointerEventData& e = ps.data;
    e.pressed = true;
    e.pressPosition = e.position;
    e.pressHit = e.current;
    e.eligibleForClick = true;
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    GameObject* hit = e.current.gameObject.get();

    // The nearest object upwards with an active Selectable becomes the selection; a press on
    // anything else clears it. This happens before the down handlers, so one of them can still
    // choose another selection.
    GameObject* selectable = nullptr;
    for (GameObject* g = hit; g && !selectable; g = Parent(g))
        if (auto* s = g->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) selectable = g;
    EventSystem::SetSelectedGameObject(selectable);

    Ref<GameObject> pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& x) { x.OnPointerDown(e); });
    // Without a down handler, the object that would take the click counts as pressed, so Release
    // can match it. The hit is read from e again rather than from the raw pointer above, as a down
    // handler may have destroyed that object.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(e.current.gameObject.get());
    float now = Time::unscaledTime();
    // Counts from press to press in unscaled time, so a paused game does not stretch the window.
    // Presses on one object at 0, 0.25 and 0.5 seconds count 1, 2 and 3; a gap of 0.3 or more
    // starts again at 1.
    if (pressed && ps.lastPress == pressed && now - e.clickTime < 0.3f)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.clickTime = now;
    e.pointerPress = pressed;
    e.rawPointerPress = e.current.gameObject;
    ps.lastPress = pressed;
    e.pointerDrag = GetEventHandler<IDragHandler>(e.current.gameObject.get());
    if (GameObject* d = e.pointerDrag.get())
        Execute<IInitializePotentialDragHandler>(d, [&](IInitializePotentialDragHandler& x) { x.OnInitializePotentialDrag(e); });
}

// Sends up, then click, then end drag, and clears the gesture last, so handlers still see it as
// pressed. A second release without a press does nothing.
void Release(PointerState& ps, bool allowClick) {
    PointerEventData& e = ps.data;
    if (!e.pressed) return;
    if (GameObject* press = e.pointerPress.get())
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& x) { x.OnPointerUp(e); });
    // The click needs the pressed object to be the click handler under the pointer now, so letting
    // go over another widget does not click. Both are looked up after the up handler, which may
    // have destroyed either.
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(e.current.gameObject.get());
    GameObject* press = e.pointerPress.get();
    if (allowClick && press && press == clickHandler && e.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& x) { x.OnPointerClick(e); });
    if (GameObject* d = e.pointerDrag.get(); d && e.dragging)
        Execute<IEndDragHandler>(d, [&](IEndDragHandler& x) { x.OnEndDrag(e); });
    e.pressed = false;
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress.reset();
    e.rawPointerPress.reset();
    e.pointerDrag.reset();
}

}  // namespace

// --- queries -----------------------------------------------------------------------------

PointerHit EventSystem::RaycastUI(Vector2 screen) {
    RectTransform::TrustedScope trust;
    Camera* cam = nullptr;
    bool camLooked = false;
    for (Canvas* c : HitOrder()) {
        bool world = c->rootCanvas()->renderMode == RenderMode::WorldSpace;
        Vector2 point = screen;
        if (world) {
            // The camera is looked up at most once per query, and only when a world canvas is
            // reached. Without one, world canvases cannot be hit.
            if (!camLooked) {
                cam = Camera::main();
                camLooked = true;
            }
            if (!cam) continue;
            point = cam->ScreenToWorldPoint(screen);
        }
        Graphic* top = UiDraw::TopmostGraphic(*c, [point](Graphic* g) {
            if (!g->raycastTarget || !g->isActiveAndEnabled()) return false;
            auto* rt = RectTransform::Of(g->gameObject());
            if (!rt || !InsideCached(*rt, point) || (g->maskable && !InsideMasks(g->gameObject(), point))) return false;
            return PanelGroup::EffectiveBlocksRaycasts(g->gameObject());
        });
        if (top) {
            PointerHit hit;
            hit.gameObject = top->gameObject();
            hit.isUi = true;
            hit.canvas = c;
            hit.screenPosition = screen;
            // For an overlay canvas this is the screen position itself; only world canvases
            // convert the point.
            hit.worldPosition = point;
            return hit;
        }
    }
    return {};
}

PointerHit EventSystem::RaycastWorld(Vector2 screen) {
    if (S().worldMask == 0) return {};
    Camera* cam = Camera::main();
    if (!cam) return {};
    Vector2 world = cam->ScreenToWorldPoint(screen);
    // The buffer has room for 32 colliders under the point.
    Collider2D* found[32];
    int n = Physics2D::OverlapPoint(world, found, S().worldMask);
    // Nearest the camera (lowest z) first; among equals the newest, which draws on top.
    Collider2D* best = nullptr;
    for (int i = 0; i < n; ++i) {
        Collider2D* c = found[i];
        if (!best) {
            best = c;
            continue;
        }
        float zc = c->transform().position().z, zb = best->transform().position().z;
        if (zc < zb || (zc == zb && c->GetInstanceID() > best->GetInstanceID())) best = c;
    }
    if (!best) return {};
    PointerHit hit;
    hit.gameObject = best->gameObject();
    hit.screenPosition = screen;
    hit.worldPosition = world;
    return hit;
}

// Colliders are tried only when no widget was hit, so the UI shields the world behind it.
PointerHit EventSystem::Raycast(Vector2 screen) {
    PointerHit ui = RaycastUI(screen);
    return ui ? ui : RaycastWorld(screen);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    auto it = S().pointers.find(pointerId);
    // The object is checked too, so a hit widget destroyed since the last hit test no longer
    // counts.
    return it != S().pointers.end() && it->second.data.current.isUi && it->second.data.current.gameObject;
}

// The result points into the stored record and must not be kept: it dies when a lifted finger's
// record is erased or on Reset.
const PointerEventData* EventSystem::Pointer(int pointerId) {
    auto it = S().pointers.find(pointerId);
    return it == S().pointers.end() ? nullptr : &it->second.data;
}

GameObject* EventSystem::currentSelectedGameObject() { return S().selected.get(); }
void EventSystem::SetSelectedGameObject(GameObject* g) { S().selected = g; }
int EventSystem::worldPointerMask() { return S().worldMask; }
void EventSystem::SetWorldPointerMask(int mask) { S().worldMask = mask; }
float EventSystem::dragThreshold() { return S().dragThreshold; }
// At 0 the first movement while pressed starts a drag.
void EventSystem::SetDragThreshold(float px) { S().dragThreshold = std::max(0.0f, px); }
bool EventSystem::enabled() { return S().enabled; }
void EventSystem::SetEnabled(bool on) { S().enabled = on; }

// Drops pointers and selection without sending up or exit, and returns the world mask, drag
// threshold and enabled flag to their defaults.
void EventSystem::Reset() { S() = SystemState{}; }

// --- the frame's events -------------------------------------------------------------------------

void EventSystem::Process() {
    auto& s = S();
    // Runs before the enabled check, so records of lifted fingers go away even while routing is
    // off.
    for (auto it = s.pointers.begin(); it != s.pointers.end();)
        it = it->second.removeNextFrame ? s.pointers.erase(it) : std::next(it);
    if (!s.enabled) return;

    const auto& events = Input::FrameEvents();
    bool pointerEvents = false, mouseEvents = false;
    for (auto& e : events) {
        bool mouse = e.type == InputEvent::Type::MouseMove || e.type == InputEvent::Type::MouseButton ||
                     e.type == InputEvent::Type::Scroll;
        mouseEvents = mouseEvents || mouse;
        pointerEvents = pointerEvents || mouse || e.type == InputEvent::Type::Touch;
    }
    // Hit tests read the layout: bring it up to date with this frame's tree. Marked
    // subtrees are enough (the frame's own pass lays out no more): a mouse moving over
    // the window would otherwise lay out every tree and walk every canvas each frame.
    if (pointerEvents) UiLayout::RunChanged();

    for (const auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::MouseMove: Move(P(PointerEventData::kMouseId), e.position); break;
            case InputEvent::Type::MouseButton: {
                auto& ps = P(PointerEventData::kMouseId);
                Move(ps, e.position);
                if (e.button != 0) break;  // only the primary button presses widgets
                // A repeated down during a press is ignored, so the gesture under way keeps its
                // objects.
                if (e.down && !ps.data.pressed) Press(ps);
                if (!e.down) Release(ps, true);
                break;
            }
            case InputEvent::Type::Scroll: {
                auto& ps = P(PointerEventData::kMouseId);
                // Set only for the length of the dispatch, so later events do not see an old
                // scroll. The target is the pointer's stored hit; no new hit test is made here.
                ps.data.scrollDelta = e.scroll;
                ExecuteHierarchy<IScrollHandler>(ps.data.current.gameObject.get(), [&](IScrollHandler& x) { x.OnScroll(ps.data); });
                ps.data.scrollDelta = {};
                break;
            }
            case InputEvent::Type::Touch: {
                auto& ps = P(e.button);
                ps.data.isTouch = true;
                // A finger that returns with the same id before the next frame keeps its record.
                ps.removeNextFrame = false;
                switch (e.phase) {
                    case TouchPhase::Began:
                        // Setting the position first makes the delta in Move zero; otherwise a new
                        // finger would seem to jump from the record's old position.
                        ps.data.position = e.position;
                        Move(ps, e.position);
                        if (!ps.data.pressed) Press(ps);
                        break;
                    case TouchPhase::Moved: Move(ps, e.position); break;
                    case TouchPhase::Stationary: break;
                    case TouchPhase::Ended:
                    case TouchPhase::Canceled:
                        // Moving first gives the up and click handlers the final position and hit.
                        // A canceled touch still gets its up and end drag, but no click.
                        Move(ps, e.position);
                        Release(ps, e.phase == TouchPhase::Ended);
                        // A lifted finger leaves whatever it was over, but the
                        // frame can still ask where it was.
                        {
                            PointerHit last = ps.data.current;
                            HandleEnterExit(ps, nullptr);
                            ps.data.current = last;
                        }
                        // The record stays until the next Process, so Pointer and IsPointerOverUI
                        // can still answer for this finger during the frame.
                        ps.removeNextFrame = true;
                        break;
                }
                break;
            }
            case InputEvent::Type::Key:
            case InputEvent::Type::Text: break;
        }
    }
    // A mouse standing still still sees widgets come and go beneath it
    // (a real mouse only: touches are routed as fingers).
    if (!mouseEvents && Input::mousePresent()) {
        auto& ps = P(PointerEventData::kMouseId);
        // Sets the hit directly instead of calling Move, so the delta stays untouched and no drag
        // is sent.
        ps.data.current = Raycast(Input::mousePosition());
        HandleEnterExit(ps, ps.data.current.gameObject.get());
    }
}

}  // namespace engine
