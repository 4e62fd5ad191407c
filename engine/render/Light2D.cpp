#include "engine/render/Light2D.h"

#include <algorithm>

#include "engine/render/SpriteRegistry.h"

namespace engine {

Rect Light2D::bounds() const {
    Vector3 p = transform().position();
    float r = global ? 0 : radius;
    return Rect(p.x - r, p.y - r, 2 * r, 2 * r);
}

void Light2D::Emit(DrawList& out) const {
    if (global || radius <= 0 || intensity <= 0) return;
    auto glow = SpriteRegistry::Get("soft_circle");
    if (!glow) return;
    Vector3 p = transform().position();
    Vector2 c[4] = {{p.x - radius, p.y - radius}, {p.x + radius, p.y - radius},
                    {p.x + radius, p.y + radius}, {p.x - radius, p.y + radius}};
    Color tint = color;
    tint.a = std::clamp(color.a * intensity * 0.6f, 0.0f, 1.0f);
    out.AddQuad(glow->texture(), BlendMode::Additive, this, c, glow->uvRect(), tint);
}

}  // namespace engine
