#pragma once
// Press feedback for any button: it swells a little while held and settles
// back on release, with a short out-back spring.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

class ButtonTweenScaler : public engine::Behaviour<ButtonTweenScaler>,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
public:
    float scaleFactor = 1.042f;
    float animationDuration = 0.1f;
    engine::Vector3 originalScale{1, 1, 1};  // taken from the node when it starts

    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnDisable() override;

private:
    void TweenTo(engine::Vector3 scale);
    engine::TweenHandle tween_;
};
