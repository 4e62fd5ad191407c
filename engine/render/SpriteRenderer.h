#pragma once
// Draws a sprite at its transform, tinted, optionally mirrored about the pivot.
#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer2D> {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // Looks the sprite up in the sprite registry; false (and no change) when unknown.
    bool SetSprite(std::string_view registryName);

    Rect bounds() const override;
    void Emit(DrawList& out) const override;

private:
    void Corners(Vector2 out[4]) const;
};

}  // namespace engine
