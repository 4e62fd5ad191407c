#pragma once
// One stat row of the upgrade panel: icon, title, the stat's current value
// (written by the archer or the castle), the buy button with its price, and
// the level.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "state/UpgradeType.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class UpgradeButton;
class UpgradeRowFeedback;

class UpgradeRowView : public engine::Behaviour<UpgradeRowView> {
public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Label> titleText, valueText, costText, levelText;
    engine::Ref<UpgradeButton> upgradeButton;
    engine::Ref<UpgradeRowFeedback> upgradeFeedback;
    engine::Vector2 defaultIconSize{15.75f, 15.75f}, defaultIconPosition{12, 0};
    engine::Vector2 healthIconSize{25.5f, 25.5f}, healthIconPosition{12, 0};
    engine::Vector2 healthRegenIconSize{14.2f, 14.2f}, healthRegenIconPosition{12, 0};

    // Names the row "<Type>UpgradeRow", sets title and icon (hidden without a
    // sprite) and hands the price and level labels to the button.
    void Configure(UpgradeType type, std::string_view title, std::string_view iconSprite);
    void SetReferences(engine::Image* icon, engine::Label* title, engine::Label* value, engine::Label* cost,
                       engine::Label* level, UpgradeButton* button, UpgradeRowFeedback* feedback);

    engine::Label* ValueText() const { return valueText.get(); }
    UpgradeButton* Button() const { return upgradeButton.get(); }
    // The row's feedback, made on demand.
    UpgradeRowFeedback* Feedback();
    void PlayUpgradeFeedback(int purchasedLevels);

    void OnCloned(const engine::CloneMap& map) override;
};
