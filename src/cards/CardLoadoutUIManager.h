#pragma once
// The soul armory's loadout tabs: one tab per card loadout the slot offers (none in the
// eternal slot), the active one lit and the boss loadout's tab labelled "Boss Tab".
// Choosing a tab switches the armory's loadout; the armory's two loadout events bring
// the tabs back in line with it.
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

class CardLoadoutUIManager : public engine::Behaviour<CardLoadoutUIManager> {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;
    std::vector<engine::Ref<engine::Toggle>> loadoutToggles;  // tab i switches to loadout i
    engine::Color activeColor = engine::Color::FromBytes(92, 96, 108);
    engine::Color inactiveColor = engine::Color::FromBytes(27, 30, 36);
    engine::Color bossTabTextColor{1, 0.72f, 0.25f, 1};
    engine::Color activeTextColor{1, 1, 1, 1};
    engine::Color inactiveTextColor{0.65f, 0.65f, 0.65f, 1};

    void UpdateToggleStateFromManager();
    void OnToggleSelected(int index);
    int GetAvailableLoadoutCount() const;
    void CacheDefaultToggleLabels();
    void HideAllLoadoutToggles();
    void UpdateToggleVisuals();
    static void ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color);
    // The tab's own label as read from the screen (its number when it had none).
    std::string BaseLabel(int index) const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::map<const engine::Toggle*, std::string> toggleBaseLabels_;
    engine::Subscription loadoutSub_, bossSub_;
    std::vector<engine::Subscription> toggleSubs_;
};
