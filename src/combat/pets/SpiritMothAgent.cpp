/*
 * Moves a moth from its home to a target and back with coroutines that write the transform each
 * frame. Configure has to come first: it records home and starts the bobbing, and MoveToSoulVessel
 * returns at once without it. The flight out follows an authored path if one yields data,
 * otherwise a generated arc, glide and dash. Bobbing and flight write the same position, so the
 * bobbing is stopped before the flight and starts again only when ReturnHome or ResetImmediate has
 * put the moth back.
 */
#include "combat/pets/SpiritMothAgent.h"

#include <algorithm>
#include <cmath>

#include "app/data/TextTrim.h"
#include "app/pools/PoolUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr float TwoPi = 6.28318530718f;

// Eases in and out with no speed at either end: 0.25 gives about 0.16, 0.5 stays 0.5. The input
// must already lie between 0 and 1, as nothing is clamped here.
float Smooth(float t) { return t * t * (3 - 2 * t); }

float Distance(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Does not clamp t, so the callers keep it between 0 and 1.
engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) { return a + (b - a) * t; }

// A leg of no length or no time ends at once at its end point.
bool Degenerate(engine::Vector3 a, engine::Vector3 b, float duration) {
    return Distance(a, b) <= engine::Mathf::Epsilon || duration <= 0;
}

}  // namespace

// A first value for home; Configure measures it again.
void SpiritMothAgent::Awake() { spawnPosition_ = transform().position(); }

void SpiritMothAgent::SetPosition(engine::Vector3 p) { transform().SetPosition(p); }

void SpiritMothAgent::Configure(const AgentConfig& config) {
    config_ = config;
    if (!spriteRenderer) spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    // Without an idle material, one is made from the renderer's present sprite and colour, so that
    // there is a look to go back to after the glow. Only the agent's own copy of the config is
    // changed.
    if (!config_.idleMaterial)
        if (const engine::SpriteRenderer* r = spriteRenderer.get())
            config_.idleMaterial = engine::Material::Create("SpiritMothIdle", r->sprite, r->color);
    // Home is wherever the moth stands at this moment, so place it before calling Configure.
    spawnPosition_ = transform().position();
    ApplyMaterial(config_.idleMaterial);
    // Forces target and path to be looked up again under the new config.
    cachedTarget_ = nullptr;
    cachedFlightPath_ = nullptr;
    initialized_ = true;
    RestartHover();
}

// Takes effect the next time a target position is asked for; a flight under way keeps the one it
// read at its start. Null goes back to the search by tag and layer.
void SpiritMothAgent::SetManualTarget(engine::GameObject* vessel) {
    manualSoulVessel = vessel;
    cachedTarget_ = nullptr;
}

void SpiritMothAgent::SetFlightPath(SpiritMothFlightPath* path) {
    // Passing null clears override and cache together, so the next lookup searches the moth's own
    // components.
    flightPathOverride = path;
    cachedFlightPath_ = path;
}

// Puts the moth home in one step. Only the bobbing routine is stopped here, so a caller running a
// flight must stop that itself, or it goes on writing the position.
void SpiritMothAgent::ResetImmediate() {
    StopHover();
    isMoving_ = isReturningHome_ = false;
    SetPosition(spawnPosition_);
    ApplyMaterial(config_.idleMaterial);
    RestartHover();
}

void SpiritMothAgent::ApplyMaterial(const std::shared_ptr<engine::Material>& material) {
    engine::SpriteRenderer* r = spriteRenderer.get();
    if (!r || !material) return;
    // Copies sprite and colour only; the renderer keeps its own material. A material without a
    // sprite changes just the tint.
    if (material->sprite) r->sprite = material->sprite;
    r->color = material->color;
}

// --- bobbing -----------------------------------------------------------------------------------------

void SpiritMothAgent::RestartHover() {
    // Amplitude or speed of zero or less means no bobbing, and nothing is started.
    if (config_.hoverAmplitude <= 0 || config_.hoverSpeed <= 0) return;
    // Stops the previous routine first, so that two of them never write the position in turn.
    StopHover();
    hoverRoutine_ = StartRoutine(HoverRoutine());
}

void SpiritMothAgent::StopHover() { StopRoutine(hoverRoutine_); }

engine::Routine SpiritMothAgent::HoverRoutine() {
    // A random phase keeps several moths from bobbing in step.
    const float phase = engine::Random::value() * TwoPi;
    while (true) {
        const engine::Vector3 home = spawnPosition_;
        // Computed from home each frame instead of added to the current position, so the bobbing
        // cannot drift. The loop has no end of its own and runs until StopHover.
        SetPosition({home.x, home.y + config_.hoverAmplitude * std::sin(engine::Time::time() * config_.hoverSpeed + phase), home.z});
        co_await engine::NextFrame{};
    }
}

// --- the target --------------------------------------------------------------------------------------

engine::GameObject* SpiritMothAgent::ResolveTarget() {
    // Looks in the cache, then by tag, then by layer. A failed search leaves the cache empty, so
    // the next call searches again.
    if (engine::GameObject* g = cachedTarget_.get()) return g;
    engine::GameObject* found = nullptr;
    if (!MyGame::text::IsBlank(config_.targetTag)) found = engine::GameObject::FindWithTag(config_.targetTag);
    // targetLayer is a bit mask, where layer 8 is bit 256, and zero turns this step off. It may
    // walk the whole active scene, which is why the result is cached.
    if (!found && config_.targetLayer != 0)
        if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
            for (engine::GameObject* root : scene->GetRootGameObjects()) {
                root->ForEachInSubtree([&](engine::GameObject* g) {
                    // The walk goes on through the rest of the subtree after a hit, so the test of
                    // found is what keeps the first match.
                    if (!found && g->activeInHierarchy() && (config_.targetLayer & (1 << g->layer()))) found = g;
                });
                if (found) break;
            }
    cachedTarget_ = found;
    return found;
}

engine::Vector3 SpiritMothAgent::ResolveTargetPosition() {
    // A manual target beats a cached or searched one.
    if (engine::GameObject* manual = manualSoulVessel.get()) return manual->transform().position();
    if (engine::GameObject* target = ResolveTarget()) return target->transform().position();
    // Warned once per agent, since the fallback may be used again on every flight.
    if (!warnedAboutTarget_) {
        engine::Log::Warning("[SpiritMothAgent] Soul Vessel target not found. Using spawn position as fallback.");
        warnedAboutTarget_ = true;
    }
    return spawnPosition_;
}

SpiritMothFlightPath* SpiritMothAgent::ResolveFlightPath() {
    // The override comes first, then the cache, then a component on the moth, then one in its
    // children, inactive ones included.
    if (SpiritMothFlightPath* p = flightPathOverride.get()) return p;
    if (SpiritMothFlightPath* p = cachedFlightPath_.get()) return p;
    SpiritMothFlightPath* p = GetComponent<SpiritMothFlightPath>();
    if (!p) p = GetComponentInChildren<SpiritMothFlightPath>(true);
    cachedFlightPath_ = p;
    return p;
}

// --- the flight out ----------------------------------------------------------------------------------

engine::Routine SpiritMothAgent::MoveToSoulVessel(float travelDuration, int swirlLoops, float swirlRadius) {
    if (!initialized_) co_return;
    StopHover();
    isMoving_ = true;
    ApplyMaterial(config_.glowMaterial ? config_.glowMaterial : config_.idleMaterial);
    // Read once. The flight goes to this point even if the target moves meanwhile.
    engine::Vector3 target = ResolveTargetPosition();
    SpiritMothFlightPath::RuntimeData data;
    if (SpiritMothFlightPath* path = ResolveFlightPath(); path && path->TryBuildRuntimeData(target, data)) {
        // The authored strike point replaces the target, so the final placement below lands there
        // too.
        target = data.StrikePoint;
        co_await RunAuthoredFlight(std::move(data));
    } else {
        // The swirl settings don't make the moth circle; they become one number that widens and
        // raises the arc. Two loops with a radius of 0.5 give 0.5 + 2 * 0.12 = 0.74, and fewer
        // than one loop counts as one.
        const float style = std::max(0.0f, swirlRadius) + static_cast<float>(std::max(1, swirlLoops)) * 0.12f;
        co_await RunSignatureArcFlight(target, std::max(0.05f, travelDuration), style);
    }
    SetPosition(target);
    // Bobbing stays off and the glow stays on: the moth waits at the target until it is sent home
    // or reset.
    isMoving_ = false;
}

SpiritMothAgent::SignatureTimings SpiritMothAgent::ComputeSignatureTimings(float totalDuration) const {
    const float total = std::max(0.45f, totalDuration);
    float arc = std::max(0.05f, total * std::clamp(arcDurationPortion, 0.0f, 1.0f));
    float glide = std::max(0.05f, total * std::clamp(glideDurationPortion, 0.0f, 1.0f));
    // Portions that fill the whole time are scaled down in proportion. For 0.7 and 0.5 of one
    // second, both shrink by about 0.83 to 0.58 and 0.42, and the dash gets its floor of 0.05, so
    // the sum can slightly exceed the total.
    if (arc + glide >= total) {
        const float k = total / (arc + glide + 0.001f);
        arc *= k;
        glide *= k;
    }
    return {arc, glide, std::max(0.05f, total - arc - glide)};
}

// The side offset grows with distance from the smaller to the larger bound and stays there from 6
// units on. Bounds of 1 and 3 at distance 3 give 2, plus the capped share for style. The two
// bounds may be given in either order.
float SpiritMothAgent::ComputeApproachOffset(float styleFactor, engine::Vector3 start, engine::Vector3 target) const {
    const float d = Distance(start, target);
    const float lo = std::min(distanceToSideOffset.x, distanceToSideOffset.y);
    const float hi = std::max(distanceToSideOffset.x, distanceToSideOffset.y);
    const float style = styleFactor < 0 ? 0 : std::min(styleSideOffsetClamp, styleFactor) * styleSideOffsetMultiplier;
    return lo + (hi - lo) * std::min(1.0f, std::max(d, 0.1f) / 6) + style;
}

// Works like ComputeApproachOffset, but reaches the larger bound at 5 units, with a cap and
// multiplier of its own.
float SpiritMothAgent::ComputeArcLift(float styleFactor, engine::Vector3 start, engine::Vector3 target) const {
    const float d = Distance(start, target);
    const float lo = std::min(distanceToArcLift.x, distanceToArcLift.y);
    const float hi = std::max(distanceToArcLift.x, distanceToArcLift.y);
    const float style = styleFactor < 0 ? 0 : std::min(styleArcLiftClamp, styleFactor) * styleArcLiftMultiplier;
    return lo + (hi - lo) * std::min(1.0f, std::max(d, 0.1f) / 5) + style;
}

engine::Routine SpiritMothAgent::RunSignatureArcFlight(engine::Vector3 target, float totalDuration, float styleFactor) {
    const engine::Vector3 p = transform().position();
    const SignatureTimings timing = ComputeSignatureTimings(totalDuration);
    const float side = ComputeApproachOffset(styleFactor, p, target);
    const float lift = ComputeArcLift(styleFactor, p, target);
    // A positive side offset puts the entry on the negative x side of the target, whichever side
    // the moth comes from.
    const engine::Vector3 entry{target.x - side, target.y + lift * entryHeightFactor,
                                p.z + (target.z - p.z) * std::clamp(entryZBlend, 0.0f, 1.0f)};
    const float b = std::clamp(preStrikeBlend, 0.0f, 1.0f);
    // Lies on the way from entry to target at the blend, then raised by a share of the lift. A
    // blend of 0 stays over the entry, 1 goes right over the target.
    const engine::Vector3 preStrike{entry.x + (target.x - entry.x) * b,
                                    entry.y + (target.y - entry.y) * b + lift * preStrikeHeightFactor, target.z};
    // Each leg starts exactly where the one before ended, so the moth does not jump between them.
    co_await FlyArc(p, entry, timing.arc, lift);
    co_await GlideIntoStrike(entry, preStrike, timing.glide);
    co_await DashToTarget(preStrike, target, std::max(0.05f, timing.dash), dashEase);
}

engine::Routine SpiritMothAgent::FlyArc(engine::Vector3 start, engine::Vector3 end, float duration, float lift) {
    if (Degenerate(start, end, duration)) {
        SetPosition(end);
        co_return;
    }
    // The control point stands above the higher end, and the curve only gets halfway to it:
    // between two ends at height 0, a lift of 2 peaks at 1.
    const engine::Vector3 control{(start.x + end.x) / 2, std::max(start.y, end.y) + lift, (start.z + end.z) / 2};
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += engine::Time::deltaTime();
        SetPosition(EvaluateQuadraticBezier(start, control, end, Smooth(std::clamp(elapsed / duration, 0.0f, 1.0f))));
        co_await engine::NextFrame{};
    }
    // Writes the exact end point, so rounding in the curve is not carried into the next leg.
    SetPosition(end);
}

engine::Routine SpiritMothAgent::GlideIntoStrike(engine::Vector3 start, engine::Vector3 end, float duration) {
    if (Degenerate(start, end, duration)) {
        SetPosition(end);
        co_return;
    }
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        engine::Vector3 at = Lerp(start, end, Smooth(t));
        // Half a sine wave on top of the line: nothing at both ends, full amplitude halfway. It
        // follows plain time, not the eased value.
        at.y += std::sin(t * engine::Mathf::PI) * glideBobAmplitude;
        SetPosition(at);
        co_await engine::NextFrame{};
    }
    SetPosition(end);
}

engine::Routine SpiritMothAgent::DashToTarget(engine::Vector3 start, engine::Vector3 end, float duration,
                                              engine::AnimationCurve ease) {
    // After this floor the duration can't be zero, so only a dash of no length is skipped.
    duration = std::max(0.05f, duration);
    if (Degenerate(start, end, duration)) {
        SetPosition(end);
        co_return;
    }
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += engine::Time::deltaTime();
        // Clamped again after the curve, so an ease that overshoots cannot carry the moth past the
        // strike point.
        const float e = std::clamp(EvaluateCurve(ease, std::clamp(elapsed / duration, 0.0f, 1.0f)), 0.0f, 1.0f);
        SetPosition(Lerp(start, end, e));
        co_await engine::NextFrame{};
    }
    SetPosition(end);
}

// --- the authored flight -----------------------------------------------------------------------------

engine::Routine SpiritMothAgent::RunAuthoredFlight(SpiritMothFlightPath::RuntimeData data) {
    if (!data.TravelPoints.empty()) co_await MoveAlongTravelPoints(data.TravelPoints, data.TravelDuration, data.TravelEase);
    // No leg is flown from the last travel point to the hover point; the hover sets the position
    // directly.
    co_await HoverAtAnchor(data.HoverPoint, data.HoverDuration);
    co_await DashToTarget(data.HoverPoint, data.StrikePoint, data.StrikeDuration, data.StrikeEase);
}

// Entry i is the length of the leg that ends at point i, with the first leg measured from start.
// SampleTravelPath relies on that order and on the same start and points.
float SpiritMothAgent::BuildTravelSegmentCache(engine::Vector3 start, const std::vector<engine::Vector3>& points) {
    travelSegmentLengths_.clear();
    float total = 0;
    engine::Vector3 from = start;
    for (const engine::Vector3& p : points) {
        travelSegmentLengths_.push_back(Distance(from, p));
        total += travelSegmentLengths_.back();
        from = p;
    }
    return total;
}

engine::Vector3 SpiritMothAgent::SampleTravelPath(engine::Vector3 start, const std::vector<engine::Vector3>& points,
                                                  float f, float total) const {
    // Progress is measured in distance, not points, so long and short legs pass at the same pace.
    // With legs of 1 and 3, a fraction of 0.5 is 2 units: the whole first leg and a third of the
    // second.
    float left = std::clamp(f, 0.0f, 1.0f) * total;
    engine::Vector3 from = start;
    for (size_t i = 0; i < points.size() && i < travelSegmentLengths_.size(); ++i) {
        const float len = travelSegmentLengths_[i];
        // A leg of no length is stepped over, which avoids dividing by zero for repeated points.
        if (len > engine::Mathf::Epsilon) {
            if (left <= len) return Lerp(from, points[i], std::clamp(left / len, 0.0f, 1.0f));
            left -= len;
        }
        from = points[i];
    }
    return points.empty() ? start : points.back();
}

// The points are taken by value, so the coroutine has its own copy through all its waits.
engine::Routine SpiritMothAgent::MoveAlongTravelPoints(std::vector<engine::Vector3> points, float duration,
                                                       engine::AnimationCurve ease) {
    if (points.empty()) co_return;
    const engine::Vector3 start = transform().position();
    const float total = BuildTravelSegmentCache(start, points);
    // With nowhere to go or no time to do it, the moth lands on the last point at once.
    if (total <= engine::Mathf::Epsilon || duration <= 0) {
        SetPosition(points.back());
        co_return;
    }
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += engine::Time::deltaTime();
        const float f = EvaluateCurve(ease, std::clamp(elapsed / duration, 0.0f, 1.0f));
        SetPosition(SampleTravelPath(start, points, f, total));
        co_await engine::NextFrame{};
    }
    SetPosition(points.back());
}

engine::Routine SpiritMothAgent::HoverAtAnchor(engine::Vector3 anchor, float duration) {
    if (duration <= 0) {
        SetPosition(anchor);
        co_return;
    }
    const float phase = engine::Random::value() * TwoPi;
    // A speed of zero is raised here, unlike in RestartHover. An amplitude of zero still waits out
    // the full duration, only without movement.
    const float amplitude = std::max(0.0f, config_.hoverAmplitude), speed = std::max(0.1f, config_.hoverSpeed);
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += engine::Time::deltaTime();
        SetPosition({anchor.x, anchor.y + amplitude * std::sin(engine::Time::time() * speed + phase), anchor.z});
        co_await engine::NextFrame{};
    }
    // The random phase can end the bob off centre, and the dash that follows starts from the
    // anchor.
    SetPosition(anchor);
}

// --- home --------------------------------------------------------------------------------------------

engine::Vector3 SpiritMothAgent::ComputeCurvedReturnControl(engine::Vector3 strikePoint) const {
    // Picks a point between strike and home, then shifts it by the offsets. From (4, 0) to a home
    // at (0, 0), a blend of 0.5 with side offset 1 and lift 2 gives (1, 2).
    engine::Vector3 c = Lerp(strikePoint, spawnPosition_, std::clamp(returnCurveBlend, 0.0f, 1.0f));
    c.x -= returnCurveSideOffset;
    c.y += returnCurveLift;
    c.z += returnCurveDepthOffset;
    return c;
}

engine::Routine SpiritMothAgent::ReturnHome(float duration) {
    isMoving_ = isReturningHome_ = true;
    const float time = std::max(0.05f, duration);
    const engine::Vector3 start = transform().position();
    // Start and bend are fixed once, so the curve does not change shape while the moth moves along
    // it.
    const engine::Vector3 control = ComputeCurvedReturnControl(start);
    // No shortcut: the way home always takes its time, even from home.
    for (float elapsed = 0; elapsed < time;) {
        elapsed += engine::Time::deltaTime();
        SetPosition(EvaluateQuadraticBezier(start, control, spawnPosition_, Smooth(std::clamp(elapsed / time, 0.0f, 1.0f))));
        co_await engine::NextFrame{};
    }
    // The moth is exactly home, in its idle look and with the flags cleared, before the bobbing
    // takes over the position.
    SetPosition(spawnPosition_);
    ApplyMaterial(config_.idleMaterial);
    isMoving_ = isReturningHome_ = false;
    RestartHover();
}

// --- helpers -----------------------------------------------------------------------------------------

engine::Vector3 SpiritMothAgent::EvaluateQuadraticBezier(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, float t) {
    // The three weights add up to 1, so t = 0 gives a and t = 1 gives c, while b only pulls the
    // path: at 0.5 they are 0.25, 0.5 and 0.25.
    const float u = 1 - t;
    return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

float SpiritMothAgent::EvaluateCurve(const engine::AnimationCurve& curve, float t) {
    // A curve without keys counts as linear.
    return curve.length() > 0 ? curve.Evaluate(t) : t;
}

float SpiritMothAgent::ComputeEffectLifetime(const engine::GameObject* effect) {
    const engine::ParticleSystem* ps = effect ? effect->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
    if (!ps) return 2.0f;
    // Waits for the last particle: one born at the very end of the duration with the longest
    // lifetime, plus a small margin. A duration of 1 and a lifetime of 0.5 give 1.75 seconds.
    // Effects without a particle system get 2 seconds.
    return ps->main.duration + ps->main.startLifetime.max + 0.25f;
}

void SpiritMothAgent::PlayDrawEffect() {
    engine::GameObject* templ = config_.drawEffectPrefab.get();
    if (!templ) return;
    // Spawned where the target is now, or at the moth's home when no target is found.
    engine::GameObject* fx = PoolUtils::Spawn(templ, ResolveTargetPosition(), 0, nullptr);
    if (fx) PoolUtils::DespawnOrDestroy(fx, ComputeEffectLifetime(fx));
}
