/*
 * Keeps the loadout tabs in step with the running armory in both directions. A chosen tab goes
 * through OnToggleSelected to the armory, and the armory's events come back through
 * UpdateToggleStateFromManager, which sets the toggles silently and then repaints them. With no
 * armory, or no loadouts to show, the tabs are hidden.
 */
#include "cards/CardLoadoutUIManager.h"

#include <algorithm>

#include "cards/SoulArmoryManagerBody.h"
#include "engine/ui/Toggle.h"

void CardLoadoutUIManager::Start() {
    if (!BindTabs("CardLoadoutUIManager", [this](int index) { OnToggleSelected(index); })) return;
    UpdateToggleStateFromManager();
}

// Refreshes at once after subscribing, because loadout changes made while this was disabled were
// not heard.
void CardLoadoutUIManager::OnEnable() {
    CacheDefaultToggleLabels();
    loadoutSub_ = SoulArmoryManagerBody::OnCardLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    bossSub_ = SoulArmoryManagerBody::OnBossCardLoadoutChanged().Subscribe([this] { UpdateToggleStateFromManager(); });
    UpdateToggleStateFromManager();
}

// The handlers capture this object, so they are dropped here and made anew on the next enable.
void CardLoadoutUIManager::OnDisable() {
    loadoutSub_.Reset();
    bossSub_.Reset();
}

// The smaller of tabs and loadouts: 3 tabs with 2 loadouts give 2, 3 tabs with 5 give 3. Zero
// means hide the tabs.
int CardLoadoutUIManager::GetAvailableLoadoutCount() const {
    const SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    if (loadoutToggles.empty() || !armory || !armory->ShouldShowCardLoadoutTabs()) return 0;
    return std::min(std::max(1, static_cast<int>(loadoutToggles.size())),
                    std::max(0, armory->AvailableCardLoadoutCount()));
}

void CardLoadoutUIManager::UpdateToggleStateFromManager() {
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    const int n = GetAvailableLoadoutCount();
    if (!armory || n == 0) {
        HideAllLoadoutToggles();
        return;
    }
    int active = armory->CurrentCardLoadoutIndex();
    // A worn index beyond the shown tabs falls back to loadout 0; with 2 tabs, index 2 does. The
    // index is read back rather than taken as 0, so the tabs show what the armory really holds.
    if (active >= n) {
        armory->SwitchCardLoadout(0);
        active = armory->CurrentCardLoadoutIndex();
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
    const SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    PaintTabs(n, armory ? armory->BossCardLoadoutIndex() : -1,
              [](int, const engine::Toggle& t) { return t.isOn(); });
}

// An index past the available count is ignored, so a hidden tab cannot switch the loadout.
void CardLoadoutUIManager::OnToggleSelected(int index) {
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    if (armory && index >= 0 && index < GetAvailableLoadoutCount()) armory->SwitchCardLoadout(index);
}
