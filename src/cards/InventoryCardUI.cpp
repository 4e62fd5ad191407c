#include "cards/InventoryCardUI.h"

#include "app/format/NumberFormatter.h"
#include "cards/CardColorConfig.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using engine::Color;

namespace {

void Shown(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

const char* TypeIcon(const Item& card) {
    if (card.IsArtifact()) return "SoulCardIconArtifact";
    switch (card.cardType) {
        case CardType::Armor: return "SoulCardIconArmor";
        case CardType::Spell: return "SoulCardIconSpell";
        default: return "SoulCardIconBow";
    }
}

}  // namespace

void InventoryCardUI::Setup(const std::shared_ptr<Item>& card, SoulArmoryManager* owner) {
    itemData = card;
    manager = owner;
    singleSelected_ = false;
    Shown(selectedOutline, false);
    Shown(multiSelectCircle, false);
    HideLockSelectOverlays();
    if (!card) return;
    if (background) background->color = CardColorConfig::RarityPrimaryColor(card->rarity);
    if (typeIcon) {
        typeIcon->spriteName = TypeIcon(*card);
        typeIcon->color = CardColorConfig::RarityFrontColor(card->rarity);
    }
    if (titleText) titleText->SetText(std::string(RarityName(card->rarity)));
    if (soulPowerText) {
        if (manager && manager->IsShowingDeletedCards())
            soulPowerText->SetText(manager->GetDeletedCardRemainingTimeLabel(card));
        else
            soulPowerText->SetText(std::string(SoulArmoryManager::SOUL_POWER_SPRITE) + " " +
                                   NumberFormatter::FormatCurrency(card->soulPower));
    }
    if (badgeText) {
        const bool show = manager && manager->ShouldShowInventoryLoadoutUsage();
        badgeText->SetText(show ? manager->GetInventoryLoadoutUsageBadgeLabel(card) : "");
    }
    if (stackText) stackText->SetText(card->stackCount > 1 ? "x" + std::to_string(card->stackCount) : "");
    SetPermanentLockIconVisible(card->isLocked);
    RefreshNewCardStateVisuals();
}

void InventoryCardUI::SetSingleSelected(bool selected) {
    singleSelected_ = selected;
    Shown(selectedOutline, selected);
}

void InventoryCardUI::SetMultiSelected(bool selected) { Shown(selectedOutline, selected); }
void InventoryCardUI::ShowMultiSelectCircle(bool show) { Shown(multiSelectCircle, show); }
void InventoryCardUI::ShowLockSelectCircle(bool show) {
    Shown(lockSelectCircle, show);
    if (!show) Shown(lockSelectIndicator, false);
}
void InventoryCardUI::SetLockSelectIndicator(bool locked) { Shown(lockSelectIndicator, locked); }
void InventoryCardUI::SetPermanentLockIconVisible(bool locked) { Shown(permanentLockIcon, locked); }
void InventoryCardUI::HideLockSelectOverlays() {
    Shown(lockSelectCircle, false);
    Shown(lockSelectIndicator, false);
}
void InventoryCardUI::ClearNewCardStateVisuals() { Shown(newMark, false); }

void InventoryCardUI::RefreshNewCardStateVisuals() {
    const bool isNew = itemData && itemData->isNewlyAcquired;
    Shown(newMark, isNew);
    if (newMark && isNew && manager) {
        // Only the latest arrival glows; the others keep a quiet mark.
        if (auto* img = newMark->GetComponent<engine::Image>())
            img->color = manager->ShouldPlayNewCardGlow(itemData) ? Color(1, 0.86f, 0.3f, 1) : Color(1, 1, 1, 0.7f);
    }
}

void InventoryCardUI::OnPointerClick(engine::PointerEventData&) {
    if (manager) manager->HandleCardClick(this);
}

void InventoryCardUI::OnCloned(const engine::CloneMap& map) {
    background = map.Map(background);
    typeIcon = map.Map(typeIcon);
    soulPowerText = map.Map(soulPowerText);
    titleText = map.Map(titleText);
    badgeText = map.Map(badgeText);
    stackText = map.Map(stackText);
    newMark = map.Map(newMark);
    selectedOutline = map.Map(selectedOutline);
    multiSelectCircle = map.Map(multiSelectCircle);
    lockSelectCircle = map.Map(lockSelectCircle);
    lockSelectIndicator = map.Map(lockSelectIndicator);
    permanentLockIcon = map.Map(permanentLockIcon);
    itemData.reset();
    manager = nullptr;
}

engine::GameObject* InventoryCardUI::CreateTemplate(const std::string& name) {
    using engine::UiFactory;
    engine::GameObject* root = engine::GameObject::CreateTemplate(name);
    root->AddComponent<engine::RectTransform>()->sizeDelta = {150, 200};
    auto* bg = root->AddComponent<engine::Image>();
    bg->spriteName = "SoulCardFront";
    auto place = [](engine::GameObject* g, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
        auto* r = engine::RectTransform::Of(g);
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
    };
    auto* icon = UiFactory::CreateImage("TypeIcon", &root->transform());
    place(icon->gameObject(), {0.5f, 0.5f}, {0, 18}, {64, 64});
    icon->raycastTarget = false;
    auto label = [&](const char* n, engine::Vector2 anchor, engine::Vector2 pos, float size, engine::TextAnchor a) {
        auto* l = UiFactory::CreateLabel(n, &root->transform(), "", size);
        place(l->gameObject(), anchor, pos, {140, size + 8});
        l->alignment = a;
        l->raycastTarget = false;
        return l;
    };
    auto* title = label("Rarity", {0.5f, 1}, {0, -18}, 20, engine::TextAnchor::MiddleCenter);
    auto* soul = label("SoulPower", {0.5f, 0}, {0, 40}, 20, engine::TextAnchor::MiddleCenter);
    auto* badge = label("Usage", {0.5f, 0}, {0, 16}, 16, engine::TextAnchor::MiddleCenter);
    badge->color = Color(1, 0.92f, 0.55f, 1);
    badge->bold = true;
    auto* stack = label("Stack", {1, 1}, {-40, -48}, 20, engine::TextAnchor::MiddleRight);
    auto overlay = [&](const char* n, const char* sprite, Color c, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size) {
        auto* img = UiFactory::CreateImage(n, &root->transform(), c);
        img->spriteName = sprite;
        img->raycastTarget = false;
        if (size.x <= 0) {
            engine::RectTransform::Of(img->gameObject())->StretchToParent({-4, -4}, {4, 4});
        } else {
            place(img->gameObject(), anchor, pos, size);
        }
        img->gameObject()->SetActive(false);
        return img->gameObject();
    };
    engine::GameObject* outline = overlay("Selected", "SoulCardFrame", Color(1, 0.95f, 0.6f, 1), {}, {}, {0, 0});
    engine::GameObject* fresh = overlay("New", "SoulCardGlow", Color(1, 0.86f, 0.3f, 1), {1, 1}, {-12, -12}, {18, 18});
    engine::GameObject* multi = overlay("MultiSelect", "SoulCardLockCircle", Color::White(), {1, 0}, {-18, 18}, {26, 26});
    engine::GameObject* lockCircle = overlay("LockSelect", "SoulCardLockCircle", Color::White(), {1, 0}, {-18, 18}, {26, 26});
    engine::GameObject* lockIndicator = overlay("LockPending", "SoulCardLock", Color(1, 0.85f, 0.3f, 1), {1, 0}, {-18, 18}, {16, 16});
    engine::GameObject* lockIcon = overlay("Lock", "SoulCardLock", Color(0.95f, 0.95f, 0.95f, 1), {0, 1}, {14, -14}, {16, 16});

    auto* cell = root->AddComponent<InventoryCardUI>();
    cell->background = bg;
    cell->typeIcon = icon;
    cell->titleText = title;
    cell->soulPowerText = soul;
    cell->badgeText = badge;
    cell->stackText = stack;
    cell->selectedOutline = outline;
    cell->newMark = fresh;
    cell->multiSelectCircle = multi;
    cell->lockSelectCircle = lockCircle;
    cell->lockSelectIndicator = lockIndicator;
    cell->permanentLockIcon = lockIcon;
    return root;
}
