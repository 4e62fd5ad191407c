#pragma once
// What the world looks like this frame, as textured triangles in world
// space, already in draw order. Renderers fill it; the window draws it and
// tests read it.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace engine {

class Renderer2D;

enum class BlendMode { Alpha, Additive };

struct DrawVertex {
    Vector2 position;  // world units
    Color color;
    Vector2 uv;        // 0..1, v up
};

struct DrawBatch {
    std::shared_ptr<Texture> texture;  // null: untextured
    BlendMode blend = BlendMode::Alpha;
    std::vector<DrawVertex> vertices;  // triangle list
    const Renderer2D* source = nullptr;
};

class DrawList {
public:
    std::vector<DrawBatch> batches;

    // A new batch, or the last one when it draws the same way.
    DrawBatch& Batch(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source);
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const std::shared_ptr<Texture>& texture, BlendMode blend, const Renderer2D* source,
                 const Vector2 corners[4], Rect uv, Color color);
    // A strip of width varying along the points (ribbons: lines, trails).
    void AddStrip(const Renderer2D* source, BlendMode blend, const std::vector<Vector2>& points,
                  const std::vector<float>& widths, const std::vector<Color>& colors, bool loop = false);
    // The same strip with a texture: u runs 0..1 along the whole length, v 0..1 from the
    // right edge to the left; `offset` moves both and the texture wraps round (a quad is
    // cut where it crosses a texture edge, so no vertex leaves `uvRect`, the sprite's
    // place in its texture).
    void AddTexturedStrip(const Renderer2D* source, const std::shared_ptr<Texture>& texture, Rect uvRect,
                          BlendMode blend, const std::vector<Vector2>& points, const std::vector<float>& widths,
                          const std::vector<Color>& colors, Vector2 offset, bool loop = false);
    // Batches cleared are kept aside with their buffers: a list refilled each frame
    // stops allocating once it has grown.
    void Clear();
    size_t VertexCount() const;

private:
    std::vector<DrawBatch> spare_;
};

}  // namespace engine
