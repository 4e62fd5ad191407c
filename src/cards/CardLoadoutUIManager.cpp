#include "cards/CardLoadoutUIManager.h"

#include <algorithm>

#include "cards/SoulArmoryManagerBody.h"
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

void CardLoadoutUIManager::Start() {
    engine::ToggleGroup* group = toggleGroup.get();
    if (!group) {
        engine::Log::Error("CardLoadoutUIManager: Es wurde keine ToggleGroup zugewiesen!");
        return;
    }
    group->allowSwitchOff = true;
    CacheDefaultToggleLabels();
    toggleSubs_.clear();
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        // Tapping the lit tab again switches it off and leaves the loadout as it is.
        toggleSubs_.push_back(t->onValueChanged.Subscribe([this, index](bool on) {
            if (on) OnToggleSelected(index);
        }));
    }
    UpdateToggleStateFromManager();
}

void CardLoadoutUIManager::OnEnable() {
    CacheDefaultToggleLabels();
    loadoutSub_ = SoulArmoryManagerBody::OnCardLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    bossSub_ = SoulArmoryManagerBody::OnBossCardLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    UpdateToggleStateFromManager();
}

void CardLoadoutUIManager::OnDisable() {
    loadoutSub_.Reset();
    bossSub_.Reset();
}

void CardLoadoutUIManager::CacheDefaultToggleLabels() {
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        const engine::Toggle* t = loadoutToggles[i].get();
        if (!t || toggleBaseLabels_.count(t)) continue;
        const engine::Label* label = TabLabel(t);
        toggleBaseLabels_[t] = label && !label->text().empty() ? label->text() : std::to_string(i + 1);
    }
}

std::string CardLoadoutUIManager::BaseLabel(int index) const {
    if (index < 0 || index >= static_cast<int>(loadoutToggles.size())) return std::to_string(index + 1);
    auto it = toggleBaseLabels_.find(loadoutToggles[static_cast<size_t>(index)].get());
    return it != toggleBaseLabels_.end() ? it->second : std::to_string(index + 1);
}

int CardLoadoutUIManager::GetAvailableLoadoutCount() const {
    const SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    if (loadoutToggles.empty() || !armory || !armory->ShouldShowCardLoadoutTabs()) return 0;
    return std::min(std::max(1, static_cast<int>(loadoutToggles.size())),
                    std::max(0, armory->AvailableCardLoadoutCount()));
}

void CardLoadoutUIManager::HideAllLoadoutToggles() {
    for (const auto& ref : loadoutToggles)
        if (engine::Toggle* t = ref.get()) {
            t->SetIsOnWithoutNotify(false);
            t->gameObject()->SetActive(false);
        }
}

void CardLoadoutUIManager::UpdateToggleStateFromManager() {
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    const int n = GetAvailableLoadoutCount();
    if (!armory || n == 0) {
        HideAllLoadoutToggles();
        return;
    }
    int active = armory->currentCardLoadoutIndex;
    if (active >= n) {
        armory->SwitchCardLoadout(0);
        active = armory->currentCardLoadoutIndex;
    }
    // Set each tab itself: a hidden tab is out of its group and would keep an old on.
    if (active >= 0 && active < static_cast<int>(loadoutToggles.size()))
        for (size_t i = 0; i < loadoutToggles.size(); ++i)
            if (engine::Toggle* t = loadoutToggles[i].get()) t->SetIsOnWithoutNotify(static_cast<int>(i) == active);
    UpdateToggleVisuals();
}

void CardLoadoutUIManager::UpdateToggleVisuals() {
    const int n = GetAvailableLoadoutCount();
    if (n == 0) {
        HideAllLoadoutToggles();
        return;
    }
    CacheDefaultToggleLabels();  // an armory event can come before Start, and the labels are overwritten below
    const SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    const int boss = armory ? armory->bossCardLoadoutIndex : -1;
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        t->gameObject()->SetActive(index < n);
        if (index >= n) continue;
        const bool on = t->isOn();
        if (auto* bg = dynamic_cast<engine::Image*>(t->targetGraphic())) bg->color = on ? activeColor : inactiveColor;
        if (boss >= 0 && boss < n && boss == index)
            ApplyToggleLabel(t, "Boss Tab", bossTabTextColor);
        else
            ApplyToggleLabel(t, BaseLabel(index), on ? activeTextColor : inactiveTextColor);
    }
}

void CardLoadoutUIManager::ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color) {
    if (engine::Label* label = TabLabel(toggle)) {
        label->SetText(text);
        label->color = color;
    }
}

void CardLoadoutUIManager::OnToggleSelected(int index) {
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    if (armory && index >= 0 && index < GetAvailableLoadoutCount()) armory->SwitchCardLoadout(index);
}
