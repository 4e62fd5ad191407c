#pragma once
// The tap effect's look: a ring that widens and fades where the screen was
// touched, then goes back to its pool by itself (the spawner only borrows it).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class TapRipple : public engine::Behaviour<TapRipple> {
public:
    float duration = 0.35f;  // real time, so a paused game still answers taps
    float startScale = 0.5f;
    float endScale = 1.3f;
    float startAlpha = 0.9f;

    void OnEnable() override;

private:
    engine::Routine Play();
};
