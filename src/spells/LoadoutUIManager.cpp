#include "spells/LoadoutUIManager.h"

#include <algorithm>

#include "engine/ui/Toggle.h"
#include "spells/SpellManagerBody.h"

int LoadoutUIManager::GetAvailableLoadoutCount() const {
    if (loadoutToggles.empty() || !spellManager) return 1;
    return std::clamp(SpellManagerBody::AvailableLoadoutCount, 1, std::max(1, static_cast<int>(loadoutToggles.size())));
}

void LoadoutUIManager::Start() {
    started_ = true;
    if (!BindTabs("LoadoutUIManager", [this](int index) { OnToggleSelected(index); })) return;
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

void LoadoutUIManager::UpdateToggleStateFromManager() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    if (m->CurrentLoadoutIndex() < 0 || m->CurrentLoadoutIndex() >= n) m->SwitchLoadout(0);
    SyncToggleSelection();
    UpdateToggleVisuals();
}

void LoadoutUIManager::SyncToggleSelection() {
    SpellManagerBody* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    for (size_t i = 0; i < loadoutToggles.size(); ++i)
        if (engine::Toggle* t = loadoutToggles[i].get())
            t->SetIsOnWithoutNotify(static_cast<int>(i) == m->CurrentLoadoutIndex() && static_cast<int>(i) < n);
}

void LoadoutUIManager::UpdateToggleVisuals() {
    SpellManagerBody* m = spellManager.get();
    const int active = m ? m->CurrentLoadoutIndex() : 0;
    PaintTabs(GetAvailableLoadoutCount(), m ? m->BossLoadoutIndex() : -1,
              [active](int index, const engine::Toggle&) { return index == active; });
}

void LoadoutUIManager::OnToggleSelected(int index) {
    SpellManagerBody* m = spellManager.get();
    if (m && index < GetAvailableLoadoutCount()) m->SwitchLoadout(index);
}
