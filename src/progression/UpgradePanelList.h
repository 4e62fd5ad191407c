#pragma once
// The upgrade panel's scrolling list: builds one row per designer definition
// from a row template, hands the value labels to the archer and the castle
// (which keep them current), refreshes the buy buttons and keeps rows whose
// upgrade is maxed below the others. The sort runs a few times a second, not
// every frame, and only moves rows by sibling index.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "state/UpgradeType.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class ScrollView;
}  // namespace engine
class UpgradeManager;
class UpgradeRowView;

class UpgradePanelList : public engine::Behaviour<UpgradePanelList> {
public:
    struct UpgradeRowDefinition {
        UpgradeType type = UpgradeType::Attack;
        std::string title;
        std::string icon;  // sprite name; none hides the icon
    };

    engine::Ref<engine::GameObject> rowPrefab;  // carries an UpgradeRowView
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::ScrollView> scrollRect;
    std::vector<UpgradeRowDefinition> rows;
    bool moveMaxedRowsToBottom = true;
    float maxedSortInterval = 0.15f;
    std::vector<engine::Ref<UpgradeRowView>> spawnedRows;
    std::map<UpgradeType, int> originalRowOrder;
    bool rowsBuilt = false;
    float nextSortTime = 0;
    engine::Ref<UpgradeManager> upgradeManager;

    // After ordinary components, so the rows see the managers already set up.
    int ExecutionOrder() const override { return 200; }

    void BuildRows();
    void WireStatTexts();
    void RefreshRows();
    void SortRows();
    bool IsMaxed(UpgradeType type);
    engine::Label* GetValueText(UpgradeType type) const;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    // The sort only moves rows on screen: nothing else reads their sibling order.
    unsigned ShownOnlyPhases() const override { return kLateUpdatePhase; }

private:
    UpgradeManager* Manager();
    std::vector<std::pair<int, engine::Ref<UpgradeRowView>>> sortScratch_;
    std::vector<int> sortKeys_;
};
