/*
 * Builds reward screen widgets in code on top of UiFactory. Text and Press create a widget and
 * pass it to Place for position and size, while HudButton fills a named slot of the shell or, if
 * that is absent, falls back to the canvas from Layer. Nothing is stored here: the shared canvas
 * lives in the scene and is found again by its name.
 */
#pragma once
// Small builders shared by the reward screens' scene parts (ranks, wheel, time away): their
// own overlay canvas above the HUD, placed labels and buttons, a HUD button in a shell place.
#include <string>

#include "app/boot/BootUi.h"
#include "app/ui/PanelLayer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace rewardui {

inline constexpr engine::Color kPanel{0.09f, 0.08f, 0.14f, 0.96f};
inline constexpr engine::Color kLine{0.2f, 0.18f, 0.3f, 1};
inline constexpr engine::Color kButton{0.36f, 0.22f, 0.62f, 1};
inline constexpr engine::Color kClaim{0.2f, 0.6f, 0.3f, 1};

// Adds a rect only if the object has none. Anchors and pivot are left alone, so position is
// measured from whatever anchor the object already has.
inline engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 position, engine::Vector2 size) {
    auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

inline engine::Label* Text(engine::Transform* parent, const std::string& name, const std::string& text, float size,
                           engine::Vector2 position, engine::Vector2 box,
                           engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    Place(label->gameObject(), position, box);
    label->alignment = align;
    // Lets taps pass through the text to the button it lies on.
    label->raycastTarget = false;
    return label;
}

// The image and label are looked up on the finished button and styled only if present, so a button
// built without one of them still works.
inline engine::Button* Press(engine::Transform* parent, const std::string& name, const std::string& text,
                             engine::Vector2 position, engine::Vector2 size, engine::Color color = kButton,
                             float fontSize = 40) {
    auto* button = engine::UiFactory::CreateButton(name, parent, text);
    Place(button->gameObject(), position, size);
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = color;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>()) {
        label->fontSize = fontSize;
        label->bold = true;
        label->color = engine::Color::White();
    }
    return button;
}

// The reward screens' canvas: over the HUD and the bottom bar, under dialogs and tooltips.
inline engine::Transform* Layer() {
    // The first caller creates the canvas and later ones get the same one. The name here and in
    // the creation call must stay equal, or each call would add another canvas.
    if (engine::GameObject* found = engine::GameObject::Find("RewardsLayer")) return &found->transform();
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("RewardsLayer", 300, false);
    return &canvas->transform();
}

// A round HUD button in the shell's place (down the right edge), or at the fallback spot.
inline engine::Button* HudButton(const char* placeName, const std::string& name, const std::string& caption,
                                 engine::Vector2 fallback, engine::Image*& image) {
    // With the slot present the button takes the slot's size and ignores fallback; otherwise it is
    // 88 by 88 at fallback on the shared layer.
    engine::GameObject* place = engine::GameObject::Find(placeName);
    engine::Transform* parent = place ? &place->transform() : Layer();
    // Also handed back through the reference parameter, so the caller can restyle the button's
    // picture later.
    image = engine::UiFactory::CreateImage(name, parent, kButton);
    if (place)
        image->rectTransform()->StretchToParent();
    else
        Place(image->gameObject(), fallback, {88, 88});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    auto* label = Text(&image->transform(), "Label", caption, 20, {}, {0, 0});
    // Replaces the zero-sized box passed to Text, so the caption fills the button whatever size
    // its slot has.
    label->rectTransform()->StretchToParent();
    label->bold = true;
    return button;
}

// Makes a small red badge on the parent's top right corner. Anchors and pivot share that corner,
// so the offset of 4 pushes the 24-unit square 4 units outside, with 20 left inside on each axis.
inline engine::GameObject* Ping(engine::Transform* parent) {
    auto* ping = engine::UiFactory::CreateImage("Ping", parent, engine::Color{1, 0.25f, 0.2f, 1});
    auto* rect = ping->rectTransform();
    rect->anchorMin = rect->anchorMax = rect->pivot = {1, 1};
    rect->anchoredPosition = {4, 4};
    rect->sizeDelta = {24, 24};
    // The badge covers part of its parent and must not catch taps meant for it.
    ping->raycastTarget = false;
    return ping->gameObject();
}

}  // namespace rewardui
