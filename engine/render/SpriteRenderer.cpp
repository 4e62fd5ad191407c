/*
 * Places a sprite's local rectangle in the world through the transform. Corners serves both the
 * bounds and the emitted quad, so the two agree on flips and rotation.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"

namespace engine {

bool SpriteRenderer::SetSprite(std::string_view registryName) {
    auto s = SpriteRegistry::Get(registryName);
    if (!s) {
        Log::Warning("SpriteRenderer: no sprite named '" + std::string(registryName) + "'");
        return false;
    }
    sprite = std::move(s);
    return true;
}

// Needs a non-null sprite, which both callers check first.
void SpriteRenderer::Corners(Vector2 out[4]) const {
    Rect b = sprite->bounds();
    float x0 = b.xMin(), x1 = b.xMax(), y0 = b.yMin(), y1 = b.yMax();
    // The pivot is the local origin, so negating mirrors about it: -0.2 to 0.8 becomes 0.2 to
    // -0.8. Corner slots keep their order, which mirrors the image.
    if (flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY) {
        y0 = -y0;
        y1 = -y1;
    }
    const Transform& t = transform();
    out[0] = t.TransformPoint({x0, y0, 0});
    out[1] = t.TransformPoint({x1, y0, 0});
    out[2] = t.TransformPoint({x1, y1, 0});
    out[3] = t.TransformPoint({x0, y1, 0});
}

Rect SpriteRenderer::bounds() const {
    if (!sprite) {
        Vector3 p = transform().position();
        return Rect(p.x, p.y, 0, 0);
    }
    Vector2 c[4];
    Corners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // A rotated sprite's box needs all four corners, not just two opposite ones.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void SpriteRenderer::Emit(DrawList& out) const {
    if (!sprite || color.a <= 0) return;
    Vector2 c[4];
    Corners(c);
    out.AddQuad(sprite->texture(), BlendMode::Alpha, this, c, sprite->uvRect(), color);
}

}  // namespace engine
