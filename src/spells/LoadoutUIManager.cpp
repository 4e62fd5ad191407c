#include "spells/LoadoutUIManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "spells/SpellManagerBody.h"

namespace {
engine::Label* TabLabel(engine::Toggle* t) { return t ? t->GetComponentInChildren<engine::Label>(true) : nullptr; }
}  // namespace

int LoadoutUIManager::GetAvailableLoadoutCount() const {
    if (loadoutToggles.empty() || !spellManager) return 1;
    return std::clamp(SpellManagerBody::AvailableLoadoutCount, 1, std::max(1, static_cast<int>(loadoutToggles.size())));
}

void LoadoutUIManager::Start() {
    started_ = true;
    engine::ToggleGroup* group = toggleGroup.get();
    if (!group) {
        engine::Log::Error("LoadoutUIManager: Es wurde keine ToggleGroup zugewiesen!");
        return;
    }
    group->allowSwitchOff = true;
    CacheDefaultToggleLabels();
    toggleSubs_.clear();
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        toggleSubs_.push_back(t->onValueChanged.Subscribe([this, index](bool on) {
            if (on) OnToggleSelected(index);
        }));
    }
    UpdateToggleVisuals();
    UpdateToggleStateFromManager();
}

void LoadoutUIManager::OnEnable() {
    CacheDefaultToggleLabels();
    loadoutSub_ = SpellManagerBody::OnLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    bossSub_ = SpellManagerBody::OnBossLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    UpdateToggleStateFromManager();
}

void LoadoutUIManager::OnDisable() {
    loadoutSub_.Reset();
    bossSub_.Reset();
}

void LoadoutUIManager::CacheDefaultToggleLabels() {
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t || toggleBaseLabels.count(t)) continue;
        engine::Label* label = TabLabel(t);
        toggleBaseLabels[t] = label && !label->text().empty() ? label->text() : std::to_string(i + 1);
    }
}

void LoadoutUIManager::UpdateToggleStateFromManager() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    if (m->currentLoadoutIndex < 0 || m->currentLoadoutIndex >= n) m->SwitchLoadout(0);
    SyncToggleSelection();
    UpdateToggleVisuals();
}

void LoadoutUIManager::SyncToggleSelection() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    for (size_t i = 0; i < loadoutToggles.size(); ++i)
        if (engine::Toggle* t = loadoutToggles[i].get())
            t->SetIsOnWithoutNotify(static_cast<int>(i) == m->currentLoadoutIndex && static_cast<int>(i) < n);
}

void LoadoutUIManager::ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color) {
    if (engine::Label* label = TabLabel(toggle)) {
        label->SetText(text);
        label->color = color;
    }
}

void LoadoutUIManager::UpdateToggleVisuals() {
    CacheDefaultToggleLabels();  // before a label is first overwritten
    SpellManagerBody* m = spellManager.get();
    const int n = GetAvailableLoadoutCount();
    const int active = m ? m->currentLoadoutIndex : 0;
    const int boss = m ? m->BossLoadoutIndex() : -1;
    for (size_t i = 0; i < loadoutToggles.size(); ++i) {
        engine::Toggle* t = loadoutToggles[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        t->gameObject()->SetActive(index < n);
        if (index >= n) continue;
        if (auto* bg = dynamic_cast<engine::Image*>(t->targetGraphic())) bg->color = index == active ? activeColor : inactiveColor;
        if (boss >= 0 && boss < n && boss == index) {
            ApplyToggleLabel(t, "Boss Tab", bossTabTextColor);
        } else {
            auto cached = toggleBaseLabels.find(t);
            const std::string base = cached != toggleBaseLabels.end() ? cached->second : std::to_string(index + 1);
            ApplyToggleLabel(t, base, index == active ? activeTextColor : inactiveTextColor);
        }
    }
}

void LoadoutUIManager::OnToggleSelected(int index) {
    SpellManagerBody* m = spellManager.get();
    if (m && index < GetAvailableLoadoutCount()) m->SwitchLoadout(index);
}
