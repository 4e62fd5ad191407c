/*
 * Fills the list from its definitions and keeps it ordered while it is shown. Start builds the
 * rows, and both Start and OnEnable then wire the labels, refresh the buttons and sort; LateUpdate
 * repeats just the sort. spawnedRows is itself reordered to match the screen, so originalRowOrder
 * keeps the designer's index of each type for putting a row back.
 */
#include "progression/UpgradePanelList.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradePanelRuntimeInstaller.h"
#include "progression/UpgradeRowView.h"

UpgradeManager* UpgradePanelList::Manager() {
    if (!upgradeManager) upgradeManager = UpgradeManager::Instance;
    return upgradeManager.get();
}

void UpgradePanelList::Start() {
    BuildRows();
    if (!rowsBuilt) return;
    WireStatTexts();
    RefreshRows();
    SortRows();
}

// Does nothing until Start has built the rows; later enables bring labels, buttons and order up to
// date.
void UpgradePanelList::OnEnable() {
    if (!rowsBuilt) return;
    WireStatTexts();
    RefreshRows();
    SortRows();
}

void UpgradePanelList::BuildRows() {
    if (!rowPrefab || !content) return;
    engine::Transform& parent = content->gameObject()->transform();
    // Runs backwards because each immediate destroy shifts the later children down by one.
    for (int i = parent.childCount() - 1; i >= 0; --i) engine::DestroyImmediate(parent.GetChild(i)->gameObject());
    spawnedRows.clear();
    originalRowOrder.clear();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const UpgradeRowDefinition& def = rows[i];
        engine::GameObject* copy = engine::Instantiate(rowPrefab.get(), &parent);
        auto* view = copy ? copy->GetComponent<UpgradeRowView>() : nullptr;
        if (!view) continue;
        view->Configure(def.type, def.title, def.icon);
        spawnedRows.push_back(view);
        originalRowOrder[def.type] = i;
    }
    if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1);
    rowsBuilt = true;
}

void UpgradePanelList::WireStatTexts() {
    std::map<UpgradeType, engine::Label*> labels;
    for (const auto& row : spawnedRows) {
        if (!row || !row->Button()) continue;
        UpgradeType type = row->Button()->upgradeType;
        // If a type appears twice, its first row in the current order supplies the label.
        if (!labels.contains(type)) labels[type] = row->ValueText();
    }
    UpgradePanelRuntimeInstaller::WireStatTexts(labels);
}

void UpgradePanelList::RefreshRows() {
    for (const auto& row : spawnedRows)
        if (row && row->Button()) row->Button()->UpdateUI();
}

bool UpgradePanelList::IsMaxed(UpgradeType type) {
    UpgradeManager* manager = Manager();
    if (!manager) return false;
    // The critical chance row has no level cap, so the archer's own limit on the stat decides here
    // as well.
    if (type == UpgradeType::CriticalChance && manager->archer && manager->archer->IsCritChanceCapped()) return true;
    const Upgrade* row = manager->GetUpgradeByType(type);
    return row && row->IsCapped();
}

void UpgradePanelList::SortRows() {
    if (!moveMaxedRowsToBottom || spawnedRows.size() < 2) return;
    // Rank: missing rows last, then maxed after open, then the designer order.
    constexpr int kMissing = 2;
    auto rank = [this](const engine::Ref<UpgradeRowView>& row, int& order) {
        if (!row) {
            order = std::numeric_limits<int>::max();
            return kMissing;
        }
        UpgradeType type = row->Button() ? row->Button()->upgradeType : UpgradeType::Attack;
        auto it = originalRowOrder.find(type);
        order = it == originalRowOrder.end() ? std::numeric_limits<int>::max() : it->second;
        return IsMaxed(type) ? 1 : 0;
    };
    // Sample keys: an open row with designer index 6 gets 6, a maxed one with index 2 gets
    // 1,000,002, and a missing row gets 2,999,999.
    sortKeys_.clear();
    for (const auto& row : spawnedRows) {
        int order = 0;
        int group = rank(row, order);
        // Group in the high bits keeps one comparison; designer order fits below.
        sortKeys_.push_back(group * 1'000'000 + std::min(order, 999'999));
    }
    // Rows already in order (nearly every pass) stay as they are: the stable sort
    // would give the same list back.
    if (!std::is_sorted(sortKeys_.begin(), sortKeys_.end())) {
        sortScratch_.clear();
        // The references are copied together with their keys, so spawnedRows can be overwritten
        // from the scratch list afterwards.
        for (size_t i = 0; i < spawnedRows.size(); ++i) sortScratch_.push_back({sortKeys_[i], spawnedRows[i]});
        // A stable insertion sort: a handful of rows, and no buffer to allocate.
        for (size_t i = 1; i < sortScratch_.size(); ++i)
            for (size_t j = i; j > 0 && sortScratch_[j].first < sortScratch_[j - 1].first; --j)
                std::swap(sortScratch_[j], sortScratch_[j - 1]);
        for (size_t i = 0; i < sortScratch_.size(); ++i) spawnedRows[i] = sortScratch_[i].second;
    }
    // Going upwards, each move leaves the places before i settled. To turn A B C into B C A, B
    // moves to 0, C moves to 1, and A is then already at 2.
    for (size_t i = 0; i < spawnedRows.size(); ++i) {
        if (!spawnedRows[i]) continue;
        engine::Transform& t = spawnedRows[i]->gameObject()->transform();
        // Only real moves: each one makes the layout run again.
        if (t.GetSiblingIndex() != static_cast<int>(i)) t.SetSiblingIndex(static_cast<int>(i));
    }
}

engine::Label* UpgradePanelList::GetValueText(UpgradeType type) const {
    for (const auto& row : spawnedRows)
        if (row && row->Button() && row->Button()->upgradeType == type) return row->ValueText();
    return nullptr;
}

void UpgradePanelList::LateUpdate() {
    // Unscaled time keeps the sort running while the game's time scale is 0. The interval never
    // drops below 0.05 s, even if it is set to 0.
    float now = engine::Time::unscaledTime();
    if (now < nextSortTime) return;
    nextSortTime = now + std::max(0.05f, maxedSortInterval);
    SortRows();
}
