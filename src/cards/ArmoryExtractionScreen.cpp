/*
 * Puts extraction questions to a confirmation panel and replays a burst effect with its sound
 * after a delay. Both scene objects are optional, and each is checked before use.
 */
#include "cards/ArmoryExtractionScreen.h"

#include <utility>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/GameObject.h"

void ArmoryExtractionScreen::SetConfirmationPanel(ConfirmationPanel* panel) { panel_ = panel; }

bool ArmoryExtractionScreen::Ask(const std::string& title, const std::string& message, std::function<void()> onYes) {
    if (!panel_) return false;
    panel_->Show(title, message, std::move(onYes), nullptr);
    return true;
}

void ArmoryExtractionScreen::SetLegendaryBurst(engine::GameObject* burst) { legendaryBurst_ = burst; }

engine::Routine ArmoryExtractionScreen::PlayLegendaryBurst(float delay) {
    co_await engine::WaitForSeconds{delay};
    // Checked after the wait, not before, because the burst may change during the delay. The sound
    // plays even without a burst.
    if (legendaryBurst_) {
        legendaryBurst_->SetActive(false);
        legendaryBurst_->SetActive(true);
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLegendaryExtractSound();
}
