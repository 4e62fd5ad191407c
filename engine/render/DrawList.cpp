/*
 * Turns quads and ribbons into triangles, gathered in batches that share a texture, a blend mode
 * and a source. Each Add method asks Batch for the batch to append to, so the order of calls is
 * the draw order. Both strip methods first get their left and right edges from StripEdges; the
 * textured one also cuts its quads with CutAtWholes. Clear moves used batches to a spare list,
 * from which Batch takes them again.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Looks at the last batch alone: joining an earlier one would move the new triangles beneath what
// was added in between. The reference holds until batches next grows or is cleared.
DrawBatch& DrawList::Batch(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source) {
    if (!batches.empty() && batches.back().texture == texture && batches.back().blend == blend &&
        batches.back().source == source)
        return batches.back();
    if (spare_.empty()) {
        batches.emplace_back();
    } else {
        batches.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    DrawBatch& b = batches.back();
    // A spare batch still carries its old blend and source, so all three fields are set here.
    b.texture = texture;
    b.blend = blend;
    b.source = source;
    return b;
}

void DrawList::Clear() {
    for (DrawBatch& b : batches) {
        b.vertices.clear();
        // Lets go of the texture, so a spare batch does not keep it alive; clearing the vertices
        // keeps their capacity.
        b.texture.reset();
        spare_.push_back(std::move(b));
    }
    batches.clear();
}

void DrawList::AddQuad(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source,
                       const Vector2 c[4], Rect uv, Color color) {
    auto& b = Batch(texture, blend, source);
    DrawVertex v0{c[0], color, {uv.xMin(), uv.yMin()}};
    DrawVertex v1{c[1], color, {uv.xMax(), uv.yMin()}};
    DrawVertex v2{c[2], color, {uv.xMax(), uv.yMax()}};
    DrawVertex v3{c[3], color, {uv.xMin(), uv.yMax()}};
    // Two triangles that share the diagonal from bottom-left to top-right.
    b.vertices.insert(b.vertices.end(), {v0, v1, v2, v0, v2, v3});
}

namespace {

// The two edges of a strip: mitred normals at every point, capped so sharp turns do not spike.
void StripEdges(const std::vector<Vector2>& pts, const std::vector<float>& widths, bool loop, std::vector<Vector2>& left,
                std::vector<Vector2>& right) {
    const size_t n = pts.size();
    // The direction turned a quarter to the left: (1, 0) gives (0, 1). Steps too short to have a
    // direction give zero rather than a division by almost nothing.
    auto normalOf = [](Vector2 d) {
        float m = d.Magnitude();
        return m > 1e-6f ? Vector2{-d.y / m, d.x / m} : Vector2{0, 0};
    };
    left.resize(n);
    right.resize(n);
    for (size_t i = 0; i < n; ++i) {
        bool hasPrev = i > 0 || loop, hasNext = i + 1 < n || loop;
        // Adding n before subtracting keeps the unsigned index from going below zero. At the ends
        // of an open strip the wrapped neighbour is read but not used, as hasPrev and hasNext
        // show.
        Vector2 prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        Vector2 nPrev = hasPrev ? normalOf(pts[i] - prev) : Vector2{};
        Vector2 nNext = hasNext ? normalOf(next - pts[i]) : Vector2{};
        Vector2 nrm = (nPrev + nNext).Normalized();
        // When the path doubles straight back, the two normals cancel out; the outgoing one then
        // stands in.
        if (nrm.SqrMagnitude() == 0) nrm = hasNext ? nNext : nPrev;
        float scale = 1;
        Vector2 ref = hasNext ? nNext : nPrev;
        float cosHalf = Vector2::Dot(nrm, ref);
        // Lengthens the offset so the strip keeps its width through a bend. In a right-angle turn
        // cosHalf is about 0.707 and scale 1.414, so width 2 puts each edge 1.414 from the point.
        if (cosHalf > 0.25f) scale = 1 / cosHalf;
        else scale = 4;
        Vector2 off = nrm * (widths[i] * 0.5f * scale);
        left[i] = pts[i] + off;
        right[i] = pts[i] - off;
    }
}

// Cuts [a, b] where it crosses whole numbers: at most three pieces for a span up to 1 (two
// for the usual case), each with its place in the span and its texture cell.
struct Piece {
    float from, to;    // 0..1 of the span
    float uFrom, uTo;  // inside one texture: 0..1
};
// Example: 0.75 to 1.25 gives two pieces, the first half of the span with cell 0.75..1 and the
// second half with cell 0..0.25. An empty span gives none. The small tolerance keeps rounding from
// producing sliver pieces.
int CutAtWholes(float a, float b, Piece out[3]) {
    int count = 0;
    float at = a;
    while (at < b - 1e-6f && count < 3) {
        const float cell = std::floor(at + 1e-6f);
        const float end = std::min(b, cell + 1);
        const float span = b - a;
        out[count++] = {span > 0 ? (at - a) / span : 0, span > 0 ? (end - a) / span : 1, at - cell, end - cell};
        at = end;
    }
    return count;
}

}  // namespace

void DrawList::AddStrip(const Renderer2D* source, BlendMode blend, const std::vector<Vector2>& pts,
                        const std::vector<float>& widths, const std::vector<Color>& colors, bool loop) {
    size_t n = pts.size();
    // Checked before Batch is called, so a refused strip leaves no empty batch behind.
    if (n < 2 || widths.size() < n || colors.size() < n) return;
    auto& b = Batch(nullptr, blend, source);
    static std::vector<Vector2> left, right;  // main thread only: kept between strips
    StripEdges(pts, widths, loop, left, right);
    // A loop has one more segment, from the last point back to the first.
    size_t segs = loop ? n : n - 1;
    for (size_t s = 0; s < segs; ++s) {
        size_t i = s, j = (s + 1) % n;
        DrawVertex a{left[i], colors[i], {0, 1}}, bb{right[i], colors[i], {0, 0}};
        DrawVertex c{right[j], colors[j], {1, 0}}, d{left[j], colors[j], {1, 1}};
        b.vertices.insert(b.vertices.end(), {a, bb, c, a, c, d});
    }
}

void DrawList::AddTexturedStrip(const Renderer2D* source, const std::shared_ptr<Texture>& texture, Rect uvRect,
                                BlendMode blend, const std::vector<Vector2>& pts, const std::vector<float>& widths,
                                const std::vector<Color>& colors, Vector2 offset, bool loop) {
    const size_t n = pts.size();
    if (n < 2 || widths.size() < n || colors.size() < n) return;
    auto& b = Batch(texture, blend, source);
    static std::vector<Vector2> left, right;  // main thread only: kept between strips
    StripEdges(pts, widths, loop, left, right);
    const size_t segs = loop ? n : n - 1;
    static std::vector<float> along;
    // Running length up to each point. In a loop the last entry includes the closing segment, so u
    // reaches 1 back at the first point.
    along.assign(segs + 1, 0);
    for (size_t s = 0; s < segs; ++s) along[s + 1] = along[s] + (pts[(s + 1) % n] - pts[s]).Magnitude();
    const float total = along[segs];
    // Whole textures of offset change nothing; keep it small so the cuts stay exact.
    const float ou = offset.x - std::floor(offset.x), ov = offset.y - std::floor(offset.y);
    Piece across[3];
    // The cuts across the width are the same for every segment, so they are made once. With ov
    // 0.25, the first three quarters from the right edge show v 0.25..1 and the rest 0..0.25.
    const int nAcross = CutAtWholes(ov, 1 + ov, across);
    for (size_t s = 0; s < segs; ++s) {
        const size_t i = s, j = (s + 1) % n;
        // With no length at all, the segments share u evenly by index.
        const float u0 = total > 0 ? along[s] / total : static_cast<float>(s) / static_cast<float>(segs);
        const float u1 = total > 0 ? along[s + 1] / total : static_cast<float>(s + 1) / static_cast<float>(segs);
        Piece alongPieces[3];
        const int nAlong = CutAtWholes(u0 + ou, u1 + ou, alongPieces);
        // A point of the segment's quad: f along it (i to j), g across it (right edge 0, left 1).
        auto vertex = [&](float f, float g, float u, float v) {
            const Vector2 r = right[i] + (right[j] - right[i]) * f, l = left[i] + (left[j] - left[i]) * f;
            return DrawVertex{r + (l - r) * g, Color::Lerp(colors[i], colors[j], f),
                              {uvRect.x + u * uvRect.width, uvRect.y + v * uvRect.height}};
        };
        for (int pa = 0; pa < nAlong; ++pa)
            for (int pc = 0; pc < nAcross; ++pc) {
                const Piece& A = alongPieces[pa];
                const Piece& C = across[pc];
                const DrawVertex v00 = vertex(A.from, C.from, A.uFrom, C.uFrom), v10 = vertex(A.to, C.from, A.uTo, C.uFrom);
                const DrawVertex v11 = vertex(A.to, C.to, A.uTo, C.uTo), v01 = vertex(A.from, C.to, A.uFrom, C.uTo);
                // The same corner order as in AddStrip: left start, right start, right end, then
                // left start, right end, left end.
                b.vertices.insert(b.vertices.end(), {v01, v00, v10, v01, v10, v11});
            }
    }
}

// Counts triangle corners, so a quad adds six. Spare batches are not included.
size_t DrawList::VertexCount() const {
    size_t n = 0;
    for (auto& b : batches) n += b.vertices.size();
    return n;
}

}  // namespace engine
