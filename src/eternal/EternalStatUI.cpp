/*
 * Drives one stat row: it ties a stat id to a manager, draws the labels and the price, and hands a
 * click on the buy button to the manager. Setup binds the row; after that, level-up, soul and
 * bulk-amount events redraw it for as long as it is enabled. The definition is looked up again by
 * id on each use, so the row stores no pointer into the manager's list. A successful purchase
 * redraws through the level-up event, a refused one directly.
 */
#include "eternal/EternalStatUI.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"

namespace {
// Replaces the first {0} alone; a text without one comes back unchanged.
std::string Fill(std::string text, const std::string& value) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}
}  // namespace

// Only the widget references are remapped here. The id, the manager and the click handler come
// from Setup, which has to run on each new row.
void EternalStatUI::OnCloned(const engine::CloneMap& map) {
    statIcon = map.Map(statIcon);
    statNameText = map.Map(statNameText);
    statLevelText = map.Map(statLevelText);
    statDescriptionText = map.Map(statDescriptionText);
    costText = map.Map(costText);
    purchaseButton = map.Map(purchaseButton);
}

// Null when the manager is gone or when the id is unknown or retired, so callers test it before
// use.
const EternalStats* EternalStatUI::Stat() const {
    const EternalStatsManager* m = manager_.get();
    return m ? m->GetStatByID(statId_) : nullptr;
}

void EternalStatUI::Setup(const std::string& statId, EternalStatsManager* mgr) {
    // Has to come first: with subscribed_ still set, Subscribe would skip the new manager and the
    // row would keep listening to the old one.
    Unsubscribe();
    statId_ = statId;
    manager_ = mgr;
    // The click is held apart from subs_, so disabling the row does not detach it.
    buyClick_.Reset();
    if (engine::Button* buy = purchaseButton.get()) buyClick_ = buy->onClick.Subscribe([this] { PurchaseLevel(); });
    // An inactive row waits for OnEnable to subscribe.
    if (gameObject()->activeInHierarchy()) Subscribe();
    UpdateDisplay();
}

void EternalStatUI::OnEnable() { Subscribe(); }
void EternalStatUI::OnDisable() { Unsubscribe(); }

// The flag keeps OnEnable and Setup from subscribing twice. Sources that are absent at this moment
// are skipped. The redraw runs either way, so a row enabled again shows changes it missed.
void EternalStatUI::Subscribe() {
    if (!subscribed_) {
        subscribed_ = true;
        if (EternalStatsManager* m = manager_.get())
            subs_ += m->OnStatLeveledUp.Subscribe([this](const std::string& id) {
                if (id == statId_) UpdateDisplay();
            });
        if (PrestigeManager* p = PrestigeManager::Instance) subs_ += p->OnSoulsChanged.Subscribe([this] { UpdateDisplay(); });
        if (subscribeBulkAmount) subs_ += subscribeBulkAmount([this](int) { UpdateDisplay(); });
    }
    UpdateDisplay();
}

void EternalStatUI::Unsubscribe() {
    subs_.Clear();
    subscribed_ = false;
}

int EternalStatUI::GetDesiredAmount() const { return bulkAmount ? std::max(1, bulkAmount()) : 1; }

std::string EternalStatUI::FormatValue(float value) const {
    const EternalStats* s = Stat();
    return "+" + (s ? s->GetFormattedValue(value) : std::string());
}

// The gain is left out at the cap and when it is no more than 0.00001. For a percentage going from
// 0.04 to 0.06 the text reads "+4.00% (+2.00%)", without the colour tags.
std::string EternalStatUI::BuildValueComposite(float currentValue, float nextValue, bool atMax) const {
    std::string text = "<color=#2ECC71>" + FormatValue(currentValue) + "</color>";
    if (!atMax && nextValue - currentValue > 0.00001f)
        text += " <color=#A0A0A0>(" + FormatValue(nextValue - currentValue) + ")</color>";
    return text;
}

void EternalStatUI::UpdateDisplay() {
    const EternalStats* s = Stat();
    EternalStatsManager* m = manager_.get();
    if (!s || !m || !statIcon || !statNameText || !statLevelText || !statDescriptionText || !costText || !purchaseButton)
        return;
    const int level = m->GetStatLevel(s->statID);
    const float current = s->GetValueForLevel(level);
    statIcon->spriteName = s->icon;
    statNameText->SetText(s->statName);
    statLevelText->SetText("Level: " + std::to_string(level));
    if (s->HasLevelCap() && level >= s->maxLevel) {
        statDescriptionText->SetText(Fill(s->descriptionTemplate, BuildValueComposite(current, current, true)));
        costText->SetText("MAX");
        purchaseButton->interactable = false;
        ApplyPurchaseVisualState(false);
        return;
    }
    statDescriptionText->SetText(Fill(s->descriptionTemplate, BuildValueComposite(current, s->GetValueForLevel(level + 1), false)));
    const int amount = GetDesiredAmount();
    bool buyable = false;
    // A pack is bought whole or not at all. At level 45 of 50 with an amount of 10, the room of 5
    // is too small, so "x10 > Max" replaces the price and the button stays off.
    if (s->maxLevel > 0 && std::max(0, s->maxLevel - level) < amount) {
        costText->SetText("x" + std::to_string(amount) + " > Max");
    } else {
        const engine::BigDouble total = EternalStatsManager::CalculateTotalCostForNextLevels(*s, level, amount);
        costText->SetText("<sprite name=EternalSoulSymbol_0> " + EternalStatsManager::FormatBigNumber(total));
        buyable = PrestigeManager::Instance && PrestigeManager::Instance->CanAfford(total);
    }
    UpdatePurchaseButtonState(buyable);
}

// Can turn a yes into a no, never the reverse: the cap and both managers are checked again here.
void EternalStatUI::UpdatePurchaseButtonState(bool canBuy) {
    const EternalStats* s = Stat();
    if (!s || !manager_ || !PrestigeManager::Instance) canBuy = false;
    if (s && s->maxLevel > 0) {
        const int level = manager_ ? manager_->GetStatLevel(s->statID) : 0;
        if (level >= s->maxLevel || s->maxLevel - level < GetDesiredAmount()) canBuy = false;
    }
    if (engine::Button* buy = purchaseButton.get()) buy->interactable = canBuy;
    ApplyPurchaseVisualState(canBuy);
}

// The button's own tint shows it disabled; the price says it too.
void EternalStatUI::ApplyPurchaseVisualState(bool canBuy) {
    if (engine::Label* cost = costText.get()) cost->color = canBuy ? affordableCostColor : unavailableCostColor;
}

void EternalStatUI::PurchaseLevel() {
    const EternalStats* s = Stat();
    EternalStatsManager* m = manager_.get();
    if (!s || !m) return;
    // Copied because the purchase raises events whose handlers run before it returns; the copy
    // does not depend on the manager's list.
    const EternalStats stat = *s;
    if (!m->TryPurchaseLevels(stat, GetDesiredAmount())) UpdateDisplay();
}
