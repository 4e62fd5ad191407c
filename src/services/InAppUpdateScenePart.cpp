// The in-app update banner: one for the process, on its own overlay canvas near the top of
// the screen, made with the first game scene and kept across loads.
#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "services/InAppUpdateBanner.h"

namespace {

using engine::Color;
using engine::Vector2;

engine::RectTransform* Place(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* rect = engine::RectTransform::Of(g);
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

engine::Button* MakeButton(engine::Transform* parent, const char* name, const char* text, Vector2 at, Vector2 size,
                           Color colour) {
    auto* b = engine::UiFactory::CreateButton(name, parent, text);
    Place(b->gameObject(), at, size);
    if (auto* image = b->GetComponent<engine::Image>()) image->color = colour;
    if (auto* label = b->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->color = Color::White();
        label->fontSize = 36;
    }
    return b;
}

MyGame::ScenePart banner("TD", 17, "InAppUpdateBanner", [](engine::Scene&) {
    if (InAppUpdateBanner::Instance()) return;
    auto* holder = engine::GameObject::Create("InAppUpdateBanner");
    holder->AddComponent<engine::RectTransform>();
    holder->SetActive(false);  // wired before it wakes
    auto* b = holder->AddComponent<InAppUpdateBanner>();

    auto* card = engine::UiFactory::CreateImage("BannerRoot", &holder->transform(), Color{0.1f, 0.09f, 0.18f, 0.96f});
    auto* rect = Place(card->gameObject(), {0, -360}, {1000, 230});
    rect->anchorMin = rect->anchorMax = {0.5f, 1};
    b->bannerRoot = card->gameObject();

    auto* label = engine::UiFactory::CreateLabel("ProgressLabel", &card->transform(), "Update available", 40);
    Place(label->gameObject(), {-200, 40}, {560, 80});
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->color = Color{1.0f, 0.88f, 0.5f, 1};
    label->raycastTarget = false;
    b->progressLabel = label;

    auto* bar = MyGame::BootUi::CreateLoadingBar(&card->transform(), "ProgressBar", {-200, -45}, {560, 34});
    b->progressBar = bar;

    b->btnUpdateNow = MakeButton(&card->transform(), "UpdateNow", "Update", {240, 45}, {300, 90},
                                 Color{0.36f, 0.22f, 0.62f, 1});
    b->btnLater = MakeButton(&card->transform(), "Later", "Later", {240, -55}, {300, 80}, Color{0.3f, 0.3f, 0.34f, 1});
    b->btnRestart = MakeButton(&card->transform(), "Restart", "Restart", {320, 0}, {280, 110},
                               Color{0.25f, 0.55f, 0.3f, 1});
    holder->SetActive(true);
});

}  // namespace
