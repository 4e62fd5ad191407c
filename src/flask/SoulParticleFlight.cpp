/*
 * Moves a particle along a path computed afresh each frame from its start point and elapsed
 * unscaled time.
 */
#include "flask/SoulParticleFlight.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "flask/SoulVessel.h"

void SoulParticleFlight::OnEnable() {
    // The start is read here, so the particle must be in place before it is enabled.
    start_ = transform().position();
    elapsed_ = 0;
}

void SoulParticleFlight::Update() {
    elapsed_ += engine::Time::unscaledDeltaTime();
    engine::Vector3 at = start_;
    const float drift = std::clamp(elapsed_ / std::max(0.01f, driftSeconds), 0.0f, 1.0f);
    // Slows towards the top: halfway through the drift it has risen 0.5 * 1.5 = 0.75 of the
    // height.
    at.y += driftHeight * drift * (2.0f - drift);
    if (elapsed_ > driftSeconds) {
        SoulVessel* vessel = SoulVessel::Current();
        // With no vessel the particle waits where it is while time runs on.
        if (!vessel) return;
        const float t = std::clamp((elapsed_ - driftSeconds) / std::max(0.01f, flightSeconds), 0.0f, 1.0f);
        // Halfway through the flight only 0.125 of the way is covered. The vessel's position is
        // read each frame, so a moving one is still reached.
        const float eased = t * t * t;
        const engine::Vector3 to = vessel->Position();
        at.x += (to.x - at.x) * eased;
        at.y += (to.y - at.y) * eased;
    }
    transform().SetPosition(at);
}
