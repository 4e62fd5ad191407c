#pragma once
// Keyframed curves: cubic Hermite between keys using each key's out tangent
// and the next key's in tangent (slopes in value per second). Outside the
// keys the curve clamps, loops or ping-pongs.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; keys whose time is not finite are left out.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // 0 without keys; the key's value with one. An infinite tangent holds
    // the earlier key's value up to the next key (a step). A time that is not
    // finite never reads outside the keys: NaN gives the first key's value,
    // an infinity the value of the end it runs to under Clamp and the first
    // key's value under Loop and PingPong (it has no phase).
    float Evaluate(float time) const;
    // Keys whose time is not finite are left out.
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    CurveWrap preWrapMode = CurveWrap::Clamp;
    CurveWrap postWrapMode = CurveWrap::Clamp;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
