/*
 * Moves a content rect behind a viewport rect by writing the content's anchoredPosition. Drag,
 * wheel and normalized-position calls all measure both boxes in the viewport's local space, and
 * CalculateOffset says how far the content must shift to cover the view again. A drag works from
 * the pointer and content positions stored when it began; once it ends, LateUpdate carries on with
 * the shared velocity as a glide or a spring. LateUpdate also samples that velocity during a drag
 * and finally refreshes the scrollbar, whose own changes come back through a subscription.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Scrollbar.h"

namespace engine {
namespace {

float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& Ref2(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Turns an overshoot into a damped one with the same sign that approaches viewSize but never
// reaches it. With a view of 100, an overshoot of 50 gives about 21.6 and one of 100 about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float mag = (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize;
    return overStretching < 0 ? -mag : mag;
}

// Critically damped spring towards target (the usual engine SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // A rational approximation of exp(-x), which keeps the spring stable for large time steps.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // If the step crossed the target, it lands exactly on it with no velocity, so the spring
    // cannot oscillate.
    if ((originalTo - current > 0) == (out > originalTo)) {
        out = originalTo;
        velocity = dt > 0 ? (out - originalTo) / dt : 0;
    }
    return out;
}

}  // namespace

// Drag state, velocity, listeners and the scrollbar subscription are not copied. The references
// still name the source's objects until OnCloned maps them.
ScrollView::ScrollView(const ScrollView& o)
    : Cloneable(o),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      scrollSensitivity(o.scrollSensitivity),
      content_(o.content_),
      viewport_(o.viewport_),
      verticalScrollbar_(o.verticalScrollbar_) {}

void ScrollView::OnCloned(const CloneMap& map) {
    content_ = map.Map(content_);
    viewport_ = map.Map(viewport_);
    // Goes through the setter because the clone needs a subscription that captures its own this.
    // Content and viewport are mapped first, since the setter measures them at once.
    SetVerticalScrollbar(map.Map(verticalScrollbar_).get());
}

void ScrollView::SetVerticalScrollbar(Scrollbar* bar) {
    // Drops the link to the previous bar, so only the current one can scroll the content; a null
    // bar just detaches.
    scrollbarSub_.Reset();
    verticalScrollbar_ = bar;
    if (bar)
        scrollbarSub_ = bar->onValueChanged.Subscribe([this](float v) {
            // Without this, a glide still running on either axis would carry on after the bar has
            // placed the content.
            StopMovement();
            SetVerticalNormalizedPosition(v);
        });
    UpdateScrollbar();
}

void ScrollView::UpdateScrollbar() {
    Scrollbar* bar = verticalScrollbar_.get();
    if (!bar || !content()) return;
    Box cb = ContentBounds(), vb = ViewBounds();
    float cs = cb.size().y, vs = vb.size().y;
    // A view 200 high over content 800 high gives a handle size of 0.25.
    bar->SetSize(cs > 0 ? std::clamp(vs / cs, 0.0f, 1.0f) : 1.0f);
    // Setting the value silently keeps the bar from calling back into this view and stopping its
    // motion every frame.
    bar->SetValueWithoutNotify(normalizedPosition().y);
}

RectTransform* ScrollView::viewport() const {
    if (auto* v = viewport_.get()) return v;
    return RectTransform::Of(gameObject());
}

ScrollView::Box ScrollView::ViewBounds() const {
    auto* v = viewport();
    if (!v) return {};
    Rect r = v->rect();
    return {r.min(), r.max()};
}

// Transforms the content's four corners into viewport space and takes their enclosing box, so
// rotated or scaled content is measured too. Without content, or when the viewport's matrix cannot
// be inverted, the box is empty.
ScrollView::Box ScrollView::ContentBounds() const {
    auto* c = content();
    auto* v = viewport();
    if (!c || !v) return {};
    UiAffine inv;
    if (!v->ComputeCanvasMatrix().Invert(inv)) return {};
    UiAffine rel = inv * c->ComputeCanvasMatrix();
    Rect r = c->rect();
    const Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
    Vector2 lo = rel.Apply(corners[0]), hi = lo;
    for (auto k : corners) {
        Vector2 p = rel.Apply(k);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view behaves as if view-sized, about its pivot.
    Box view = ViewBounds();
    Vector2 size = hi - lo, center = (lo + hi) * 0.5f;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = Get(view.size(), axis) - Get(size, axis);
        if (excess > 0) {
            // Shifting the centre by the pivot keeps the pivot's edge in place while the box
            // grows. For content 60 high in a view of 100 with pivot.y 1, the excess is 40 and the
            // centre drops 20, so the top edge stays put.
            Ref2(center, axis) -= excess * (Get(c->pivot, axis) - 0.5f);
            Ref2(size, axis) = Get(view.size(), axis);
        }
    }
    return {center - size * 0.5f, center + size * 0.5f};
}

// Returns the correction needed after moving the content by delta, zero on an axis that is covered
// or locked. With a view of 0..100 and content of 0..300, a delta of 20 leaves a gap at the left
// and yields -20. As the bounds are at least view-sized, a gap can open on one side of an axis
// only, rounding aside.
Vector2 ScrollView::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Box cb = ContentBounds(), vb = ViewBounds();
    Vector2 lo = cb.min + delta, hi = cb.max + delta;
    if (horizontal) {
        if (lo.x > vb.min.x)
            offset.x = vb.min.x - lo.x;
        else if (hi.x < vb.max.x)
            offset.x = vb.max.x - hi.x;
    }
    if (vertical) {
        if (hi.y < vb.max.y)
            offset.y = vb.max.y - hi.y;
        else if (lo.y > vb.min.y)
            offset.y = vb.min.y - lo.y;
    }
    return offset;
}

void ScrollView::SetContentAnchoredPosition(Vector2 p) {
    auto* c = content();
    if (!c) return;
    // A locked axis keeps its current coordinate, whatever the caller computed for it.
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    // Listeners hear only of real moves.
    if (p == c->anchoredPosition) return;
    c->anchoredPosition = p;
    onValueChanged.Raise(normalizedPosition());
}

Vector2 ScrollView::normalizedPosition() const {
    Box cb = ContentBounds(), vb = ViewBounds();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float cs = Get(cb.size(), axis), vs = Get(vb.size(), axis);
        // Content that fits has no range to divide by, so the answer is just 0 or 1. Otherwise it
        // is the hidden part below or left of the view over all that is hidden: content from -150
        // to 250 in a view of 0..100 gives 150 / 300 = 0.5. The result is not clamped and leaves
        // 0..1 while the content is pulled past an edge.
        float v = cs <= vs ? (Get(vb.min, axis) > Get(cb.min, axis) ? 1.0f : 0.0f)
                           : (Get(vb.min, axis) - Get(cb.min, axis)) / (cs - vs);
        Ref2(out, axis) = v;
    }
    return out;
}

void ScrollView::SetNormalizedPosition(Vector2 v) {
    SetNormalizedOnAxis(v.x, 0);
    SetNormalizedOnAxis(v.y, 1);
}

void ScrollView::SetNormalizedOnAxis(float v, int axis) {
    auto* c = content();
    if (!c) return;
    Box cb = ContentBounds(), vb = ViewBounds();
    float hidden = Get(cb.size(), axis) - Get(vb.size(), axis);
    // Inverse of normalizedPosition: with 300 hidden, a view minimum of 0 and v = 0.5, the
    // content's minimum belongs at -150.
    float contentMin = Get(vb.min, axis) - v * hidden;
    Vector2 p = c->anchoredPosition;
    Ref2(p, axis) += contentMin - Get(cb.min, axis);
    // Stops motion on this axis even when the move below is too small to apply.
    Ref2(velocity, axis) = 0;
    if (std::fabs(Get(p, axis) - Get(c->anchoredPosition, axis)) > 0.01f) {
        c->anchoredPosition = p;
        onValueChanged.Raise(normalizedPosition());
    }
}

// A press halts a running glide before any drag has begun.
void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollView::OnBeginDrag(PointerEventData& e) {
    auto* v = viewport();
    if (!isActiveAndEnabled() || !content() || !v) return;
    // If the pointer cannot be mapped into the viewport, dragging_ stays false and OnDrag ignores
    // the gesture.
    if (!v->ScreenPointToLocalPoint(e.position, pointerStart_)) return;
    contentStart_ = content()->anchoredPosition;
    dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& e) {
    auto* v = viewport();
    auto* c = content();
    if (!dragging_ || !isActiveAndEnabled() || !c || !v) return;
    Vector2 local;
    if (!v->ScreenPointToLocalPoint(e.position, local)) return;
    // Works from the start of the drag rather than the last event, so neither rounding nor the
    // rubber-band damping accumulates.
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(position - c->anchoredPosition);
    // Puts the content exactly at the edge; the elastic branch then gives back a damped part of
    // the overshoot. Pulled 50 past the left edge of a view 100 wide, the offset is -50 and the
    // content ends about 21.6 past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Box vb = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vb.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vb.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& e) {
    auto* c = content();
    if (!isActiveAndEnabled() || !c) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel up shows what is above
    if (vertical && !horizontal) {
        // With one axis free, the stronger wheel component drives it, so a sideways wheel still
        // scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = c->anchoredPosition + delta * scrollSensitivity;
    // Elastic content may be scrolled past its edge here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
    SetContentAnchoredPosition(position);
}

void ScrollView::LateUpdate() {
    if (Engine::headlessStep()) return;  // inertia and scrollbars nobody sees; layout is off too
    auto* c = content();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    // dt divides the drag velocity below, so a frame without time is skipped.
    if (dt <= 0) return;
    // Bounds worked out in floats leave a few millionths of a pixel either way at an
    // edge: an offset that small is none, or an elastic content would swing about the
    // edge for ever (and have its tree laid out and its draw list walked every frame).
    constexpr float kSettled = 0.01f;
    Vector2 offset = CalculateOffset({});
    if (std::fabs(offset.x) < kSettled) offset.x = 0;
    if (std::fabs(offset.y) < kSettled) offset.y = 0;
    if (!dragging_ && (offset != Vector2{} || velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& vel = Ref2(velocity, axis);
            // Each axis chooses for itself: one can spring back from its edge while the other
            // still glides.
            if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                float p = Get(position, axis);
                Ref2(position, axis) = SmoothDamp(p, p + Get(offset, axis), vel, elasticity, dt);
                if (std::fabs(vel) < 1) vel = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second.
                vel *= std::pow(decelerationRate, dt);
                // Exponential decay never reaches zero by itself, so slow motion is cut off to let
                // the view come to rest.
                if (std::fabs(vel) < 1) vel = 0;
                Ref2(position, axis) += vel * dt;
            } else {
                vel = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && hasPrev_) {
        Vector2 now = (c->anchoredPosition - prevPosition_) / dt;
        // Blends the measured speed in over about a tenth of a second, so one jerky frame does not
        // decide the glide and holding still before release lets it fade.
        velocity = Vector2::LerpUnclamped(velocity, now, std::min(1.0f, dt * 10));
    }
    // Recorded in frames without a drag too, so a drag's first sample spans one frame.
    prevPosition_ = c->anchoredPosition;
    hasPrev_ = true;
    UpdateScrollbar();
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity = {};
    // Otherwise the first sample after re-enabling would measure from a stale position and produce
    // a false jump in speed.
    hasPrev_ = false;
}

}  // namespace engine
