#pragma once
// The switch beside the spell and soul-card loadout tabs that marks the loadout on display
// as the boss loadout (or takes the mark off it). The eternal run has no boss loadout: there
// the switch is hidden and takes no input.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {
class Graphic;
class PanelGroup;
class Toggle;
}  // namespace engine

class BossLoadoutToggle : public engine::Behaviour<BossLoadoutToggle> {
public:
    enum class TargetPanel { Spells = 0, Souls = 1 };

    engine::Ref<engine::Toggle> toggle;
    TargetPanel target = TargetPanel::Spells;
    std::vector<engine::Ref<engine::Graphic>> coloredGraphics;
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color inactiveColor{1, 1, 1, 1};
    engine::Ref<engine::PanelGroup> visibilityGroup;

    static bool AreLoadoutTabsAvailable();
    void RefreshToggleState();
    void ApplyAvailability(bool available);
    void ApplyVisuals(bool active);
    void OnToggleChanged(bool isOn);
    bool IsMarked() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool suppressEvents_ = false;
    std::vector<engine::Ref<engine::Graphic>> runtimeColorTargets_;
    engine::SubscriptionSet subs_;
};
