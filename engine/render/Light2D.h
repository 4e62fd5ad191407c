#pragma once
// Cosmetic 2D light: an additive glow of a colour, an intensity and a radius
// around its position, stretched by the object's scale. A global light draws nothing.
#include "engine/core/GameObject.h"
#include "engine/render/Renderer2D.h"

namespace engine {

class Light2D : public Cloneable<Light2D, Renderer2D> {
public:
    Color color = Color::White();
    float intensity = 1.0f;
    float radius = 1.0f;  // world units at scale 1
    bool global = false;

    Rect bounds() const override;
    void Emit(DrawList& out) const override;
};

}  // namespace engine
