// The options: a button in the HUD place the shell keeps for it and a small
// panel with the boss display switch.
#include "app/boot/SceneParts.h"
#include "app/ui/OptionsManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;

const Color kButton{0.24f, 0.2f, 0.16f, 1};
const Color kPanel{0.14f, 0.12f, 0.1f, 0.97f};
const Color kGold{0.98f, 0.78f, 0.3f, 1};
const Color kText{0.95f, 0.93f, 0.86f, 1};

engine::Label* Text(engine::Transform* parent, const char* name, const char* text, float size, engine::Vector2 at,
                    engine::Vector2 box, Color color) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, size);
    label->rectTransform()->anchoredPosition = at;
    label->rectTransform()->sizeDelta = box;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->bold = true;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

// After the shell (12) made the HUD places.
MyGame::ScenePart options("TD", 15, "Options", [](engine::Scene&) {
    engine::GameObject* place = engine::GameObject::Find("HudPlace_Options");
    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!place || !canvas) return;

    auto* buttonImage = engine::UiFactory::CreateImage("OptionsButton", &place->transform(), kButton);
    buttonImage->rectTransform()->StretchToParent();
    auto* open = buttonImage->gameObject()->AddComponent<engine::Button>();
    open->SetTargetGraphic(buttonImage);
    Text(&buttonImage->transform(), "Label", "Options", 20, {}, {88, 88}, kText)->rectTransform()->StretchToParent();

    auto* panelImage = engine::UiFactory::CreateImage("OptionsPanel", &canvas->transform(), kPanel);
    auto* panel = panelImage->gameObject();
    panelImage->rectTransform()->sizeDelta = {760, 380};
    Text(&panel->transform(), "Title", "Options", 56, {0, 120}, {600, 80}, kGold);
    auto* close = engine::UiFactory::CreateButton("CloseButton", &panel->transform(), "X");
    close->GetComponent<engine::RectTransform>()->anchoredPosition = {320, 130};
    close->GetComponent<engine::RectTransform>()->sizeDelta = {80, 80};
    engine::Toggle* toggle = engine::UiFactory::CreateToggle("BossHudToggle", &panel->transform());
    auto* toggleRect = toggle->GetComponent<engine::RectTransform>();
    toggleRect->anchoredPosition = {-250, -10};
    toggleRect->sizeDelta = {72, 72};
    Text(&panel->transform(), "BossHudLabel", "Boss display (eternal run)", 36, {60, -10}, {540, 72}, kText)->alignment =
        engine::TextAnchor::MiddleLeft;
    panel->SetActive(false);

    auto* go = engine::GameObject::Create("OptionsManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<OptionsManager>();
    manager->bossHudToggle = toggle;
    go->SetActive(true);  // reads the saved switch into the toggle

    engine::Ref<engine::GameObject> shown = panel;
    manager->sceneBindings += open->onClick.Subscribe([shown] {
        if (shown) shown->SetActive(!shown->activeSelf());
    });
    manager->sceneBindings += close->onClick.Subscribe([shown] {
        if (shown) shown->SetActive(false);
    });
});

}  // namespace
