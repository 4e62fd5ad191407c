/*
 * Turns an authored path into plain data for one flight. GetTravelPoints reads the objects'
 * positions at the time of the call, and TryBuildRuntimeData adds the strike point, durations and
 * eases, so the result does not follow objects that move later.
 */
#include "combat/pets/SpiritMothFlightPath.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace {

float SqrDistance(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

std::vector<engine::Vector3> SpiritMothFlightPath::GetTravelPoints(engine::Vector3 hoverFallback) const {
    std::vector<engine::Vector3> points;
    for (const engine::Ref<engine::GameObject>& w : travelWaypoints) {
        const engine::GameObject* g = w.get();
        if (!g) continue;
        const engine::Vector3 p = g->transform().position();
        // Squared distance: 1e-10 means 0.00001 units. Only neighbours are compared, so a path may
        // come back to an earlier waypoint.
        if (!points.empty() && SqrDistance(p, points.back()) < 1e-10f) continue;
        points.push_back(p);
    }
    engine::Vector3 hover = hoverFallback;
    if (const engine::GameObject* a = hoverAnchor.get())
        hover = a->transform().position();
    else if (!points.empty())
        hover = points.back();
    // With no waypoints the hover point becomes the whole list, which keeps back() valid for the
    // caller.
    if (points.empty() || SqrDistance(hover, points.back()) >= 1e-10f) points.push_back(hover);
    return points;
}

bool SpiritMothFlightPath::TryBuildRuntimeData(engine::Vector3 fallbackTarget, RuntimeData& out) const {
    out = RuntimeData{};
    std::vector<engine::Vector3> points = GetTravelPoints(fallbackTarget);
    if (points.empty()) return false;
    out.TravelPoints = std::move(points);
    out.HoverPoint = out.TravelPoints.back();
    out.StrikePoint = strikeTargetOverride ? strikeTargetOverride->transform().position() : fallbackTarget;
    // A travelDuration of 0 becomes 0.05 s, while the hover may last no time at all.
    out.TravelDuration = std::max(0.05f, travelDuration);
    out.HoverDuration = std::max(0.0f, hoverDuration);
    out.StrikeDuration = std::max(0.05f, strikeDuration);
    out.TravelEase = travelEase.length() > 0 ? travelEase : engine::AnimationCurve::Linear(0, 0, 1, 1);
    out.StrikeEase = strikeEase.length() > 0 ? strikeEase : engine::AnimationCurve::Linear(0, 0, 1, 1);
    return true;
}
