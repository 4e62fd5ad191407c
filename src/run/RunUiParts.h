/*
 * Creates a child object for each label or image, places it through Box, then adds the one graphic
 * and returns it, so the caller can go on changing it.
 */
#pragma once
// The plain widgets the run's scene parts build their interface from: a box placed by its
// anchored position, a bold centred label, a flat image.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace runui {

inline constexpr engine::Color kText{0.95f, 0.93f, 0.86f, 1.0f};

// Anchors and pivot stay as the component creates them, so position and size count against those
// defaults. Adds a new RectTransform, so call it once for an object.
inline engine::RectTransform* Box(engine::GameObject* go, engine::Vector2 position, engine::Vector2 size) {
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

inline engine::Label* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                                engine::Vector2 position, engine::Vector2 box) {
    auto* go = engine::GameObject::Create(name, parent);
    Box(go, position, box);
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = size;
    label->bold = true;
    label->color = kText;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

inline engine::Image* MakeImage(engine::Transform* parent, const std::string& name, engine::Color color,
                                engine::Vector2 position, engine::Vector2 size, bool catchesTaps = false) {
    auto* go = engine::GameObject::Create(name, parent);
    Box(go, position, size);
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    // Off unless asked for, so a decorative image does not take taps meant for what lies behind
    // it.
    image->raycastTarget = catchesTaps;
    return image;
}

}  // namespace runui
