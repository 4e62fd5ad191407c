/*
 * Turns a list of points into a strip with one width and one colour per point. Emit fetches the
 * points in world space through WorldPointsInto, fills matching widths and colours, and hands all
 * three to the draw list as a plain or a textured strip. bounds works from the same points, padded
 * by half the line's greatest width.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/render/Sprite.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count would become a huge size in the cast below, so it empties the line instead.
    count = std::max(0, count);
    Vector3 fill = positions_.empty() ? Vector3{} : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index >= 0 && index < positionCount()) return positions_[static_cast<size_t>(index)];
    return {};
}

std::vector<Vector2> LineRenderer::WorldPoints() const {
    std::vector<Vector2> pts;
    WorldPointsInto(pts);
    return pts;
}

void LineRenderer::WorldPointsInto(std::vector<Vector2>& pts) const {
    pts.clear();
    for (auto& p : positions_) pts.push_back(useWorldSpace ? Vector2(p) : Vector2(transform().TransformPoint(p)));
}

Rect LineRenderer::bounds() const {
    auto pts = WorldPoints();
    if (pts.empty()) {
        Vector3 p = transform().position();
        return Rect(p.x, p.y, 0, 0);
    }
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    float widest = std::max(startWidth, endWidth);
    // Keys replace both end widths here as they do in Emit. Without keys, widths 0.1 and 0.3 with
    // a multiplier of 2 pad each side by 0.3 * 2 * 0.5 = 0.3.
    if (widthCurve.length() > 0) {
        widest = 0;
        for (const Keyframe& k : widthCurve.keys()) widest = std::max(widest, k.value);
    }
    float w = widest * widthMultiplier * 0.5f;
    return Rect::MinMax(x0 - w, y0 - w, x1 + w, y1 + w);
}

void LineRenderer::Emit(DrawList& out) const {
    // Main thread only: kept between lines so drawing them allocates nothing.
    static std::vector<Vector2> pts;
    static std::vector<float> widths;
    static std::vector<Color> colors;
    WorldPointsInto(pts);
    size_t n = pts.size();
    // One point makes no segment, and n - 1 below would divide by zero.
    if (n < 2) return;
    widths.resize(n);
    colors.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Runs by index, not distance: five points get 0, 0.25, 0.5, 0.75 and 1 however unevenly
        // they are spaced.
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float w = widthCurve.length() > 0 ? widthCurve.Evaluate(t) : startWidth + (endWidth - startWidth) * t;
        widths[i] = w * widthMultiplier;
        colors[i] = Color::Lerp(startColor, endColor, t);
    }
    const Material* m = material.get();
    if (!m || !m->sprite) {
        out.AddStrip(this, m ? m->blend : BlendMode::Alpha, pts, widths, colors, loop);
        return;
    }
    for (Color& c : colors) c = {c.r * m->color.r, c.g * m->color.g, c.b * m->color.b, c.a * m->color.a};
    out.AddTexturedStrip(this, m->sprite->texture(), m->sprite->uvRect(), m->blend, pts, widths, colors,
                         m->mainTextureOffset, loop);
}

}  // namespace engine
