#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <vector>


namespace engine {

namespace {
// An arrow's trail joins and leaves with every shot: a list kept in world order
// moved every later entry each time.
std::vector<TrailRenderer*>& EnabledTrails() {
    static std::vector<TrailRenderer*> list;
    return list;
}
}  // namespace

const std::vector<TrailRenderer*>& TrailRenderer::Enabled() { return EnabledTrails(); }

void TrailRenderer::SetRegistered(bool joined) {
    Renderer2D::SetRegistered(joined);
    JoinUnordered<TrailRenderer>(EnabledTrails(), this, &TrailRenderer::trailSlot_, joined);
}

void TrailRenderer::Tick(double now) {
    now_ = now;
    double life = std::max(0.0f, time);
    std::erase_if(points_, [&](const Point& p) { return now - p.born >= life; });
    if (!emitting) return;
    Vector2 here = transform().position();
    if (points_.empty() || Vector2::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

Rect TrailRenderer::bounds() const {
    Vector2 here = transform().position();
    float x0 = here.x, x1 = here.x, y0 = here.y, y1 = here.y;
    for (auto& p : points_) {
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void TrailRenderer::Emit(DrawList& out) const {
    // Head first: the live position while emitting, then points newest to oldest.
    // Buffers kept between trails (main thread only): every arrow in flight draws one.
    static std::vector<Vector2> pts;
    static std::vector<float> ages, widths;
    static std::vector<Color> colors;
    pts.clear();
    ages.clear();
    if (emitting) {
        pts.push_back(transform().position());
        ages.push_back(0);
    }
    float life = std::max(1e-4f, time);
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        if (!pts.empty() && Vector2::Distance(pts.back(), it->position) < 1e-5f) continue;
        pts.push_back(it->position);
        ages.push_back(std::clamp(static_cast<float>((now_ - it->born) / life), 0.0f, 1.0f));
    }
    if (pts.size() < 2) return;
    widths.resize(pts.size());
    colors.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        widths[i] = startWidth + (endWidth - startWidth) * ages[i];
        colors[i] = colorGradient.Evaluate(ages[i]);
    }
    out.AddStrip(this, BlendMode::Alpha, pts, widths, colors);
}

}  // namespace engine
