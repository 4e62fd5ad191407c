// The promo codes: their manager (kept across loads) and the Shop tab's field,
// "Redeem" button and the two feedback labels, near the bottom of the panel; and
// the one-time community invitation beside the HUD's column of buttons.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/DiscordPromoUI.h"
#include "economy/LinkOpener.h"
#include "economy/PromoCodeManager.h"
#include "economy/PromoCodeUI.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::Vector2;

// Picks the panel that MainPanelContent returns for the promo field, so it has to follow the bar's
// panel order.
constexpr int kShopIndex = 6;
constexpr Color kPanel{0.14f, 0.1f, 0.22f, 0.9f};
constexpr Color kButton{0.36f, 0.22f, 0.62f, 1};

// Anchors a rectangle to the bottom centre of its parent: x counts from the middle and y upwards
// from the lower edge. The object must already have a RectTransform, since the result is used
// without a test.
engine::RectTransform* Pin(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* rect = g->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

// Both feedback labels share this one place under the field, which works because PromoCodeUI hides
// both before it shows either.
engine::Label* Feedback(engine::Transform* parent, const char* name, const char* text, Color color) {
    auto* label = engine::UiFactory::CreateLabel(name, parent, text, 34);
    Pin(label->gameObject(), {0, 60}, {640, 50});
    label->alignment = engine::TextAnchor::MiddleCenter;
    // The label is for reading, so it takes no part in pointer hits.
    label->raycastTarget = false;
    label->color = color;
    return label;
}

MyGame::ScenePart promoManager("TD", 21, "PromoCodeManager", [](engine::Scene&) {
    // The manager outlives a scene load, so when the scene is built again the existing one stays
    // and keeps its waiting callbacks.
    if (PromoCodeManager::Instance) return;
    auto* g = engine::GameObject::Create("PromoCodeManager");
    g->AddComponent<PromoCodeManager>();  // no local codes: the services hold them
});

MyGame::ScenePart promoField("TD", 28, "PromoCodeField", [](engine::Scene&) {
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* shop = bar ? bar->MainPanelContent(kShopIndex) : nullptr;
    // Without the bar or its shop panel there is nothing to hang the field on, and the part builds
    // nothing.
    if (!shop) return;
    auto* box = engine::UiFactory::CreateImage("PromoCode", &shop->transform(), kPanel);
    Pin(box->gameObject(), {0, 150}, {680, 240});
    auto* field = engine::UiFactory::CreateInputField("CodeInput", &box->transform(), "Promo code");
    // With centred pivots the field spans -320 to 100 and the button below 130 to 320, which
    // leaves a gap of 30 and a margin of 20 on each side of the 680 wide box.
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
    // PromoCodeUI's Awake copies this text as the one to put back later, so the label has to be
    // set before the box is activated.
    ui->errorText = Feedback(&box->transform(), "ErrorText", "Invalid or used code.", Color{1, 0.45f, 0.4f, 1});
    box->gameObject()->SetActive(true);
});

// The community invitation: a button beside the HUD's column (from world 10) and its
// question panel; the link is "communityUrl" of data/services.json (none set).
MyGame::ScenePart communityPromo("TD", 29, "CommunityPromo", [](engine::Scene&) {
    // The HUD is reached through the parent of an object found by name; if that object is renamed
    // or absent, no invitation is built.
    engine::GameObject* options = engine::GameObject::Find("HudPlace_Options");
    engine::Transform* hud = options ? options->transform().parent() : nullptr;
    if (!hud) return;
    auto* holder = engine::UiFactory::CreateNode("CommunityPromo", hud);
    // Filling the HUD lets the corner and centre anchors of the children refer to the whole HUD
    // area.
    holder->StretchToParent();
    holder->gameObject()->SetActive(false);  // wired before it wakes

    auto* button = engine::UiFactory::CreateButton("CommunityButton", &holder->transform(), "Join us");
    auto* place = button->GetComponent<engine::RectTransform>();
    // Anchored to the top right corner, so the negative offsets move the button 160 left and 380
    // down.
    place->anchorMin = place->anchorMax = {1, 1};
    place->sizeDelta = {88, 88};
    place->anchoredPosition = {-160, -380};
    button->GetComponent<engine::Image>()->color = kButton;
    if (auto* text = button->gameObject()->transform().Find("Label")) {
        auto* label = text->gameObject()->GetComponent<engine::Label>();
        label->color = Color::White();
        label->fontSize = 22;
        label->bold = true;
    }

    auto* panel = engine::UiFactory::CreateImage("CommunityPanel", &holder->transform(), kPanel);
    panel->rectTransform()->anchorMin = panel->rectTransform()->anchorMax = {0.5f, 0.5f};
    panel->rectTransform()->sizeDelta = {600, 360};
    // The amount comes from the constant in DiscordPromoUI, so the question follows a change made
    // there.
    auto* question = engine::UiFactory::CreateLabel(
        "Question", &panel->transform(), "Join the Vellisk community?\n+" + std::to_string(DiscordPromoUI::RewardDiamonds) + " Soul Shards", 38);
    question->rectTransform()->anchoredPosition = {0, 70};
    question->rectTransform()->sizeDelta = {560, 160};
    question->alignment = engine::TextAnchor::MiddleCenter;
    question->color = Color::White();
    question->raycastTarget = false;
    auto* yes = engine::UiFactory::CreateButton("Yes", &panel->transform(), "Yes");
    // With centred pivots Yes spans -240 to -20 and No 20 to 240, an even pair with a gap of 40
    // inside the 600 wide panel.
    yes->GetComponent<engine::RectTransform>()->anchoredPosition = {-130, -100};
    yes->GetComponent<engine::RectTransform>()->sizeDelta = {220, 90};
    auto* no = engine::UiFactory::CreateButton("No", &panel->transform(), "No");
    no->GetComponent<engine::RectTransform>()->anchoredPosition = {130, -100};
    no->GetComponent<engine::RectTransform>()->sizeDelta = {220, 90};

    auto* opener = holder->gameObject()->AddComponent<LinkOpener>();
    // The address is read once, while the part is built, and the opener keeps its own copy in url.
    opener->url = MyGame::DataFile("services.json").Get<std::string>("communityUrl", "");
    auto* promo = holder->gameObject()->AddComponent<DiscordPromoUI>();
    // DiscordPromoUI gets its objects, its opener and its buttons while the holder is still
    // inactive; a reference added later must also be set before the activation below.
    promo->promoButton = button->gameObject();
    promo->promoPanel = panel->gameObject();
    promo->linkOpener = opener;
    promo->promoButtonClick = button;
    promo->yesButton = yes;
    promo->noButton = no;
    // Wakes the opener and the promo together, once every reference above is in place.
    holder->gameObject()->SetActive(true);
});

}  // namespace
