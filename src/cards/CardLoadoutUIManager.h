#pragma once
// The soul armory's loadout tabs: one tab per card loadout the slot offers (none in the
// eternal slot), the active one lit and the boss loadout's tab labelled "Boss Tab".
// Choosing a tab switches the armory's loadout; the armory's two loadout events bring
// the tabs back in line with it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "spells/LoadoutTabs.h"

class CardLoadoutUIManager : public engine::Behaviour<CardLoadoutUIManager>, public LoadoutTabs {
public:
    CardLoadoutUIManager() {
        activeColor = engine::Color::FromBytes(92, 96, 108);
        inactiveColor = engine::Color::FromBytes(27, 30, 36);
        bossTabTextColor = {1, 0.72f, 0.25f, 1};
        activeTextColor = {1, 1, 1, 1};
        inactiveTextColor = {0.65f, 0.65f, 0.65f, 1};
    }

    void UpdateToggleStateFromManager();
    void OnToggleSelected(int index);
    int GetAvailableLoadoutCount() const;
    void UpdateToggleVisuals();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription loadoutSub_, bossSub_;
};
