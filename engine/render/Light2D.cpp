#include "engine/render/Light2D.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteRegistry.h"

namespace engine {

namespace {
// The glow's half extents: the radius stretched by the object's scale, so a light
// squashed on y lies flat on the ground as an ellipse.
Vector2 Extents(const Light2D& light) {
    Vector3 s = light.transform().lossyScale();
    return {light.radius * std::fabs(s.x), light.radius * std::fabs(s.y)};
}
}  // namespace

Rect Light2D::bounds() const {
    Vector3 p = transform().position();
    Vector2 e = global ? Vector2{} : Extents(*this);
    return Rect(p.x - e.x, p.y - e.y, 2 * e.x, 2 * e.y);
}

void Light2D::Emit(DrawList& out) const {
    if (global || radius <= 0 || intensity <= 0) return;
    auto glow = SpriteRegistry::Get("soft_circle");
    if (!glow) return;
    Vector3 p = transform().position();
    Vector2 e = Extents(*this);
    Vector2 c[4] = {{p.x - e.x, p.y - e.y}, {p.x + e.x, p.y - e.y}, {p.x + e.x, p.y + e.y}, {p.x - e.x, p.y + e.y}};
    Color tint = color;
    tint.a = std::clamp(color.a * intensity * 0.6f, 0.0f, 1.0f);
    out.AddQuad(glow->texture(), BlendMode::Additive, this, c, glow->uvRect(), tint);
}

}  // namespace engine
