// The promo codes: their manager (kept across loads) and the Shop tab's field,
// "Redeem" button and the two feedback labels, near the bottom of the panel.
#include "app/boot/SceneParts.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/PromoCodeManager.h"
#include "economy/PromoCodeUI.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::Vector2;

constexpr int kShopIndex = 6;
constexpr Color kPanel{0.14f, 0.1f, 0.22f, 0.9f};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};

engine::RectTransform* Pin(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* rect = g->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Label* Feedback(engine::Transform* parent, const char* name, const char* text, Color color) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, 34);
    Pin(label->gameObject(), {0, 60}, {640, 50});
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->color = color;
    return label;
}

MyGame::ScenePart promoManager("TD", 21, "PromoCodeManager", [](engine::Scene&) {
    if (PromoCodeManager::Instance) return;
    auto* g = engine::GameObject::Create("PromoCodeManager");
    g->AddComponent<PromoCodeManager>();  // no local codes: the services hold them
});

MyGame::ScenePart promoField("TD", 28, "PromoCodeField", [](engine::Scene&) {
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* shop = bar ? bar->MainPanelContent(kShopIndex) : nullptr;
    if (!shop) return;
    auto* box = engine::UiFactory::CreateImage("PromoCode", &shop->transform(), kPanel);
    Pin(box->gameObject(), {0, 150}, {680, 240});
    auto* field = engine::UiFactory::CreateInputField("CodeInput", &box->transform(), "Promo code");
    Pin(field->gameObject(), {-110, 150}, {420, 80});
    field->characterLimit = 32;
    auto* redeem = engine::UiFactory::CreateButton("Redeem", &box->transform(), "Redeem");
    Pin(redeem->gameObject(), {225, 150}, {190, 80});
    redeem->GetComponent<engine::Image>()->color = kButton;
    if (auto* text = redeem->gameObject()->transform().Find("Label"))
        text->gameObject()->GetComponent<engine::Label>()->color = Color::White();
    // Wired before it is added: its OnEnable subscribes to the button.
    box->gameObject()->SetActive(false);
    auto* ui = box->gameObject()->AddComponent<PromoCodeUI>();
    ui->input = field;
    ui->redeemButton = redeem;
    ui->successText = Feedback(&box->transform(), "SuccessText", "Code redeemed!", Color{0.5f, 1, 0.6f, 1});
    ui->errorText = Feedback(&box->transform(), "ErrorText", "Invalid or used code.", Color{1, 0.45f, 0.4f, 1});
    box->gameObject()->SetActive(true);
});

}  // namespace
