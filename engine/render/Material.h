#pragma once
// How particles, lines and other effects are drawn: a sprite for the shape, a tint,
// a blend mode and an offset of the sprite's texture (lines scroll it; particles
// ignore it). Shared by pointer; assigning another one overrides it, and a copy
// (`std::make_shared<Material>(*shared)`) changes alone.
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"

namespace engine {

struct Material {
    std::string name;
    std::shared_ptr<Sprite> sprite;  // null: a soft round dot
    Color color = Color::White();
    BlendMode blend = BlendMode::Alpha;
    Vector2 mainTextureOffset{0, 0};  // in whole textures: 1 moves it once round

    static std::shared_ptr<Material> Create(std::string name, std::shared_ptr<Sprite> sprite = nullptr,
                                            Color color = Color::White(), BlendMode blend = BlendMode::Alpha) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        m->sprite = std::move(sprite);
        m->color = color;
        m->blend = blend;
        return m;
    }
};

}  // namespace engine
