#pragma once
// Small builders for code-made screens: widgets placed from their parent's top-left corner
// (x right, y down, in canvas units), filled boxes, labels and labelled buttons.
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/TextAnchor.h"

namespace engine {
class Button;
class Image;
class Label;
class RectTransform;
class Transform;
}  // namespace engine

namespace UiBoxes {

inline constexpr engine::Color kText{0.95f, 0.93f, 0.86f, 1};
inline constexpr engine::Color kButton{0.36f, 0.22f, 0.62f, 1};

engine::RectTransform* Box(const std::string& name, engine::Transform* parent, float x, float y, float w, float h);
engine::Image* Fill(engine::RectTransform* rt, engine::Color color, bool raycast, const std::string& sprite = {});
engine::Label* Text(const std::string& name, engine::Transform* parent, const std::string& text, float size, float x,
                    float y, float w, float h, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                    engine::Color color = kText);
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& text, float size,
                           float x, float y, float w, float h, engine::Color color = kButton,
                           engine::Label** labelOut = nullptr);
// Sets the text only when it differs (a label re-lays its text on every change).
void SetText(engine::Label* label, const std::string& text);

}  // namespace UiBoxes
