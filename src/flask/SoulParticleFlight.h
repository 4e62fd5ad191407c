#pragma once
// A soul particle's way to the flask: a short drift up from where the enemy fell, then
// a quickening flight into the soul vessel. Real time, so a paused game still sees its
// souls arrive.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

class SoulParticleFlight : public engine::Behaviour<SoulParticleFlight> {
public:
    float driftSeconds = 0.2f;
    float flightSeconds = 0.75f;
    float driftHeight = 0.35f;

    void OnEnable() override;
    void Update() override;

private:
    engine::Vector3 start_{};
    float elapsed_ = 0;
};
