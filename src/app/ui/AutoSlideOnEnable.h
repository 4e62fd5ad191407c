#pragma once
// Gives a scroll view a short sideways glide each time it is shown, so the
// player sees that it scrolls.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class ScrollView;
}

class AutoSlideOnEnable : public engine::Behaviour<AutoSlideOnEnable> {
public:
    engine::Vector2 initialVelocity{-2000, 0};
    float delay = 0.1f;
    float decelerationRate = 0.5f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Glide(float seconds);

    engine::Ref<engine::ScrollView> scroll_;
    engine::Vector2 startPos_{};
    engine::RoutineHandle glide_;
};
