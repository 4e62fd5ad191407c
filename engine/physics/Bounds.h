/*
 * Stores a box as centre and half size and derives its corners on demand, so moving it means
 * changing the centre alone.
 */
#pragma once
// Axis-aligned box by centre and half size (world units).
#include <algorithm>

#include "engine/math/Vector.h"

namespace engine {

struct Bounds {
    Vector2 center{};
    Vector2 extents{};

    constexpr Bounds() = default;
    constexpr Bounds(Vector2 c, Vector2 e) : center(c), extents(e) {}
    // Corners (0, 0) and (4, 2) give centre (2, 1) and extents (2, 1).
    static constexpr Bounds MinMax(Vector2 lo, Vector2 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

    constexpr Vector2 min() const { return center - extents; }
    constexpr Vector2 max() const { return center + extents; }
    constexpr Vector2 size() const { return extents * 2.0f; }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    // Edges are inclusive, as in Contains: boxes that merely touch intersect.
    constexpr bool Intersects(const Bounds& o) const {
        return min().x <= o.max().x && o.min().x <= max().x && min().y <= o.max().y && o.min().y <= max().y;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
