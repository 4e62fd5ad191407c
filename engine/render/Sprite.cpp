/*
 * Builds sprites from a texture and a pixel rect, then derives world bounds and texture
 * coordinates from the stored values on each call.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    // Keep the rect inside the texture so sampling never leaves it.
    float x0 = std::clamp(rect.x, 0.0f, static_cast<float>(texture->width()));
    float y0 = std::clamp(rect.y, 0.0f, static_cast<float>(texture->height()));
    // Clamping from x0 keeps the width from going negative: on a 64-pixel texture, x 50 with width
    // 30 becomes 50 to 64, and x 80 collapses to zero width.
    float x1 = std::clamp(rect.xMax(), x0, static_cast<float>(texture->width()));
    float y1 = std::clamp(rect.yMax(), y0, static_cast<float>(texture->height()));
    s->texture_ = std::move(texture);
    s->rect_ = Rect::MinMax(x0, y0, x1, y1);
    s->pivot_ = pivot;
    // size() divides by this value, so zero or less falls back to 100.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->name_ = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float pixelsPerUnit,
                                       std::string name) {
    if (!texture) return nullptr;
    Rect r(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Create(std::move(texture), r, pivot, pixelsPerUnit, std::move(name));
}

Rect Sprite::bounds() const {
    Vector2 s = size();
    // A 2 by 1 unit sprite with pivot (0.5, 0) spans x -1 to 1 and y 0 to 1.
    return Rect(-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y);
}

Rect Sprite::uvRect() const {
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return Rect(rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h);
}

}  // namespace engine
