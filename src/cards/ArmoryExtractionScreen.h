#pragma once
// What extraction shows on the armory screen: the confirmation panel every extraction asks
// through (one card, all, the chosen ones) and the burst a legendary card's extraction plays a
// moment later. The scene parts hand both over (either may be none). Owned by the soul armory;
// included only by the soul cards' own sources (and their tests).
//
//   screen.SetConfirmationPanel(panel);  screen.SetLegendaryBurst(burst);
//   if (screen.CanAsk()) screen.Ask("Extraction", message, [&] { ...extract... });
//   StartRoutine(screen.PlayLegendaryBurst(delay));
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}
class ConfirmationPanel;

class ArmoryExtractionScreen {
public:
    void SetConfirmationPanel(ConfirmationPanel* panel);
    ConfirmationPanel* Panel() const { return panel_.get(); }
    bool CanAsk() const { return static_cast<bool>(panel_); }
    // The question with yes and no; onYes runs on yes, nothing on no. False, and nothing
    // shown, without a panel.
    bool Ask(const std::string& title, const std::string& message, std::function<void()> onYes);

    void SetLegendaryBurst(engine::GameObject* burst);
    engine::GameObject* LegendaryBurst() const { return legendaryBurst_.get(); }
    // After the delay the burst starts over (off, then on) and the legendary sound plays.
    engine::Routine PlayLegendaryBurst(float delay);

private:
    engine::Ref<ConfirmationPanel> panel_;
    engine::Ref<engine::GameObject> legendaryBurst_;
};
