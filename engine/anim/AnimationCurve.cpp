/*
 * Evaluates a value over time by cubic Hermite interpolation between keyframes. The constructor
 * and AddKey both drop keys without a finite time and keep the rest sorted, which the binary
 * search in Evaluate relies on. Evaluate first folds a time outside the keys back into their
 * range, then blends the two keys around it.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Must run before the sort: a NaN time has no consistent order under <.
    std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time); });
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.time)) return;
    // Goes after keys of equal time, matching the constructor's stable sort.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(it, key);
}

namespace {
// floor rounds down, so times before start fold correctly too: over 0..2, t = -0.5 gives 1.5 for
// Loop and 0.5 for PingPong.
float Wrap(float t, float start, float end, CurveWrap mode) {
    float len = end - start;
    if (len <= 0) return start;
    float u = t - start;
    switch (mode) {
        case CurveWrap::Clamp: return std::clamp(t, start, end);
        case CurveWrap::Loop: return start + (u - std::floor(u / len) * len);
        case CurveWrap::PingPong: {
            float m = u - std::floor(u / (2 * len)) * (2 * len);
            return start + (m <= len ? m : 2 * len - m);
        }
    }
    return t;
}
}  // namespace

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1) return keys_[0].value;
    float start = keys_.front().time, end = keys_.back().time;
    if (std::isnan(t)) return keys_.front().value;
    // An infinite time has no phase to loop or bounce, so those modes give the first key's value.
    if (std::isinf(t)) {
        CurveWrap mode = t < 0 ? preWrapMode : postWrapMode;
        if (mode != CurveWrap::Clamp) return keys_.front().value;
        return t < 0 ? keys_.front().value : keys_.back().value;
    }
    if (t < start) t = Wrap(t, start, end, preWrapMode);
    if (t > end) t = Wrap(t, start, end, postWrapMode);
    // Written so that a wrap that lost all precision (NaN) stops here too.
    if (!(t > start)) return keys_.front().value;
    if (!(t < end)) return keys_.back().value;
    // t is now strictly inside the range, so both it and it - 1 are valid keys.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite tangent makes a step: k0's value holds until k1's time.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to s. Linear(0, 0, 2, 10) at t = 1:
    // 1.25 + 5 - 1.25 = 5.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
