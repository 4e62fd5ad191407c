#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.401298e-45f;

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Hermite smoothing between from and to, like the usual engine helper.
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Equality within a tolerance scaled by the operands' size.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Banker's rounding: the game says "rounded" and means half to even.
// Float to integer without undefined behaviour: NaN gives 0, values past the
// type's ends give its minimum or maximum, the rest truncate toward zero.
template <class I>
constexpr I SaturatingCast(double v) {
    if (!(v == v)) return 0;
    // The maximum as a double may round up past the type (int64), so compare with >=.
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}
// The integer when v is finite, whole and inside the type; nullopt otherwise.
template <class I>
std::optional<I> ExactCast(double v) {
    if (!std::isfinite(v) || v != std::trunc(v)) return std::nullopt;
    if (v >= static_cast<double>(std::numeric_limits<I>::max()) || v < static_cast<double>(std::numeric_limits<I>::min()))
        return v == static_cast<double>(std::numeric_limits<I>::max()) && std::numeric_limits<I>::digits < 53
                   ? std::optional<I>(std::numeric_limits<I>::max())
                   : std::nullopt;
    return static_cast<I>(v);
}

inline double RoundHalfToEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST
inline float RoundHalfToEven(float v) { return std::nearbyint(v); }
inline int RoundToInt(float v) { return SaturatingCast<int>(std::nearbyint(v)); }
inline int RoundToInt(double v) { return SaturatingCast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return SaturatingCast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return SaturatingCast<int>(std::ceil(v)); }

inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// std::fmod(t, length) for t >= 0 and length > 0, bit for bit, without the library's
// long division: the remainder of two doubles is exact, so t - q * length in one fused
// step is too, and the rounded quotient is at most one too big (one step puts it back).
// Quotients past 2^52 (and NaN or infinity) go to std::fmod.
inline double RepeatExact(double t, double length) {
    const double q = std::floor(t / length);
    if (!(q < 4503599627370496.0)) return std::fmod(t, length);
    const double r = std::fma(-q, length, t);
    return r < 0 ? r + length : r;
}

}  // namespace engine::Mathf
