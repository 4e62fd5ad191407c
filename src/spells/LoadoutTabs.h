#pragma once
// A row of loadout tabs, one toggle per loadout: the first `shown` visible, the lit one in
// the active colours, the boss loadout's tab reading "Boss Tab" and the others their own
// label (their number when they had none). The spell slots and the soul armory each own
// their loadouts and use this row to show them and hear a choice.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Toggle;
class ToggleGroup;
}  // namespace engine

struct LoadoutTabs {
    engine::Ref<engine::ToggleGroup> toggleGroup;
    std::vector<engine::Ref<engine::Toggle>> loadoutToggles;  // tab i switches to loadout i
    engine::Color activeColor, inactiveColor, bossTabTextColor, activeTextColor, inactiveTextColor;

    // Hears every tab: one switched on reports its index (tapping the lit tab again switches
    // it off and reports nothing). Without a toggle group it logs an error naming `owner`,
    // binds nothing and answers false.
    bool BindTabs(std::string_view owner, std::function<void(int index)> chosen);
    // Remembers each tab's label before it is first overwritten.
    void CacheDefaultToggleLabels();
    // The tab's own label as read from the screen (its number when it had none).
    std::string BaseLabel(int index) const;
    // Shows the first `shown` tabs and hides the rest; `lit` says which shown tab is lit.
    void PaintTabs(int shown, int bossIndex, const std::function<bool(int index, const engine::Toggle&)>& lit);
    void HideAllLoadoutToggles();
    static void ApplyToggleLabel(engine::Toggle* toggle, const std::string& text, engine::Color color);

private:
    std::map<const engine::Toggle*, std::string> toggleBaseLabels_;
    std::vector<engine::Subscription> toggleSubs_;
};
