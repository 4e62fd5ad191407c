#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

DrawBatch& DrawList::Batch(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source) {
    if (!batches.empty() && batches.back().texture == texture && batches.back().blend == blend &&
        batches.back().source == source)
        return batches.back();
    DrawBatch b;
    b.texture = texture;
    b.blend = blend;
    b.source = source;
    batches.push_back(std::move(b));
    return batches.back();
}

void DrawList::AddQuad(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source,
                       const Vector2 c[4], Rect uv, Color color) {
    auto& b = Batch(texture, blend, source);
    DrawVertex v0{c[0], color, {uv.xMin(), uv.yMin()}};
    DrawVertex v1{c[1], color, {uv.xMax(), uv.yMin()}};
    DrawVertex v2{c[2], color, {uv.xMax(), uv.yMax()}};
    DrawVertex v3{c[3], color, {uv.xMin(), uv.yMax()}};
    b.vertices.insert(b.vertices.end(), {v0, v1, v2, v0, v2, v3});
}

void DrawList::AddStrip(const Renderer2D* source, BlendMode blend, const std::vector<Vector2>& pts,
                        const std::vector<float>& widths, const std::vector<Color>& colors, bool loop) {
    size_t n = pts.size();
    if (n < 2 || widths.size() < n || colors.size() < n) return;
    auto& b = Batch(nullptr, blend, source);
    auto normalOf = [](Vector2 d) {
        float m = d.Magnitude();
        return m > 1e-6f ? Vector2{-d.y / m, d.x / m} : Vector2{0, 0};
    };
    std::vector<Vector2> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        bool hasPrev = i > 0 || loop, hasNext = i + 1 < n || loop;
        Vector2 prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        Vector2 nPrev = hasPrev ? normalOf(pts[i] - prev) : Vector2{};
        Vector2 nNext = hasNext ? normalOf(next - pts[i]) : Vector2{};
        Vector2 nrm = (nPrev + nNext).Normalized();
        if (nrm.SqrMagnitude() == 0) nrm = hasNext ? nNext : nPrev;
        // Mitre, capped so sharp turns do not spike.
        float scale = 1;
        Vector2 ref = hasNext ? nNext : nPrev;
        float cosHalf = Vector2::Dot(nrm, ref);
        if (cosHalf > 0.25f) scale = 1 / cosHalf;
        else scale = 4;
        Vector2 off = nrm * (widths[i] * 0.5f * scale);
        left[i] = pts[i] + off;
        right[i] = pts[i] - off;
    }
    size_t segs = loop ? n : n - 1;
    for (size_t s = 0; s < segs; ++s) {
        size_t i = s, j = (s + 1) % n;
        DrawVertex a{left[i], colors[i], {0, 1}}, bb{right[i], colors[i], {0, 0}};
        DrawVertex c{right[j], colors[j], {1, 0}}, d{left[j], colors[j], {1, 1}};
        b.vertices.insert(b.vertices.end(), {a, bb, c, a, c, d});
    }
}

size_t DrawList::VertexCount() const {
    size_t n = 0;
    for (auto& b : batches) n += b.vertices.size();
    return n;
}

}  // namespace engine
