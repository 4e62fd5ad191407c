/*
 * Stores a value, limits it to the range and shows it as a fill, either through the fill rect's
 * anchors or a Filled image's fillAmount. Presses and drags run through DragTo, which turns the
 * pointer into a 0..1 share and hands it to SetNormalizedValue and so to Set. The limits are
 * public fields, so reads clamp again, while the fill follows a changed limit only at the next
 * UpdateVisuals.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"

namespace engine {

Slider::Slider(const Slider& o)
    : Cloneable(o),
      direction(o.direction),
      minValue(o.minValue),
      maxValue(o.maxValue),
      wholeNumbers(o.wholeNumbers),
      value_(o.value_),
      fillRect_(o.fillRect_) {}

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    fillRect_ = map.Map(fillRect_);
}

float Slider::Clamp(float v) const {
    // std::clamp needs ordered bounds, and minValue may be the larger one on an inverted slider.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return Clamp(value_); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero. Otherwise, limits 10 and 30 with value 15 give 0.25,
    // and the swapped limits 30 and 10 give 0.75.
    if (minValue == maxValue) return 0;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue + (maxValue - minValue) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
    // Compares against the clamped value, so the event fires only when the value callers can read
    // changes.
    float before = value();
    value_ = Clamp(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Raise(value_);
}

void Slider::SetFillRect(RectTransform* rt) {
    fillRect_ = rt;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    RectTransform* fill = fillRect_.get();
    if (!fill) return;
    float n = normalizedValue();
    if (auto* image = fill->GetComponent<Image>(); image && image->type == Image::Type::Filled) {
        image->fillAmount = n;
        // The image crops itself, so its anchors are left alone.
        return;
    }
    Vector2 lo{0, 0}, hi{1, 1};
    // Only the moving edge changes; at n = 0.25, RightToLeft spans 0.75 to 1.
    switch (direction) {
        case Direction::LeftToRight: hi.x = n; break;
        case Direction::RightToLeft: lo.x = 1 - n; break;
        case Direction::BottomToTop: hi.y = n; break;
        case Direction::TopToBottom: lo.y = 1 - n; break;
    }
    fill->anchorMin = lo;
    fill->anchorMax = hi;
}

void Slider::DragTo(const PointerEventData& e) {
    // The parent box is the measure because the fill itself changes size with the value, which
    // would shift the scale during a drag.
    RectTransform* area = fillRect_ ? fillRect_->parentRect() : nullptr;
    if (!area) area = RectTransform::Of(gameObject());
    Vector2 local;
    if (!area || !area->ScreenPointToLocalPoint(e.position, local)) return;
    Rect r = area->rect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float span = horizontal ? r.width : r.height;
    if (span <= 0) return;
    float t = horizontal ? (local.x - r.xMin()) / span : (local.y - r.yMin()) / span;
    // Pointer shares grow rightwards and upwards, so the two opposite directions flip them. A
    // pointer outside the box gives a share beyond 0..1, which SetNormalizedValue clamps.
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base records the press, which the pressed tint depends on.
    Selectable::OnPointerDown(e);
    if (isActiveAndEnabled() && IsInteractable()) DragTo(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (isActiveAndEnabled() && IsInteractable()) DragTo(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine
