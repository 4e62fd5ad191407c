#pragma once
// Sits on pooled trail objects: emits while attached to a moving object; once
// let go it stops emitting, waits until its last points have faded, clears
// itself and goes back to its pool.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class TrailRenderer;
}

class TrailFader : public engine::Behaviour<TrailFader> {
public:
    float extraDelay = 0.3f;  // added to the trail's point lifetime before the return
    bool useUnscaledTime = false;
    engine::Ref<engine::TrailRenderer> tr;
    engine::RoutineHandle routine;

    // A negative extra uses extraDelay.
    void BeginFadeAndReturn(float overrideExtra);
    bool IsFading() const { return routine.Running(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine FadeAndReturn(float extra);
};
