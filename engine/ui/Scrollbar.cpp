/*
 * Maps a value and a size, both kept in 0..1, to the anchors of a handle rect, and maps pointer
 * positions back to a value. Presses and drags meet in DragTo, which shares the grab offset stored
 * by OnPointerDown and ends in Set. Set clamps, moves the handle and then raises the event, so
 * listeners see the finished state.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

namespace engine {

Scrollbar::Scrollbar(const Scrollbar& o)
    : Cloneable(o), direction(o.direction), value_(o.value_), size_(o.size_), handle_(o.handle_) {}

void Scrollbar::OnCloned(const CloneMap& map) {
    // The base maps the target graphic; skipping it would leave the clone tinting the source's.
    Selectable::OnCloned(map);
    handle_ = map.Map(handle_);
}

void Scrollbar::SetHandleRect(RectTransform* r) {
    handle_ = r;
    UpdateVisuals();
}

void Scrollbar::SetSize(float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    if (s == size_) return;
    size_ = s;
    UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
    v = std::clamp(v, 0.0f, 1.0f);
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(value_);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handle_.get();
    if (!h) return;
    // The handle can slide over what it does not cover: value 0.5 and size 0.2 span 0.4 to 0.6.
    // When reversed, value 0 starts at 0.8 instead.
    float start = value_ * (1 - size_);
    if (Reversed()) start = 1 - size_ - start;
    Vector2 lo{0, 0}, hi{1, 1};
    if (Vertical()) {
        lo.y = start;
        hi.y = start + size_;
    } else {
        lo.x = start;
        hi.x = start + size_;
    }
    if (h->anchorMin != lo) h->anchorMin = lo;
    if (h->anchorMax != hi) h->anchorMax = hi;
}

void Scrollbar::DragTo(const PointerEventData& e) {
    RectTransform* area = handle_ ? handle_->parentRect() : RectTransform::Of(gameObject());
    Vector2 local;
    if (!area || !area->ScreenPointToLocalPoint(e.position, local)) return;
    Rect r = area->rect();
    float span = Vertical() ? r.height : r.width;
    float travel = span * (1 - size_);
    // A handle that fills its area has nowhere to go, and the division below would be by zero.
    if (travel <= 0) return;
    float along = (Vertical() ? local.y - r.yMin() : local.x - r.xMin()) - (Vertical() ? grabOffset_.y : grabOffset_.x);
    // Half the handle is taken off because the pointer stands for its centre: with span 200, size
    // 0.25 and along 100, t is (100 - 25) / 150 = 0.5.
    float t = (along - span * size_ * 0.5f) / travel;
    if (Reversed()) t = 1 - t;
    SetValue(t);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // Cleared first, so a press beside the handle centres it on the pointer instead of reusing an
    // old grab.
    grabOffset_ = {};
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Grabbing the handle keeps it where it was grabbed; a press beside it jumps there.
    if (RectTransform* h = handle_.get()) {
        Vector2 local;
        if (h->ContainsScreenPoint(e.position) && h->ScreenPointToLocalPoint(e.position, local)) {
            Rect hr = h->rect();
            grabOffset_ = local - hr.center();
            return;
        }
    }
    DragTo(e);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    if (isActiveAndEnabled() && IsInteractable()) DragTo(e);
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (isActiveAndEnabled() && IsInteractable()) DragTo(e);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine
