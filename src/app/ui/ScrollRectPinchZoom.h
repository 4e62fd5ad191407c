#pragma once
// Pinch, wheel, button and press-and-hold zoom for a scroll view whose
// content is larger than the phone (the mastery screen). The content stays
// inside the view after every wheel, button or hold step; a pinch may
// over-zoom by `elasticity` and springs back once the fingers let go.
// Three exclusive modes a frame: pinching, holding, returning (spring-back);
// returning blocks the others until it ends.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
class Canvas;
class PanelGroup;
class RectTransform;
class ScrollView;
}  // namespace engine

class ScrollRectPinchZoom : public engine::Behaviour<ScrollRectPinchZoom> {
public:
    float minScale = 1;
    float maxScale = 3;
    float pinchSensitivity = 0.005f;
    float clickStep = 0.12f;
    float holdSpeed = 0.75f;
    bool useElasticEffect = true;
    float elasticity = 0.1f;
    float elasticDamp = 5;
    bool centerWhenSmaller = true;
    bool restoreNormalizedOnPinchEnd = false;
    engine::Vector2 initialContentOffset{0, -120};
    bool requirePinchInsideViewport = true;
    bool requireScrollWheelInsideViewport = true;
    float viewportEdgePadding = 8;

    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::RectTransform> zoomTarget;
    engine::Ref<engine::Button> zoomInButton;
    engine::Ref<engine::Button> zoomOutButton;
    // A screen drawing lines between widgets of the content redraws them here.
    std::function<void()> redrawContentLines;

    void StepZoom(float step);
    void StartHoldZoomIn() { holdDirection_ = 1; }
    void StartHoldZoomOut() { holdDirection_ = -1; }
    void StopHoldZoom() { holdDirection_ = 0; }

    float CurrentScale() const;
    float DesiredScale(float scale) const;
    bool IsPinching() const { return pinching_; }
    bool IsReturning() const { return returning_; }
    bool IsInsideView(engine::Vector2 screen, float inset) const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Vector2 ClampIntoView(engine::Vector2 screen) const;
    engine::Vector2 ViewCenter() const;
    void ZoomAround(engine::Vector2 screen, float scale);
    void KeepInside();
    void MoveContent(engine::Vector2 canvasDelta);
    void HandlePinch();
    void EndPinch();

    engine::Ref<engine::RectTransform> view_;
    bool pinching_ = false;
    bool pinchValid_ = false;
    float startScale_ = 1;
    float startDistance_ = 0;
    int holdDirection_ = 0;
    engine::Vector2 savedNormalized_{};
    bool returning_ = false;
    engine::SubscriptionSet buttons_;
};

// Tells listeners (the milestone screen) that the player touched or moved a scroll view.
class ScrollUserInteractionObserver : public engine::Behaviour<ScrollUserInteractionObserver>,
                                      public engine::IBeginDragHandler,
                                      public engine::IDragHandler,
                                      public engine::IScrollHandler,
                                      public engine::IPointerDownHandler {
public:
    engine::Event<> UserInteracted;

    void OnBeginDrag(engine::PointerEventData&) override { UserInteracted.Raise(); }
    void OnDrag(engine::PointerEventData&) override { UserInteracted.Raise(); }
    void OnScroll(engine::PointerEventData&) override { UserInteracted.Raise(); }
    void OnPointerDown(engine::PointerEventData&) override { UserInteracted.Raise(); }
};

// Drags a widget around under the finger; while held it fades to 0.8 and lets
// the pointer through to whatever lies beneath.
class UIDragHandler : public engine::Behaviour<UIDragHandler>,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
public:
    void Awake() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

private:
    engine::Ref<engine::RectTransform> rect_;
    engine::Ref<engine::PanelGroup> group_;
    engine::Vector2 grabOffset_{};
};
