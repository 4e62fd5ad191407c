/*
 * Ties the parts of one stat row together: Configure dresses the row for a stat, and
 * PlayUpgradeFeedback passes a purchase on to the row's effect. The references must be in place
 * before Configure runs, since it skips a missing title, icon or button without a word. When a row
 * is copied, OnCloned turns the references towards the copy's own parts.
 */
#include "progression/UpgradeRowView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeRowFeedback.h"

void UpgradeRowView::Configure(UpgradeType type, std::string_view title, std::string_view iconSprite) {
    gameObject()->SetName(std::string(UpgradeTypeName(type)) + "UpgradeRow");
    if (titleText) titleText->SetText(std::string(title));
    if (iconImage) {
        if (auto* r = engine::RectTransform::Of(iconImage->gameObject())) {
            engine::Vector2 size = defaultIconSize, position = defaultIconPosition;
            // Health and HealthRegen have an icon size and place of their own; other types keep
            // the defaults.
            if (type == UpgradeType::Health) size = healthIconSize, position = healthIconPosition;
            if (type == UpgradeType::HealthRegen) size = healthRegenIconSize, position = healthRegenIconPosition;
            // Scale and pivot are reset first, so that size and position mean the same whatever
            // the icon had before.
            r->gameObject()->transform().SetLocalScale({1, 1, 1});
            r->pivot = {0.5f, 0.5f};
            r->sizeDelta = size;
            r->anchoredPosition = position;
        }
        iconImage->spriteName = std::string(iconSprite);
        iconImage->gameObject()->SetActive(!iconSprite.empty());
    }
    if (upgradeButton) upgradeButton->Configure(type, costText.get(), levelText.get());
    // Called for its side effect: the feedback component exists from here on, not just from the
    // first purchase.
    Feedback();
}

void UpgradeRowView::SetReferences(engine::Image* icon, engine::Label* title, engine::Label* value, engine::Label* cost,
                                   engine::Label* level, UpgradeButton* button, UpgradeRowFeedback* feedback) {
    iconImage = icon;
    titleText = title;
    valueText = value;
    costText = cost;
    levelText = level;
    upgradeButton = button;
    upgradeFeedback = feedback;
}

// Tries the stored reference, then a component already on the row, and adds one last, so a row
// does not end up with two.
UpgradeRowFeedback* UpgradeRowView::Feedback() {
    if (!upgradeFeedback) upgradeFeedback = GetComponent<UpgradeRowFeedback>();
    if (!upgradeFeedback) upgradeFeedback = gameObject()->AddComponent<UpgradeRowFeedback>();
    return upgradeFeedback.get();
}

void UpgradeRowView::PlayUpgradeFeedback(int purchasedLevels) {
    if (UpgradeRowFeedback* f = Feedback()) f->Play(purchasedLevels);
}

// Without this a copied row would go on writing to the labels and button of the row it was copied
// from.
void UpgradeRowView::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    titleText = map.Map(titleText);
    valueText = map.Map(valueText);
    costText = map.Map(costText);
    levelText = map.Map(levelText);
    upgradeButton = map.Map(upgradeButton);
    upgradeFeedback = map.Map(upgradeFeedback);
}
