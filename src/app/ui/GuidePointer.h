#pragma once
// The onboarding hand: turned towards what the player should tap next, bobbing
// along that axis away from it (its tip never reaches over the target's text) and
// optionally pulsing. It keeps its size inside scaled panels
// by cancelling the scale of the nodes above it (not the root canvas's, so it
// is sized in interface units like the rest of the interface).
//
// Callers place the pointer first and set its direction after, so the bob
// starts from its final place. Which feature may show a pointer is the gate's
// business (GuidePointerPriorityGate); the pointer knows nothing of it.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}

class GuidePointer : public engine::Behaviour<GuidePointer> {
public:
    enum class PointDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

    PointDirection defaultDirection = PointDirection::Up;
    bool applyDefaultOnEnable = true;
    bool enableBobbing = true;
    float bobDistance = 30;
    float bobHalfDuration = 0.5f;
    bool vertical = true;
    bool enablePulse = false;
    float pulseScale = 1.15f;
    float pulseDuration = 0.6f;
    float autoDestroyAfter = 0;  // seconds of real time; 0 keeps it
    bool enforceFixedSize = true;
    engine::Vector2 fixedSize{120, 120};
    bool compensateParentScale = true;
    bool continuousCompensation = false;

    void SetDirection(PointDirection direction);
    // Rotation about the screen's normal for a direction, in degrees.
    static float AngleFor(PointDirection direction);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Its LateUpdate only keeps the pointer's drawn size.
    unsigned ShownOnlyPhases() const override { return kLateUpdatePhase; }
    void RestartAnimations();
    void StopAnimations();
    void ApplyFixedSize();

    engine::RectTransform* rt_ = nullptr;
    PointDirection direction_ = PointDirection::Up;
    engine::Tween bobTween_;
    engine::Tween pulseTween_;
};
