/*
 * Answers overlap, distance and ray questions for shapes made of a core (a point, a segment or a
 * four-cornered box) and a radius around it. The makers fill in a Shape, and the queries pick
 * their path by its vertex count. Overlaps and Distance share the search for the closest points of
 * two cores; when cores meet, Distance measures depth by projecting both shapes on axes. Nothing
 * here keeps state between calls, and ray directions are expected to have length one.
 */
#include "engine/physics/Shape2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"

namespace engine::shape2d {
namespace {

constexpr float kEps = 1e-6f;

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
Vector2 Perp(Vector2 v) { return {-v.y, v.x}; }

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = Dot(ab, ab);
    if (len2 <= kEps * kEps) return a;
    float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Closest points between segments p1q1 and p2q2; returns the squared distance.
float SegmentSegment(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2, Vector2& c1, Vector2& c2) {
    // The points sought are p1 + d1 * s and p2 + d2 * t, with s and t from 0 to 1. A degenerate
    // segment keeps its parameter at 0, which avoids dividing by its length.
    Vector2 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= kEps && e <= kEps) {
        c1 = p1;
        c2 = p2;
        return Dot(c1 - c2, c1 - c2);
    }
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t is worked out
            // from it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the second point to an end of its segment, so s must be solved
            // again for that end.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return Dot(c1 - c2, c1 - c2);
}

// Box-local coordinates of a point.
Vector2 ToBox(const Shape& s, Vector2 p) {
    Vector2 d = p - s.center;
    return {Dot(d, s.axisX), Dot(d, s.axisY)};
}

bool QuadContains(const Shape& s, Vector2 p) {
    Vector2 l = ToBox(s, p);
    return std::fabs(l.x) <= s.half.x + kEps && std::fabs(l.y) <= s.half.y + kEps;
}

// Edges of a core: one degenerate edge for a point, one for a segment, four for a quad.
int EdgeCount(const Shape& s) { return s.count == 4 ? 4 : 1; }
// Relies on the corners running round the box in order, as MakeBox lays them out, so that
// neighbours share an edge.
void Edge(const Shape& s, int i, Vector2& a, Vector2& b) {
    if (s.count == 1) {
        a = b = s.v[0];
    } else if (s.count == 2) {
        a = s.v[0];
        b = s.v[1];
    } else {
        a = s.v[i];
        b = s.v[(i + 1) % 4];
    }
}

// Whether the two cores intersect, and otherwise their closest points. Convex
// cores meet exactly when two edges cross or one holds a vertex of the other.
bool CoreClosest(const Shape& a, const Shape& b, Vector2& ca, Vector2& cb, float& dist) {
    // One vertex is enough: a core wholly inside the box has this one inside too, and a core
    // partly inside crosses an edge, which the loop finds as distance 0. These early returns leave
    // ca, cb and dist unset.
    if (a.count == 4 && QuadContains(a, b.v[0])) return true;
    if (b.count == 4 && QuadContains(b, a.v[0])) return true;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < EdgeCount(a); ++i) {
        Vector2 a0, a1;
        Edge(a, i, a0, a1);
        for (int j = 0; j < EdgeCount(b); ++j) {
            Vector2 b0, b1, p, q;
            Edge(b, j, b0, b1);
            float d2 = SegmentSegment(a0, a1, b0, b1, p, q);
            if (d2 < best) {
                best = d2;
                ca = p;
                cb = q;
            }
        }
    }
    dist = std::sqrt(best);
    return dist <= kEps;
}

void Project(const Shape& s, Vector2 axis, float& lo, float& hi) {
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    for (int i = 0; i < s.count; ++i) {
        float p = Dot(s.v[i], axis);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    lo -= s.radius;
    hi += s.radius;
}

void AddAxes(const Shape& s, Vector2* axes, int& n) {
    if (s.count == 4) {
        axes[n++] = s.axisX;
        axes[n++] = s.axisY;
    } else if (s.count == 2) {
        Vector2 d = (s.v[1] - s.v[0]).Normalized();
        axes[n++] = d;
        axes[n++] = Perp(d);
    }
}

Vector2 Centroid(const Shape& s) {
    Vector2 c{};
    for (int i = 0; i < s.count; ++i) c += s.v[i];
    return c / static_cast<float>(s.count);
}

Vector2 Support(const Shape& s, Vector2 dir) {
    int best = 0;
    for (int i = 1; i < s.count; ++i)
        if (Dot(s.v[i], dir) > Dot(s.v[best], dir)) best = i;
    return s.v[best] + dir * s.radius;
}

// Solves t * t + 2 * b * t + cc = 0 for the nearer root. With c at the origin, r 1, o (-3, 0) and
// d (1, 0), b is -3, cc 8, disc 1 and t 2.
bool RayCircle(Vector2 c, float r, Vector2 o, Vector2 d, float maxDist, RayHit* hit) {
    Vector2 m = o - c;
    float b = Dot(m, d);
    float cc = Dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDist) return false;
    hit->t = t;
    hit->point = o + d * t;
    // A zero radius gives no outward direction to divide out, so the normal faces back along the
    // ray.
    hit->normal = r > 0 ? (hit->point - c) / r : -d;
    return true;
}

// Clips the ray against the two faces across each box axis; the latest entry must not come after
// the earliest exit. With half.x 1, a start at local x -3 and direction +x, entry is 2, exit 4 and
// the normal -ax.
bool RayBox(Vector2 center, Vector2 ax, Vector2 ay, Vector2 half, Vector2 o, Vector2 d, float maxDist, RayHit* hit) {
    Vector2 lo{Dot(o - center, ax), Dot(o - center, ay)};
    Vector2 ld{Dot(d, ax), Dot(d, ay)};
    float tmin = 0, tmax = maxDist;
    Vector2 normal = -d;
    const float oc[2] = {lo.x, lo.y}, dc[2] = {ld.x, ld.y}, hc[2] = {half.x, half.y};
    const Vector2 axes[2] = {ax, ay};
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(dc[i]) < kEps) {
            if (oc[i] < -hc[i] || oc[i] > hc[i]) return false;
            continue;
        }
        float inv = 1.0f / dc[i];
        float t1 = (-hc[i] - oc[i]) * inv, t2 = (hc[i] - oc[i]) * inv;
        float sign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // Only an entry ahead of the start sets the normal, so a ray starting inside keeps t 0 and
        // the reversed direction.
        if (t1 > tmin) {
            tmin = t1;
            normal = axes[i] * sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    hit->t = tmin;
    hit->point = o + d * tmin;
    hit->normal = normal;
    return true;
}

}  // namespace

// Ends that practically coincide become a circle, so a two-vertex shape has a direction to
// normalize.
Shape MakeCapsule(Vector2 a, Vector2 b, float radius) {
    if ((b - a).SqrMagnitude() <= kEps * kEps) return MakeCircle((a + b) * 0.5f, radius);
    Shape s;
    s.count = 2;
    s.v[0] = a;
    s.v[1] = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::max(0.0f, radius);
    return s;
}

Shape MakeBox(Vector2 center, Vector2 half, float angleDegrees) {
    Shape s;
    s.count = 4;
    s.center = center;
    s.half = {std::fabs(half.x), std::fabs(half.y)};
    float r = angleDegrees * Mathf::Deg2Rad;
    s.axisX = angleDegrees == 0.0f ? Vector2{1, 0} : Vector2{std::cos(r), std::sin(r)};
    s.axisY = Perp(s.axisX);
    Vector2 hx = s.axisX * s.half.x, hy = s.axisY * s.half.y;
    s.v[0] = center - hx - hy;
    s.v[1] = center + hx - hy;
    s.v[2] = center + hx + hy;
    s.v[3] = center - hx + hy;
    return s;
}

// Signed distance to the outline, negative inside. closest, if given, receives an outline point
// even for a p inside, which is why ClosestPoint checks the sign.
float PointDistance(const Shape& s, Vector2 p, Vector2* closest) {
    if (s.count == 4) {
        Vector2 l = ToBox(s, p);
        float dx = std::fabs(l.x) - s.half.x, dy = std::fabs(l.y) - s.half.y;
        if (dx <= 0 && dy <= 0) {
            // Inside: the nearest face.
            if (closest) {
                Vector2 q = l;
                // Neither is positive here, and the larger belongs to the nearer face. With half
                // (2, 1) and l (1.5, 0), dx is -0.5 and dy -1, so q.x becomes 2 and the result is
                // -0.5.
                if (dx > dy)
                    q.x = l.x < 0 ? -s.half.x : s.half.x;
                else
                    q.y = l.y < 0 ? -s.half.y : s.half.y;
                *closest = s.center + s.axisX * q.x + s.axisY * q.y;
            }
            return std::max(dx, dy);
        }
        Vector2 q{std::clamp(l.x, -s.half.x, s.half.x), std::clamp(l.y, -s.half.y, s.half.y)};
        Vector2 w = s.center + s.axisX * q.x + s.axisY * q.y;
        if (closest) *closest = w;
        return (p - w).Magnitude();
    }
    Vector2 q = s.count == 1 ? s.v[0] : ClosestOnSegment(p, s.v[0], s.v[1]);
    Vector2 d = p - q;
    float m = d.Magnitude();
    if (closest) {
        // With p on the core there is no direction outwards, so a capsule uses its side and a
        // circle straight up; both still land on the outline.
        Vector2 n = m > kEps ? d / m : (s.count == 2 ? Perp((s.v[1] - s.v[0]).Normalized()) : Vector2{0, 1});
        *closest = q + n * s.radius;
    }
    return m - s.radius;
}

bool ContainsPoint(const Shape& s, Vector2 p) { return PointDistance(s, p) <= kEps; }

Vector2 ClosestPoint(const Shape& s, Vector2 p) {
    Vector2 q;
    float d = PointDistance(s, p, &q);
    return d <= 0 ? p : q;
}

bool Overlaps(const Shape& a, const Shape& b) {
    if (a.count == 1 && b.count == 1) {
        float r = a.radius + b.radius;
        return (a.v[0] - b.v[0]).SqrMagnitude() <= r * r;
    }
    if (a.count == 4 && b.count == 4) {
        // Two boxes are apart exactly when a gap shows along one of their face directions, so the
        // first gap settles it. Touching is no gap.
        Vector2 axes[4] = {a.axisX, a.axisY, b.axisX, b.axisY};
        for (auto axis : axes) {
            float a0, a1, b0, b1;
            Project(a, axis, a0, a1);
            Project(b, axis, b0, b1);
            if (a1 < b0 || b1 < a0) return false;
        }
        return true;
    }
    if (a.count == 4 && b.count == 1) return PointDistance(a, b.v[0]) <= b.radius;
    if (b.count == 4 && a.count == 1) return PointDistance(b, a.v[0]) <= a.radius;
    // What remains involves a capsule. d is read only when the cores are apart, the case in which
    // CoreClosest sets it.
    Vector2 ca, cb;
    float d = 0;
    if (CoreClosest(a, b, ca, cb, d)) return true;
    return d <= a.radius + b.radius;
}

// The normal points from a towards b, and a negative distance is the depth of overlap. Circles of
// radius 3 with centres 5 apart have separate cores, so the first branch gives 5 - 3 - 3 = -1.
Closest Distance(const Shape& a, const Shape& b) {
    Closest out;
    Vector2 ca, cb;
    float dc = 0;
    bool coresMeet = CoreClosest(a, b, ca, cb, dc);
    if (!coresMeet && dc > kEps) {
        Vector2 n = (cb - ca) / dc;
        out.normal = n;
        out.pointA = ca + n * a.radius;
        out.pointB = cb - n * b.radius;
        out.distance = dc - a.radius - b.radius;
        return out;
    }
    // Cores meet: the axis of least overlap gives the depth.
    Vector2 axes[8];
    int n = 0;
    AddAxes(a, axes, n);
    AddAxes(b, axes, n);
    Vector2 between = Centroid(b) - Centroid(a);
    if (between.SqrMagnitude() > kEps * kEps) axes[n++] = between.Normalized();
    // Two circles on the same centre offer no axis, so up is chosen.
    if (n == 0) axes[n++] = {0, 1};
    float bestOverlap = std::numeric_limits<float>::max();
    Vector2 bestAxis = axes[0];
    for (int i = 0; i < n; ++i) {
        float a0, a1, b0, b1;
        Project(a, axes[i], a0, a1);
        Project(b, axes[i], b0, b1);
        // Spans 0 to 10 and 4 to 5 share only 1, but parting them takes min(10 - 4, 5 - 0) = 5.
        float overlap = std::min(a1 - b0, b1 - a0);  // how far to push apart, containment included
        if (overlap < bestOverlap) {
            bestOverlap = overlap;
            bestAxis = axes[i];
        }
    }
    // The axes carry no sense of side; this turns the chosen one towards b, which the normal and
    // both Support calls depend on.
    if (Dot(bestAxis, between) < 0) bestAxis = -bestAxis;
    out.normal = bestAxis;
    out.distance = -std::max(0.0f, bestOverlap);
    out.pointA = Support(a, bestAxis);
    out.pointB = Support(b, -bestAxis);
    return out;
}

bool Raycast(const Shape& s, Vector2 origin, Vector2 dir, float maxDistance, RayHit* hit) {
    RayHit local;
    if (!hit) hit = &local;
    // A start inside is a hit at 0 for each kind of shape, so the capsule pieces below needn't
    // handle it.
    if (ContainsPoint(s, origin)) {
        hit->t = 0;
        hit->point = origin;
        hit->normal = -dir;
        return true;
    }
    if (s.count == 1) return RayCircle(s.v[0], s.radius, origin, dir, maxDistance, hit);
    if (s.count == 4) return RayBox(s.center, s.axisX, s.axisY, s.half, origin, dir, maxDistance, hit);
    // Capsule: the two end circles and the rectangle between them.
    bool any = false;
    RayHit h;
    // best shrinks with each hit, so a later piece replaces the result only when it is no farther.
    float best = maxDistance;
    for (int i = 0; i < 2; ++i)
        if (RayCircle(s.v[i], s.radius, origin, dir, best, &h)) {
            *hit = h;
            best = h.t;
            any = true;
        }
    Vector2 ax = (s.v[1] - s.v[0]).Normalized();
    float halfLen = (s.v[1] - s.v[0]).Magnitude() * 0.5f;
    // The rectangle is there for the straight sides; its short ends lie within the end circles,
    // whose hits come no later.
    if (RayBox(s.center, ax, Perp(ax), {halfLen, s.radius}, origin, dir, best, &h)) {
        *hit = h;
        any = true;
    }
    return any;
}

// The same clipping as RayBox on the world axes, but only yes or no. Touching a side counts, and a
// start inside passes because tmin begins at 0.
bool RayHitsAabb(const Aabb& box, Vector2 o, Vector2 d, float maxDistance) {
    float tmin = 0, tmax = maxDistance;
    const float oc[2] = {o.x, o.y}, dc[2] = {d.x, d.y};
    const float lo[2] = {box.min.x, box.min.y}, hi[2] = {box.max.x, box.max.y};
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(dc[i]) < kEps) {
            if (oc[i] < lo[i] || oc[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - oc[i]) / dc[i], t2 = (hi[i] - oc[i]) / dc[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

}  // namespace engine::shape2d
