#pragma once
// World-space collider geometry: a convex core (a point, a segment or a
// quadrilateral) inflated by a radius. Circles are a point plus radius,
// capsules a segment plus radius, boxes a quad with radius 0. Every query and
// the trigger step work on these, so each test is written once for all shapes.
//
// Internal to the physics module; game code uses Collider2D and Physics2D.
#include <algorithm>

#include "engine/math/Vector.h"

namespace engine::shape2d {

struct Aabb {
    Vector2 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct Shape {
    int count = 1;          // 1 point, 2 segment, 4 quad (counter-clockwise)
    Vector2 v[4]{};
    float radius = 0;
    // Box frame (count == 4): centre, unit axes and half extents.
    Vector2 center{};
    Vector2 axisX{1, 0}, axisY{0, 1};
    Vector2 half{};

    Aabb Bounds() const;
};

// Inline: the trigger step derives every moving circle's shape and box each step.
inline Aabb Shape::Bounds() const {
    Aabb b{v[0], v[0]};
    for (int i = 1; i < count; ++i) {
        b.min = {std::min(b.min.x, v[i].x), std::min(b.min.y, v[i].y)};
        b.max = {std::max(b.max.x, v[i].x), std::max(b.max.y, v[i].y)};
    }
    b.min -= Vector2{radius, radius};
    b.max += Vector2{radius, radius};
    return b;
}

inline Shape MakeCircle(Vector2 center, float radius) {
    Shape s;
    s.count = 1;
    s.v[0] = center;
    s.center = center;
    s.radius = std::max(0.0f, radius);
    return s;
}
Shape MakeCapsule(Vector2 a, Vector2 b, float radius);
Shape MakeBox(Vector2 center, Vector2 halfExtents, float angleDegrees);

struct Closest {
    float distance = 0;  // between the inflated surfaces; negative when overlapping
    Vector2 pointA, pointB;
    Vector2 normal;      // from A towards B
};

// Distance from a point to the shape's surface (negative inside) and the
// nearest surface point.
float PointDistance(const Shape& s, Vector2 p, Vector2* closest = nullptr);
bool ContainsPoint(const Shape& s, Vector2 p);
// The point itself when inside, otherwise the nearest surface point.
Vector2 ClosestPoint(const Shape& s, Vector2 p);
bool Overlaps(const Shape& a, const Shape& b);
Closest Distance(const Shape& a, const Shape& b);

struct RayHit {
    float t = 0;  // distance along the unit direction
    Vector2 point, normal;
};
// Unit direction; a ray that starts inside hits at t = 0 with the normal
// facing back along the ray.
bool Raycast(const Shape& s, Vector2 origin, Vector2 dir, float maxDistance, RayHit* hit);
bool RayHitsAabb(const Aabb& box, Vector2 origin, Vector2 dir, float maxDistance);

}  // namespace engine::shape2d
