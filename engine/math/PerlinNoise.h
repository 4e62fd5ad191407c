/*
 * Computes noise by hashing the four corners of the unit cell around a point into gradient
 * directions, projecting the point's offset from each corner onto its gradient, and blending the
 * four results with smoothed weights. The permutation table is built on the first call and only
 * read afterwards. Cell coordinates are masked to 0..255, so the pattern repeats after 256 units
 * on each axis.
 */
#pragma once
// Smooth 2D gradient noise in [0, 1]: equal inputs give equal values, nearby
// inputs nearby values, and whole-number points give exactly 0.5.
#include <array>
#include <cmath>
#include <cstdint>

namespace engine::Mathf {

namespace detail {
// Ken Perlin's reference permutation, repeated so lookups need no wrap.
inline const std::array<uint8_t, 512>& PerlinPermutation() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::array<uint8_t, 512> table = [] {
        constexpr uint8_t p[256] = {
            151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
            8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
            117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
            71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
            55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
            18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
            124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
            28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
            129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
            242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
            181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
            67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
        std::array<uint8_t, 512> t{};
        for (int i = 0; i < 512; ++i) t[static_cast<size_t>(i)] = p[i & 255];
        return t;
    }();
    return table;
}
// Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a visible
// crease. At 0.5 it gives 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
inline float PerlinFade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
inline float PerlinGrad(uint8_t hash, float x, float y) {
    // The low three hash bits pick one of eight directions, four diagonal and four along the axes;
    // the result is the dot product of that direction with (x, y).
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace detail

inline float PerlinNoise(float x, float y) {
    const auto& p = detail::PerlinPermutation();
    const float fx = std::floor(x), fy = std::floor(y);
    // Floor, not truncation, keeps negative inputs continuous: -0.25 lies in cell -1, which masks
    // to 255, with dx = 0.75. The coordinates must be finite and fit in int64 once floored.
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255), yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    const float u = detail::PerlinFade(dx), v = detail::PerlinFade(dy);
    // The largest index is 255 + 255 + 1 = 511, the last entry of the doubled table.
    auto at = [&](int i, int j) { return p[static_cast<size_t>(p[static_cast<size_t>(xi + i)] + yi + j)]; };
    const float n00 = detail::PerlinGrad(at(0, 0), dx, dy);
    // Each corner needs the offset measured from itself, hence the -1 for the right and upper
    // corners.
    const float n10 = detail::PerlinGrad(at(1, 0), dx - 1, dy);
    const float n01 = detail::PerlinGrad(at(0, 1), dx, dy - 1);
    const float n11 = detail::PerlinGrad(at(1, 1), dx - 1, dy - 1);
    const float a = n00 + (n10 - n00) * u;
    const float b = n01 + (n11 - n01) * u;
    const float n = a + (b - a) * v;  // within about [-1, 1]
    // Maps -1..1 onto 0..1. On a whole-number point dx, dy, u and v are all 0, so n is 0 and the
    // result 0.5.
    const float out = 0.5f + 0.5f * n;
    return out < 0 ? 0.0f : (out > 1 ? 1.0f : out);
}

}  // namespace engine::Mathf
