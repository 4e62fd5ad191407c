#pragma once
// An authored way for the spirit moth to the soul vessel: waypoints flown through in
// order, a hover point, and a strike that ends at the vessel (or an override). Placed on
// the moth or one of its children; without one the moth flies its own three-leg arc.
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

class SpiritMothFlightPath : public engine::Behaviour<SpiritMothFlightPath> {
public:
    std::vector<engine::Ref<engine::GameObject>> travelWaypoints;
    engine::Ref<engine::GameObject> hoverAnchor;
    engine::Ref<engine::GameObject> strikeTargetOverride;
    float travelDuration = 1.25f;
    float hoverDuration = 0.45f;
    float strikeDuration = 0.25f;
    engine::AnimationCurve travelEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve strikeEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::Color pathColor{0.1f, 0.8f, 1, 0.9f};  // for a path drawn while authoring
    float gizmoSphereRadius = 0.08f;

    struct RuntimeData {
        std::vector<engine::Vector3> TravelPoints;
        engine::Vector3 HoverPoint{0, 0, 0}, StrikePoint{0, 0, 0};
        float TravelDuration = 0, HoverDuration = 0, StrikeDuration = 0;
        engine::AnimationCurve TravelEase, StrikeEase;
    };

    // The waypoints that exist, each once where two coincide, then the hover point (the
    // anchor, else the last waypoint, else the fallback) unless it is the last point.
    std::vector<engine::Vector3> GetTravelPoints(engine::Vector3 hoverFallback) const;
    // False (with everything zero) only when there is no travel point at all.
    bool TryBuildRuntimeData(engine::Vector3 fallbackTarget, RuntimeData& out) const;
};
