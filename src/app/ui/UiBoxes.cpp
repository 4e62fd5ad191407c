/*
 * Builds interface nodes in steps: Box creates and places a node, Fill and Text put an image or a
 * label on one, and MakeButton combines all three. The parent passed in decides where a node
 * hangs, and the returned pointers let the caller adjust it further.
 */
#include "app/ui/UiBoxes.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace UiBoxes {

engine::RectTransform* Box(const std::string& name, engine::Transform* parent, float x, float y, float w, float h) {
    engine::RectTransform* rt = engine::UiFactory::CreateNode(name, parent);
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    // With anchor and pivot at the top-left and y pointing up, y is negated: 20 becomes -20, which
    // is 20 units below the parent's top edge.
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return rt;
}

engine::Image* Fill(engine::RectTransform* rt, engine::Color color, bool raycast, const std::string& sprite) {
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    image->spriteName = sprite;
    return image;
}

engine::Label* Text(const std::string& name, engine::Transform* parent, const std::string& text, float size, float x,
                    float y, float w, float h, engine::TextAnchor align, engine::Color color) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    auto* label = rt->gameObject()->AddComponent<engine::Label>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = align;
    label->color = color;
    // Labels let taps through, so the one on a button doesn't take the tap from the button's
    // image.
    label->raycastTarget = false;
    label->overflow = engine::TextOverflow::Ellipsis;
    return label;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& text, float size,
                           float x, float y, float w, float h, engine::Color color, engine::Label** labelOut) {
    engine::RectTransform* rt = Box(name, parent, x, y, w, h);
    engine::Image* image = Fill(rt, color, true, "rounded_box");
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    // Leaves 4 units free at each side: a button 100 wide gets a label 92 wide, starting at x 4.
    engine::Label* label = Text("Label", &rt->transform(), text, size, 4, 0, w - 8, h);
    label->bold = true;
    if (labelOut) *labelOut = label;
    return button;
}

void SetText(engine::Label* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace UiBoxes
