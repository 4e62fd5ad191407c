#pragma once
// A small intro dialog of the eternal wave with a toggle that keeps it closed for good. The
// game pauses while it is open (a hold on the time scale, so closing restores the speed the
// player chose).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Label;
class PanelGroup;
class Toggle;
}  // namespace engine

class EternalWavePanel : public engine::Behaviour<EternalWavePanel> {
public:
    static constexpr const char* TimeScaleHolder = "EternalWavePanel";

    engine::Ref<engine::PanelGroup> group;
    engine::Ref<engine::Label> title, body;
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::Toggle> dontShowAgainToggle;
    bool pauseWithTimescale = true;
    std::string dontShowAgainKey = "HideEternalWaveHint";
    engine::Ref<engine::Button> spawnBossButton;

    // Only during the eternal boost, and not after "don't show again".
    void ShowIfNeeded(bool prestigeBoostActive, engine::Button* beginButton);
    void ApplyDefaultCopy(engine::Label* beginLabel);
    void Show();
    void Close();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription okClick_;
};
