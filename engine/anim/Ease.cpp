/*
 * Turns normalised time into eased progress with closed-form curves and gives the curves printable
 * names. Evaluate settles both ends first, so the formulas in its switch see just the times
 * between 0 and 1. Elastic and bounce go through helpers in the unnamed namespace, whose other
 * forms come from mirroring or halving one base curve. Nothing is stored between calls, so a
 * result depends on the arguments alone.
 */
#include "engine/anim/Ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;

// Four parabolas of equal steepness that meet at a height of 1. The second bottoms out at 0.75 for
// t = 1.5 / d; 0.5 / d to either side adds 7.5625 * 0.25 / 7.5625 = 0.25, which is 1 again.
// Changing one constant alone opens a jump between the arcs.
float BounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic with the classic amplitude/period parameterisation on t in [0, 1].
float ElasticIn(float t, float amplitude, float period) {
    // The raw formula leaves a residue near 0, where its factor is 2^-10, so both ends are
    // returned exactly.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s;
    float a = amplitude;
    // s shifts the sine so that the curve arrives at 1: there the sine is 1 / a, which a cancels.
    // asin needs 1 / a to be at most 1, hence the floor; for a = 1 both branches give period / 4.
    if (a < 1) {
        a = 1;
        s = period / 4;
    } else {
        s = period / (2 * kPi) * std::asin(1 / a);
    }
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / period));
}

float ElasticOut(float t, float amplitude, float period) { return 1 - ElasticIn(1 - t, amplitude, period); }

}  // namespace

float Evaluate(Ease ease, float t, const EaseParams& p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = p.overshoot;
    // Out curves are the In shape turned round, 1 - In(1 - t): at t = 0.5 InQuad gives 0.25 and
    // OutQuad 0.75. InOut curves join two half-size pieces at 0.5.
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return 1 + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = t - 1;
            return 1 + 16 * u * u * u * u * u;
        }
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20 * t - 10);
            return 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            float s2 = s * 1.525f;
            float u = t * 2;
            // At u = 1 both halves give 0.5 whatever s2 is, so the overshoot can change without
            // opening a gap.
            if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
            u -= 2;
            return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
        }
        // The elastic formula divides by the period, so zero and negative values are replaced
        // before the call.
        case Ease::InElastic: return ElasticIn(t, p.amplitude, p.period > 0 ? p.period : 0.3f);
        case Ease::OutElastic: return ElasticOut(t, p.amplitude, p.period > 0 ? p.period : 0.3f);
        case Ease::InOutElastic: {
            float period = p.period > 0 ? p.period : 0.45f;
            if (t < 0.5f) return 0.5f * ElasticIn(2 * t, p.amplitude, period);
            return 0.5f + 0.5f * ElasticOut(2 * t - 1, p.amplitude, period);
        }
        case Ease::InBounce: return 1 - BounceOut(1 - t);
        case Ease::OutBounce: return BounceOut(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1 - BounceOut(1 - 2 * t));
            return 0.5f + 0.5f * BounceOut(2 * t - 1);
    }
    // Reached by a value that matches no enumerator, which then runs linearly.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's value, so the order must follow the declaration of Ease.
    static const char* const names[] = {
        "Linear",    "InQuad",     "OutQuad",     "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",
        "InQuart",   "OutQuart",   "InOutQuart",  "InQuint",      "OutQuint",  "InOutQuint", "InSine",
        "OutSine",   "InOutSine",  "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",     "OutBack",     "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce",  "InOutBounce",
    };
    // Unsigned, so a negative value becomes a huge index and fails the same bound check.
    auto i = static_cast<unsigned>(ease);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

}  // namespace engine
