#pragma once
// Scrolls a content box inside a viewport by dragging and the wheel.
//
// After a drag the content glides on (inertia) and slows by decelerationRate
// per second; pulled past its edge it springs back over about elasticity
// seconds (Elastic), stops at the edge (Clamped) or goes anywhere
// (Unrestricted). normalizedPosition is 0..1 per axis: (0, 0) shows the
// bottom-left of the content, (0, 1) its top. Motion runs on real time.
// A vertical scrollbar, when set, shows the visible share and position
// after each frame's motion, and dragging it scrolls the content.
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Scrollbar;

class ScrollView final : public Cloneable<ScrollView>,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollView() = default;
    ScrollView(const ScrollView& other);

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    Vector2 velocity{};
    Event<Vector2> onValueChanged;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* rt) { content_ = rt; }
    // The visible window; this object's own box when unset.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* rt) { viewport_ = rt; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 v);
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 1); }
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    Scrollbar* verticalScrollbar() const { return verticalScrollbar_.get(); }
    void SetVerticalScrollbar(Scrollbar* bar);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    // Its LateUpdate is inertia and scrollbars: nothing the game reads.
    unsigned ShownOnlyPhases() const override { return kLateUpdatePhase; }
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    Box ViewBounds() const;
    Box ContentBounds() const;  // in the viewport's box, grown to the view when smaller
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedOnAxis(float v, int axis);
    void UpdateScrollbar();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Ref<Scrollbar> verticalScrollbar_;
    Subscription scrollbarSub_;
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    bool hasPrev_ = false;
};

}  // namespace engine
