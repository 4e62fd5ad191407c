#pragma once
// Greys a button's labels and inner images while it cannot be pressed. The
// button's own image is left to its tint; call UpdateVisuals after changing
// whether the button is interactable.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

class ButtonVisualStateUpdater : public engine::Behaviour<ButtonVisualStateUpdater> {
public:
    engine::Color enabledTextColor = engine::Color::White();
    engine::Color disabledTextColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color enabledImageColor = engine::Color::White();
    engine::Color disabledImageColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::Button> button;
    std::vector<engine::Ref<engine::Label>> texts;
    std::vector<engine::Ref<engine::Image>> images;

    void UpdateVisuals();
    void Awake() override;
};
