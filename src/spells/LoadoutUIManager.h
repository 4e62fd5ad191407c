#pragma once
// The loadout tabs above the spell slots: one tab per usable loadout, the active one lit,
// the boss-marked one labelled "Boss Tab"; choosing a tab switches the loadout.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {
class Toggle;
class ToggleGroup;
}  // namespace engine
class SpellManagerBody;

class LoadoutUIManager : public engine::Behaviour<LoadoutUIManager> {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;
    std::vector<engine::Ref<engine::Toggle>> loadoutToggles;
    engine::Ref<SpellManagerBody> spellManager;
    engine::Color activeColor{1, 0.92156863f, 0.015686275f, 1};
    engine::Color inactiveColor{1, 1, 1, 1};
    engine::Color bossTabTextColor{1, 0.65f, 0.2f, 1};
    engine::Color activeTextColor{1, 1, 1, 1};
    engine::Color inactiveTextColor{0.7f, 0.7f, 0.7f, 1};
    std::map<const engine::Toggle*, std::string> toggleBaseLabels;

    void UpdateToggleStateFromManager();
    void UpdateToggleVisuals();
    void OnToggleSelected(int index);
    int GetAvailableLoadoutCount() const;
    void SyncToggleSelection();
    void CacheDefaultToggleLabels();
    void ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription loadoutSub_, bossSub_;
    std::vector<engine::Subscription> toggleSubs_;
    bool started_ = false;
};
