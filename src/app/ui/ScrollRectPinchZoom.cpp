/*
 * Scales a target inside a scroll view from pinches, the wheel, buttons and a held direction, and
 * moves the content to match. Update reads the input, DesiredScale limits the wanted scale, and
 * ZoomAround applies it about a screen point; the wheel, button and hold steps then call
 * KeepInside. LateUpdate runs after that and eases an over-zoomed scale back to its limit.
 * ZoomAround corrects by moving the content, so the zoom target must be the content itself or lie
 * beneath it. The second class drags a widget by the point where it was grabbed.
 */
#include "app/ui/ScrollRectPinchZoom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"

using engine::Vector2;

void ScrollRectPinchZoom::Awake() {
    if (!scrollRect) scrollRect = gameObject()->GetComponent<engine::ScrollView>();
    if (!content)
        if (auto* view = scrollRect.get()) content = view->content();
    if (!zoomTarget) zoomTarget = content;
    if (auto* view = scrollRect.get())
        view_ = view->viewport();
    else
        view_ = gameObject()->GetComponent<engine::RectTransform>();

    auto centre = [](engine::RectTransform* rt) {
        // With pivot and anchors in the middle, scaling grows the box evenly and its anchored
        // position is measured from the parent's centre.
        rt->pivot = rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    };
    if (auto* c = content.get()) {
        centre(c);
        c->anchoredPosition = initialContentOffset;
    }
    if (auto* z = zoomTarget.get(); z && z != content.get()) centre(z);
    if (auto* in = zoomInButton.get()) buttons_ += in->onClick.Subscribe([this] { StepZoom(clickStep); });
    if (auto* out = zoomOutButton.get()) buttons_ += out->onClick.Subscribe([this] { StepZoom(-clickStep); });
}

// The button callbacks hold a bare this pointer, so they must be dropped before this component
// goes away.
void ScrollRectPinchZoom::OnDestroy() { buttons_.Clear(); }

float ScrollRectPinchZoom::CurrentScale() const {
    auto* z = zoomTarget.get();
    return z ? z->transform().localScale().x : 1.0f;
}

float ScrollRectPinchZoom::DesiredScale(float scale) const {
    // With limits 1 and 3 and elasticity 0.1 the scale may reach 0.9 to 3.3. The minimum must not
    // exceed the maximum, or std::clamp has undefined behaviour.
    if (useElasticEffect) return std::clamp(scale, minScale * (1 - elasticity), maxScale * (1 + elasticity));
    return std::clamp(scale, minScale, maxScale);
}

bool ScrollRectPinchZoom::IsInsideView(Vector2 screen, float inset) const {
    auto* view = view_.get();
    if (!view) return true;
    Vector2 local;
    if (!view->ScreenPointToLocalPoint(screen, local)) return false;
    const engine::Rect r = view->rect();
    return local.x >= r.xMin() + inset && local.x < r.xMax() - inset && local.y >= r.yMin() + inset &&
           local.y < r.yMax() - inset;
}

Vector2 ScrollRectPinchZoom::ClampIntoView(Vector2 screen) const {
    auto* view = view_.get();
    Vector2 local;
    if (!view || !view->ScreenPointToLocalPoint(screen, local)) return screen;
    const engine::Rect r = view->rect();
    const float inset = viewportEdgePadding;
    // The inner max keeps the upper bound from falling below the lower one in a narrow view: from
    // 0 to 10 with padding 8, both bounds become 8.
    local.x = std::clamp(local.x, r.xMin() + inset, std::max(r.xMin() + inset, r.xMax() - inset));
    local.y = std::clamp(local.y, r.yMin() + inset, std::max(r.yMin() + inset, r.yMax() - inset));
    return view->LocalToCanvasSpace(local);
}

Vector2 ScrollRectPinchZoom::ViewCenter() const {
    auto* view = view_.get();
    if (!view) return engine::Screen::size() * 0.5f;
    const engine::Rect r = view->rect();
    const Vector2 a = view->LocalToCanvasSpace({r.xMin(), r.yMin()});
    const Vector2 b = view->LocalToCanvasSpace({r.xMax(), r.yMax()});
    return (a + b) * 0.5f;
}

// A move in canvas space (screen pixels) becomes a move of the content's
// anchored position in its parent's units.
void ScrollRectPinchZoom::MoveContent(Vector2 canvasDelta) {
    auto* c = content.get();
    if (!c) return;
    engine::RectTransform* parent = c->parentRect();
    if (!parent) {
        c->anchoredPosition += canvasDelta;
        return;
    }
    // Converting both points and subtracting cancels the parent's own position and leaves its
    // scale: under a parent scaled by 2, a 100 pixel move becomes 50 units.
    Vector2 a, b;
    if (!parent->ScreenPointToLocalPoint({0, 0}, a) || !parent->ScreenPointToLocalPoint(canvasDelta, b)) return;
    c->anchoredPosition += b - a;
}

// Notes where a point of the target appears, rescales, and moves the content by the difference.
// With the pivot at pixel 100 and the finger at 300, going from scale 1 to 1.5 would carry the
// point to 400, so the content moves by -100. The three axes get the same scale, which is why
// CurrentScale may read x alone.
void ScrollRectPinchZoom::ZoomAround(Vector2 screen, float scale) {
    auto* z = zoomTarget.get();
    if (!z || !content) return;
    if (CurrentScale() == 0) return;
    Vector2 local;
    if (!z->ScreenPointToLocalPoint(screen, local)) return;
    const Vector2 before = z->LocalToCanvasSpace(local);
    z->transform().SetLocalScale({scale, scale, scale});
    const Vector2 after = z->LocalToCanvasSpace(local);
    MoveContent(before - after);  // the point under the finger stays put
    if (redrawContentLines) redrawContentLines();
}

void ScrollRectPinchZoom::KeepInside() {
    auto* z = zoomTarget.get();
    auto* view = view_.get();
    if (!z || !view || !content) return;
    engine::Vector3 corners[4];
    z->GetWorldCorners(corners);
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const auto& corner : corners) {
        Vector2 p;
        if (!view->ScreenPointToLocalPoint({corner.x, corner.y}, p)) return;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const engine::Rect r = view->rect();
    // Returns the shift for one axis. In a view from 0 to 100, bounds of 10 to 150 give -10 and
    // bounds of -80 to 90 give 10, closing the gap at that edge. Smaller bounds of 20 to 60 give
    // 10 when centring is on.
    auto axis = [this](float boundsMin, float boundsMax, float viewMin, float viewMax) {
        if (centerWhenSmaller && boundsMax - boundsMin <= viewMax - viewMin)
            return (viewMin + viewMax) * 0.5f - (boundsMin + boundsMax) * 0.5f;
        if (boundsMin > viewMin) return viewMin - boundsMin;
        if (boundsMax < viewMax) return viewMax - boundsMax;
        return 0.0f;
    };
    const Vector2 shift{axis(lo.x, hi.x, r.xMin(), r.xMax()), axis(lo.y, hi.y, r.yMin(), r.yMax())};
    if (shift.x != 0 || shift.y != 0) {
        const Vector2 from = view->LocalToCanvasSpace({0, 0});
        const Vector2 to = view->LocalToCanvasSpace(shift);
        MoveContent(to - from);
    }
    if (redrawContentLines) redrawContentLines();
}

void ScrollRectPinchZoom::StepZoom(float step) {
    ZoomAround(ViewCenter(), DesiredScale(CurrentScale() + step));
    KeepInside();
}

void ScrollRectPinchZoom::EndPinch() {
    pinching_ = false;
    if (auto* view = scrollRect.get()) {
        view->SetEnabled(true);
        // A refused pinch saved no scroll position, so there is nothing to restore after it.
        if (restoreNormalizedOnPinchEnd && pinchValid_) view->SetNormalizedPosition(savedNormalized_);
    }
    pinchValid_ = false;
}

void ScrollRectPinchZoom::HandlePinch() {
    const auto& touches = engine::Input::touches();
    if (touches.size() < 2) {
        if (pinching_) EndPinch();
        return;
    }
    if (returning_) return;
    const engine::Touch& a = touches[0];
    const engine::Touch& b = touches[1];
    const float d = (a.position - b.position).Magnitude();
    const bool began = a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began;
    // Testing pinching_ as well picks up fingers that landed during the spring-back, when their
    // Began phase was passed over.
    if (began || !pinching_) {
        pinching_ = true;
        if (requirePinchInsideViewport &&
            (!IsInsideView(a.position, viewportEdgePadding) || !IsInsideView(b.position, viewportEdgePadding))) {
            // pinching_ stays true, so a refused pinch is not tested again until a finger lands
            // anew.
            pinchValid_ = false;
            return;
        }
        pinchValid_ = true;
        if (auto* view = scrollRect.get()) {
            if (restoreNormalizedOnPinchEnd) savedNormalized_ = view->normalizedPosition();
            view->SetEnabled(false);  // the fingers must not pan it
        }
        startDistance_ = d;
        startScale_ = CurrentScale();
    }
    if (!pinchValid_) return;
    Vector2 centre = (a.position + b.position) * 0.5f;
    if (requirePinchInsideViewport) centre = ClampIntoView(centre);
    // Measured from the start of the pinch, not the last frame: at sensitivity 0.005, fingers
    // spreading from 200 to 400 pixels add 1 to the starting scale, and closing them again takes
    // it back.
    ZoomAround(centre, DesiredScale(startScale_ + (d - startDistance_) * pinchSensitivity));
}

void ScrollRectPinchZoom::Update() {
    HandlePinch();
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0 && !returning_) {
        const Vector2 pointer = engine::Input::mousePosition();
        if (!requireScrollWheelInsideViewport || IsInsideView(pointer, viewportEdgePadding)) {
            ZoomAround(requireScrollWheelInsideViewport ? ClampIntoView(pointer) : pointer,
                       DesiredScale(CurrentScale() + wheel * 0.5f));
            KeepInside();
        }
    }
    if (holdDirection_ != 0 && !returning_) {
        // Unscaled time makes the speed independent of the game's time scale: 0.75 adds 0.75 to
        // the scale in a second.
        ZoomAround(ViewCenter(),
                   DesiredScale(CurrentScale() + holdSpeed * static_cast<float>(holdDirection_) *
                                                      engine::Time::unscaledDeltaTime()));
        KeepInside();
    }
}

void ScrollRectPinchZoom::LateUpdate() {
    if (!useElasticEffect || pinching_ || holdDirection_ != 0) return;
    const float scale = CurrentScale();
    if (scale >= minScale && scale <= maxScale) {
        returning_ = false;
        return;
    }
    returning_ = true;
    const float bound = scale < minScale ? minScale : maxScale;
    // The share of the remaining distance covered this frame: a frame of 0.02 s with damping 5
    // gives 0.1, so 3.3 moves to 3.27 towards 3. Such steps only approach the limit, hence the
    // snap below.
    const float k = std::clamp(engine::Time::unscaledDeltaTime() * elasticDamp, 0.0f, 1.0f);
    float next = scale + (bound - scale) * k;
    if (std::fabs(next - bound) <= 0.001f) {
        next = bound;
        returning_ = false;
    }
    ZoomAround(ViewCenter(), next);
    KeepInside();
}

// --- UIDragHandler --------------------------------------------------------------

void UIDragHandler::Awake() {
    rect_ = gameObject()->GetComponent<engine::RectTransform>();
    auto* group = gameObject()->GetComponent<engine::PanelGroup>();
    group_ = group ? group : gameObject()->AddComponent<engine::PanelGroup>();
}

void UIDragHandler::OnPointerDown(engine::PointerEventData& e) {
    if (auto* rt = rect_.get()) {
        Vector2 local;
        if (rt->ScreenPointToLocalPoint(e.position, local)) grabOffset_ = local;
    }
    if (auto* group = group_.get()) {
        group->alpha = 0.8f;
        group->blocksRaycasts = false;  // targets underneath receive the drop
    }
}

void UIDragHandler::OnDrag(engine::PointerEventData& e) {
    auto* rt = rect_.get();
    if (!rt) return;
    engine::RectTransform* parent = rt->parentRect();
    if (!parent) return;
    Vector2 local;
    if (!parent->ScreenPointToLocalPoint(e.position, local)) return;
    // Keeps the grabbed point under the finger: grabbed 20 right of the pivot and dragged to 120
    // in the parent, the widget goes to 100.
    rt->transform().SetLocalPosition({local.x - grabOffset_.x, local.y - grabOffset_.y, 0});
}

void UIDragHandler::OnPointerUp(engine::PointerEventData&) {
    if (auto* group = group_.get()) {
        // Full opacity is set whatever the alpha was before the press.
        group->alpha = 1;
        group->blocksRaycasts = true;
    }
}
