#pragma once
// A scroll position shown by a handle that covers `size` of its sliding area
// and sits at `value` (0 = bottom or left end). Dragging the handle, or
// pressing the bar, moves the value. A scroll view that owns a scrollbar
// keeps size and value in step with its content and scrolls when the player
// drags the bar (ScrollView::SetVerticalScrollbar).
//
//   auto* bar = go->AddComponent<engine::Scrollbar>();
//   bar->direction = engine::Scrollbar::Direction::BottomToTop;
//   bar->SetHandleRect(handle);          // a child of the sliding area
//   scrollView->SetVerticalScrollbar(bar);
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Scrollbar final : public Cloneable<Scrollbar, Selectable>,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() = default;
    Scrollbar(const Scrollbar& other);

    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The handle's share of the sliding area, 0..1.
    float size() const { return size_; }
    void SetSize(float s);

    RectTransform* handleRect() const { return handle_.get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEnable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    bool Vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    // The handle's centre follows the pointer, less the offset where it was grabbed.
    void DragTo(const PointerEventData& e);

    float value_ = 0;
    float size_ = 0.2f;
    Ref<RectTransform> handle_;
    Vector2 grabOffset_{};
};

}  // namespace engine
