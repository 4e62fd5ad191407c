/*
 * Keeps the loadout tabs in step with the spell manager in both directions. A tap goes through
 * OnToggleSelected to SwitchLoadout, while the manager's two events lead back to
 * UpdateToggleStateFromManager, which sets the toggles and repaints them.
 */
#include "spells/LoadoutUIManager.h"

#include <algorithm>

#include "engine/ui/Toggle.h"
#include "spells/SpellManager.h"

int LoadoutUIManager::GetAvailableLoadoutCount() const {
    if (loadoutToggles.empty() || !spellManager) return 1;
    // The upper bound is kept at 1 or more because std::clamp needs it no lower than the lower
    // bound. Five loadouts with three toggles give 3.
    return std::clamp(SpellManager::AvailableLoadoutCount, 1, std::max(1, static_cast<int>(loadoutToggles.size())));
}

void LoadoutUIManager::Start() {
    started_ = true;
    if (!BindTabs("LoadoutUIManager", [this](int index) { OnToggleSelected(index); })) return;
    UpdateToggleVisuals();
    UpdateToggleStateFromManager();
}

void LoadoutUIManager::OnEnable() {
    CacheDefaultToggleLabels();
    loadoutSub_ = SpellManager::OnLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    bossSub_ = SpellManager::OnBossLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    UpdateToggleStateFromManager();
}

void LoadoutUIManager::OnDisable() {
    loadoutSub_.Reset();
    bossSub_.Reset();
}

void LoadoutUIManager::UpdateToggleStateFromManager() {
    SpellManager* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    // Corrects an index outside the usable range before the toggles are read from it; with n = 3,
    // index 3 goes back to 0.
    if (m->CurrentLoadoutIndex() < 0 || m->CurrentLoadoutIndex() >= n) m->SwitchLoadout(0);
    SyncToggleSelection();
    UpdateToggleVisuals();
}

void LoadoutUIManager::SyncToggleSelection() {
    SpellManager* m = spellManager.get();
    if (!m) return;
    const int n = GetAvailableLoadoutCount();
    // Set without notifying, otherwise the sync would come back through OnToggleSelected and
    // switch loadouts again.
    for (size_t i = 0; i < loadoutToggles.size(); ++i)
        if (engine::Toggle* t = loadoutToggles[i].get())
            t->SetIsOnWithoutNotify(static_cast<int>(i) == m->CurrentLoadoutIndex() && static_cast<int>(i) < n);
}

void LoadoutUIManager::UpdateToggleVisuals() {
    SpellManager* m = spellManager.get();
    const int active = m ? m->CurrentLoadoutIndex() : 0;
    PaintTabs(GetAvailableLoadoutCount(), m ? m->BossLoadoutIndex() : -1,
              [active](int index, const engine::Toggle&) { return index == active; });
}

void LoadoutUIManager::OnToggleSelected(int index) {
    SpellManager* m = spellManager.get();
    if (m && index < GetAvailableLoadoutCount()) m->SwitchLoadout(index);
}
