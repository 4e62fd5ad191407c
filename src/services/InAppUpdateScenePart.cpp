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

// Changes only position and size, so the anchors and pivot the rect already has decide what both
// are measured from.
engine::RectTransform* Place(engine::GameObject* g, Vector2 position, Vector2 size) {
    auto* rect = engine::RectTransform::Of(g);
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
}

// The banner's calls pass an empty position and size, because pin sets the final rect right
// afterwards. Tint and text style are applied only when the Image or Label is found.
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
    // The banner outlives scene loads, so a later run of this part must stop here or it would
    // build a second card.
    if (InAppUpdateBanner::Instance()) return;
    auto* holder = engine::GameObject::Create("InAppUpdateBanner");
    holder->AddComponent<engine::RectTransform>();
    holder->SetActive(false);  // wired before it wakes
    auto* b = holder->AddComponent<InAppUpdateBanner>();

    // Under the castle's health bar and its buff row, between the flask on the left and the
    // HUD's two button columns on the right, so it covers none of them.
    auto* card = engine::UiFactory::CreateImage("BannerRoot", &holder->transform(), Color{0.1f, 0.09f, 0.18f, 0.96f});
    auto* rect = engine::RectTransform::Of(card->gameObject());
    // Anchored to both top corners, the card stretches with its parent: the width is the parent's
    // less 496 (270 left, 226 right), the height a fixed 230. A parent 1080 wide gives a card of
    // 584.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->SetOffsetMin({270, -605});
    rect->SetOffsetMax({-226, -375});
    b->bannerRoot = card->gameObject();
    // Anchor and pivot become the same point, so a position is the inset of the element's own
    // corner from that corner of the card. From a right or top edge, inward is negative.
    auto pin = [](engine::GameObject* g, Vector2 anchor, Vector2 position, Vector2 size) {
        auto* r = engine::RectTransform::Of(g);
        r->anchorMin = r->anchorMax = r->pivot = anchor;
        r->anchoredPosition = position;
        r->sizeDelta = size;
    };

    auto* label = engine::UiFactory::CreateLabel("ProgressLabel", &card->transform(), "Update available", 36);
    pin(label->gameObject(), {0, 1}, {16, -12}, {552, 60});
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->color = Color{1.0f, 0.88f, 0.5f, 1};
    label->raycastTarget = false;
    label->autoSize = true;
    label->fontSizeMin = 24;
    label->fontSizeMax = 36;
    label->wordWrap = false;
    b->progressLabel = label;

    auto* bar = MyGame::BootUi::CreateLoadingBar(&card->transform(), "ProgressBar", {}, {});
    pin(bar->gameObject(), {0, 1}, {16, -80}, {552, 28});
    b->progressBar = bar;

    b->btnUpdateNow = MakeButton(&card->transform(), "UpdateNow", "Update", {}, {}, Color{0.36f, 0.22f, 0.62f, 1});
    pin(b->btnUpdateNow->gameObject(), {0, 0}, {16, 14}, {268, 92});
    b->btnLater = MakeButton(&card->transform(), "Later", "Later", {}, {}, Color{0.3f, 0.3f, 0.34f, 1});
    // On a 584-wide card this leaves a gap of 16 between the two buttons: 584 - 2 * 16 - 2 * 268.
    pin(b->btnLater->gameObject(), {1, 0}, {-16, 14}, {268, 92});
    b->btnRestart = MakeButton(&card->transform(), "Restart", "Restart", {}, {}, Color{0.25f, 0.55f, 0.3f, 1});
    // Shares the bottom strip with Update and Later and would overlap them if shown together. Its
    // top is 116 below the card's top, 8 under the bar.
    pin(b->btnRestart->gameObject(), {0.5f, 0}, {0, 14}, {300, 100});
    // Must stay last: waking earlier would run the banner with its label, bar and button
    // references still unset.
    holder->SetActive(true);
});

}  // namespace
