/*
 * Drives a row of toggles as tabs for owners that keep the loadouts themselves. BindTabs turns a
 * toggle being switched on into a call with its index, and PaintTabs shows, hides, colours and
 * labels the row from what the owner passes in. Both first store the original label texts, because
 * painting overwrites them and BaseLabel has to give them back later.
 */
#include "spells/LoadoutTabs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace {
engine::Label* TabLabel(const engine::Toggle* t) {
    return t ? t->gameObject()->GetComponentInChildren<engine::Label>(true) : nullptr;
}
}  // namespace

bool LoadoutTabs::BindTabs(std::string_view owner, std::function<void(int index)> chosen) {
    engine::ToggleGroup* group = toggleGroup.get();
    if (!group) {
        engine::Log::Error(std::string(owner) + ": Es wurde keine ToggleGroup zugewiesen!");
        return false;
    }
    group->allowSwitchOff = true;
    CacheDefaultToggleLabels();
    // Drops the earlier subscriptions, so binding a second time does not report one tap twice.
    toggleSubs_.clear();
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        toggleSubs_.push_back(t->onValueChanged.Subscribe([chosen, index](bool on) {
            if (on && chosen) chosen(index);
        }));
    }
    return true;
}

void LoadoutTabs::CacheDefaultToggleLabels() {
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        const engine::Toggle* t = loadoutToggles[i].get();
        // The first text stored for a toggle stays. Reading it again after a paint could store
        // "Boss Tab" as the tab's own label.
        if (!t || toggleBaseLabels_.count(t)) continue;
        const engine::Label* label = TabLabel(t);
        // Tabs count from 1 on screen: an empty label at index 0 becomes "1".
        toggleBaseLabels_[t] = label && !label->text().empty() ? label->text() : std::to_string(i + 1);
    }
}

std::string LoadoutTabs::BaseLabel(int index) const {
    if (index < 0 || index >= static_cast<int>(loadoutToggles.size())) return std::to_string(index + 1);
    auto it = toggleBaseLabels_.find(loadoutToggles[static_cast<size_t>(index)].get());
    return it != toggleBaseLabels_.end() ? it->second : std::to_string(index + 1);
}

void LoadoutTabs::PaintTabs(int shown, int bossIndex, const std::function<bool(int, const engine::Toggle&)>& lit) {
    CacheDefaultToggleLabels();  // the labels are overwritten below
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        t->gameObject()->SetActive(index < shown);
        // With shown = 3, indices 0 to 2 are painted; index 3 is hidden and `lit` is not asked
        // about it.
        if (index >= shown) continue;
        const bool on = lit(index, *t);
        if (auto* bg = dynamic_cast<engine::Image*>(t->targetGraphic())) bg->color = on ? activeColor : inactiveColor;
        if (bossIndex >= 0 && bossIndex < shown && bossIndex == index)
            ApplyToggleLabel(t, "Boss Tab", bossTabTextColor);
        else
            ApplyToggleLabel(t, BaseLabel(index), on ? activeTextColor : inactiveTextColor);
    }
}

void LoadoutTabs::HideAllLoadoutToggles() {
    for (const auto& ref : loadoutToggles)
        if (engine::Toggle* t = ref.get()) {
            // Switched off without notifying, so hiding the row does not run the toggles' change
            // listeners.
            t->SetIsOnWithoutNotify(false);
            t->gameObject()->SetActive(false);
        }
}

void LoadoutTabs::ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color) {
    if (engine::Label* label = TabLabel(toggle)) {
        label->SetText(text);
        label->color = color;
    }
}
