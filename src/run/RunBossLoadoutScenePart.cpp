// The boss-loadout switches of the "TD" scene: one under the spell screen's loadout tabs, one
// under the soul-card screen's.
#include "app/boot/SceneParts.h"
#include "cards/CardLoadoutUIManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "run/BossLoadoutToggle.h"
#include "spells/LoadoutUIManager.h"

namespace {

constexpr engine::Color kMarked{1, 0.65f, 0.2f, 1};
constexpr engine::Color kUnmarked{0.45f, 0.45f, 0.5f, 1};

BossLoadoutToggle* Place(engine::Transform* row, BossLoadoutToggle::TargetPanel target, engine::Vector2 anchor,
                         engine::Vector2 position) {
    engine::Toggle* toggle = engine::UiFactory::CreateToggle("BossLoadoutToggle", row, false);
    auto* rect = engine::RectTransform::Of(toggle->gameObject());
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = {170, 48};
    if (engine::Transform* background = toggle->transform().Find("Background")) {
        auto* box = engine::RectTransform::Of(background->gameObject());
        box->anchorMin = box->anchorMax = box->pivot = {0, 0.5f};
        box->anchoredPosition = {0, 0};
        box->sizeDelta = {44, 44};
    }
    auto* label = engine::UiFactory::CreateLabel("Label", &toggle->transform(), "Boss", 28);
    auto* labelRect = engine::RectTransform::Of(label->gameObject());
    labelRect->anchorMin = labelRect->anchorMax = labelRect->pivot = {0, 0.5f};
    labelRect->anchoredPosition = {54, 0};
    labelRect->sizeDelta = {116, 44};
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->bold = true;
    label->raycastTarget = true;  // the whole switch takes a tap, its word too, not only the box
    toggle->gameObject()->SetActive(false);
    auto* boss = toggle->gameObject()->AddComponent<BossLoadoutToggle>();
    boss->toggle = toggle;
    boss->target = target;
    if (auto* image = dynamic_cast<engine::Image*>(toggle->targetGraphic())) boss->coloredGraphics.emplace_back(image);
    boss->coloredGraphics.emplace_back(label);
    boss->activeColor = kMarked;
    boss->inactiveColor = kUnmarked;
    toggle->gameObject()->SetActive(true);
    return boss;
}

MyGame::ScenePart bossToggles("TD", 230, "BossLoadoutToggles", [](engine::Scene&) {
    // Under the tab rows, clear of the tabs' own boxes: the spell screen leaves room for it
    // above its slot row, the card screen below its tab column.
    if (auto* spells = engine::FindObjectOfType<LoadoutUIManager>(true))
        Place(&spells->transform(), BossLoadoutToggle::TargetPanel::Spells, {0, 0}, {0, -50});
    if (auto* cards = engine::FindObjectOfType<CardLoadoutUIManager>(true))
        Place(&cards->transform(), BossLoadoutToggle::TargetPanel::Souls, {0, 0}, {0, -42});
});

}  // namespace
