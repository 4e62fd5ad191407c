/*
 * Works out the box an image is drawn in and the part of it that shows. The box is shrunk to the
 * sprite's aspect about the pivot, and the fill settings become a polygon in unit coordinates of
 * that box. Straight fills are plain rectangles; radial ones go through Fan, which casts a ray for
 * each end of the sweep and adds the corners passed in between.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

constexpr float kTau = 2 * Mathf::PI;

// Where a ray from c at angle leaves the unit square.
Vector2 RayToSquare(Vector2 c, float angle) {
    Vector2 d{std::cos(angle), std::sin(angle)};
    // The smallest t is the first side the ray reaches. Components near zero are skipped, since
    // dividing by them would blow up. From (0.5, 0.5) at angle 0, t is 0.5 and the ray ends at (1,
    // 0.5).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    Vector2 p = c + d * t;
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

// Fan about c sweeping `sweep` radians from `start`, negative sweeps clockwise.
std::vector<Vector2> Fan(Vector2 c, float start, float sweep) {
    struct Stop {
        float along;
        Vector2 p;
    };
    std::vector<Stop> stops{{0, RayToSquare(c, start)}};
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float dir = sweep < 0 ? -1.0f : 1.0f, span = std::fabs(sweep);
    for (auto k : corners) {
        Vector2 v = k - c;
        // A corner that is the centre itself has no direction to measure.
        if (v.SqrMagnitude() < 1e-10f) continue;
        // How far the sweep travels before it meets this corner. Clockwise from 90 degrees about
        // the middle, (1, 1) lies at 45 and gives 45; (0, 1) lies at 135, gives -45 and wraps to
        // 315.
        float off = std::fmod((std::atan2(v.y, v.x) - start) * dir, kTau);
        if (off < 0) off += kTau;
        // Corners at either end are left out because the end rays already produce those points.
        if (off > 1e-5f && off < span - 1e-5f) stops.push_back({off, k});
    }
    stops.push_back({span, RayToSquare(c, start + sweep)});
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.along < b.along; });
    std::vector<Vector2> out{c};
    for (auto& s : stops) out.push_back(s.p);
    // The centre stays first, as a triangle fan needs.
    if (dir < 0) std::reverse(out.begin() + 1, out.end());  // keep counter-clockwise order
    return out;
}

}  // namespace

Rect Image::DrawRect(float aspect) const {
    auto* rt = rectTransform();
    return DrawRectWithin(rt ? rt->rect() : Rect{}, aspect);
}

Rect Image::DrawRectWithin(Rect r, float aspect) const {
    if (!preserveAspect || aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
    auto* rt = rectTransform();
    Vector2 pivot = rt ? Vector2(rt->pivot) : Vector2{0.5f, 0.5f};
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        // The pivot splits the spare width. A 200 x 100 box with aspect 1 becomes 100 wide and
        // moves right by 50 at pivot 0.5, or by 0 at pivot 0.
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

std::vector<Vector2> Image::FillPolygon() const {
    const std::vector<Vector2> full{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (type != Type::Filled) return full;
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    if (a <= 0) return {};
    const float deg = Mathf::Deg2Rad;
    // Also keeps the table lookups below in range.
    int origin = std::clamp(fillOrigin, 0, 3);
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (a >= 1) return full;
            return origin == 1 ? std::vector<Vector2>{{1 - a, 0}, {1, 0}, {1, 1}, {1 - a, 1}}
                               : std::vector<Vector2>{{0, 0}, {a, 0}, {a, 1}, {0, 1}};
        case FillMethod::Vertical:
            if (a >= 1) return full;
            return origin == 1 ? std::vector<Vector2>{{0, 1 - a}, {1, 1 - a}, {1, 1}, {0, 1}}
                               : std::vector<Vector2>{{0, 0}, {1, 0}, {1, a}, {0, a}};
        case FillMethod::Radial90: {
            const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // Clockwise start angles; the other direction starts 90 degrees lower and covers the
            // same quarter. Origin 0 at half fill sweeps from 90 to 45 and yields (0, 0), (1, 1),
            // (0, 1).
            const float cwStart[4] = {90, 0, -90, 180};
            float sweep = 90 * a * deg;
            float start = cwStart[origin] * deg;
            return fillClockwise ? Fan(centres[origin], start, -sweep) : Fan(centres[origin], start - 90 * deg, sweep);
        }
        case FillMethod::Radial180: {
            const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float cwStart[4] = {180, 90, 0, -90};
            float sweep = 180 * a * deg;
            float start = cwStart[origin] * deg;
            return fillClockwise ? Fan(centres[origin], start, -sweep) : Fan(centres[origin], start - 180 * deg, sweep);
        }
        case FillMethod::Radial360: {
            // A full turn can start at the same angle in both directions, so one table serves
            // both.
            const float starts[4] = {-90, 0, 90, 180};
            float sweep = 360 * a * deg;
            return Fan({0.5f, 0.5f}, starts[origin] * deg, fillClockwise ? -sweep : sweep);
        }
    }
    return full;
}

}  // namespace engine
