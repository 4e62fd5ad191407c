/*
 * Checks that the updater gives a button's labels and inner images one fixed colour per state,
 * grey when not interactable and white when interactable. The image on the button's own object
 * keeps its colour in both.
 */
#include "app/ui/ButtonVisualStateUpdater.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

using engine::Color;

class ButtonLook : public vtest::EngineTest {};

TEST_F(ButtonLook, LabelsAndInnerImagesFollowTheInteractableFlagButTheButtonsOwnFaceDoesNot) {
    auto* go = engine::GameObject::Create("Buy");
    go->AddComponent<engine::RectTransform>();
    auto* face = go->AddComponent<engine::Image>();
    face->color = Color{0.2f, 0.6f, 0.3f, 1};
    auto* button = go->AddComponent<engine::Button>();
    // Cleared before the updater is added, because adding it already applies the look for the
    // current flag.
    button->interactable = false;
    auto* label = engine::GameObject::Create("Label", &go->transform())->AddComponent<engine::Label>();
    // An image on a child is recoloured, whereas the same component type on the button's own
    // object is left alone.
    auto* iconObject = engine::GameObject::Create("Icon", &go->transform());
    auto* icon = iconObject->AddComponent<engine::Image>();
    auto* hidden = engine::GameObject::Create("Badge", &go->transform());
    auto* badge = hidden->AddComponent<engine::Label>();
    hidden->SetActive(false);
    auto* look = go->AddComponent<ButtonVisualStateUpdater>();  // wakes here and applies the look

    const Color grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(label->color, grey);
    EXPECT_EQ(badge->color, grey) << "inactive children are taken too";
    EXPECT_EQ(icon->color, grey);
    EXPECT_EQ(face->color, (Color{0.2f, 0.6f, 0.3f, 1}));

    button->interactable = true;
    // No frame runs in this test, so the new flag shows through this call.
    look->UpdateVisuals();
    EXPECT_EQ(label->color, Color::White());
    EXPECT_EQ(badge->color, Color::White());
    EXPECT_EQ(icon->color, Color::White());
    EXPECT_EQ(face->color, (Color{0.2f, 0.6f, 0.3f, 1}));
}

}  // namespace
