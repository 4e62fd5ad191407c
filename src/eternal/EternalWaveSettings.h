#pragma once
// The designer's session tunables in the game scene; they reach the session when the
// component wakes (attempts, then duration, then the development switch).
#include "engine/core/Component.h"

class EternalWaveSettings : public engine::Behaviour<EternalWaveSettings> {
public:
    int attemptsPerDay = 100;
    double sessionDurationHours = 24.0;
    bool disableScheduleInEditor = true;

    void Awake() override;
};
