#pragma once
// The loadout tabs above the spell slots: one tab per usable loadout, the active one lit,
// the boss-marked one labelled "Boss Tab"; choosing a tab switches the loadout.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "spells/LoadoutTabs.h"

class SpellManager;

class LoadoutUIManager : public engine::Behaviour<LoadoutUIManager>, public LoadoutTabs {
public:
    LoadoutUIManager() {
        activeColor = {1, 0.92156863f, 0.015686275f, 1};
        inactiveColor = {1, 1, 1, 1};
        bossTabTextColor = {1, 0.65f, 0.2f, 1};
        activeTextColor = {1, 1, 1, 1};
        inactiveTextColor = {0.7f, 0.7f, 0.7f, 1};
    }

    engine::Ref<SpellManager> spellManager;

    void UpdateToggleStateFromManager();
    void UpdateToggleVisuals();
    void OnToggleSelected(int index);
    int GetAvailableLoadoutCount() const;
    void SyncToggleSelection();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription loadoutSub_, bossSub_;
    bool started_ = false;
};
