// The game-over panel of a fallen castle, or the short red text when the
// player switched the panel off (a global choice, kept in the save store).
#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManagerGameOver.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"

namespace {
const MyGame::SaveTable<> saves("LifeManager", {LifeManagerGameOver::GameOverPanelPrefKey});
}  // namespace

// Looks up the panel group only when none is assigned yet, then leaves the panel transparent and
// switched off, so nothing shows before ShowGameOverPanel.
void LifeManagerGameOver::WakeGameOverPanel() {
    if (!gameOverPanelAlpha && gameOverPanel) gameOverPanelAlpha = gameOverPanel->GetComponent<engine::PanelGroup>();
    if (gameOverPanelAlpha) gameOverPanelAlpha->alpha = 0;
    if (gameOverPanel) gameOverPanel->SetActive(false);
}

void LifeManagerGameOver::StartGameOverPanel() {
    // The panel's buttons and switch answer to the castle alone.
    if (gameOverOkButton) {
        gameOverOkButton->onClick.Clear();
        okSub_ = gameOverOkButton->onClick.Subscribe([this] { OnGameOverOkClicked(); });
    }
    if (gameOverBackgroundCloseButton) {
        gameOverBackgroundCloseButton->onClick.Clear();
        // Closing by the background only hides the panel. It saves nothing, and a changed switch
        // stays pending until OK is clicked.
        backgroundSub_ = gameOverBackgroundCloseButton->onClick.Subscribe([this] {
            if (gameOverPanel && gameOverPanel->activeSelf()) HideGameOverPanel();
        });
    }
    // A stored 1 means the panel is switched off. With no stored key the read gives 0, so the
    // panel shows by default.
    const bool hidden = MyGame::PPAdapter::GetInt(GameOverPanelPrefKey, 0) == 1;
    suppressGameOverPanelThisRun = hidden;
    dontShowAgainPendingChoice = hidden;
    if (dontShowAgainToggle) {
        toggleSub_.Reset();
        dontShowAgainToggle->onValueChanged.Clear();
        // Set without notifying and before the new subscription, so loading the saved choice does
        // not count as the player changing the switch.
        dontShowAgainToggle->SetIsOnWithoutNotify(hidden);
        toggleSub_ = dontShowAgainToggle->onValueChanged.Subscribe([this](bool on) { OnDontShowAgainToggleChanged(on); });
    }
}

void LifeManagerGameOver::ShowGameOverPanel() {
    if (suppressGameOverPanelThisRun || !gameOverPanel) return;
    gameOverPanel->SetActive(true);
    if (gameOverPanelAlpha) gameOverPanelAlpha->alpha = 1;
}

void LifeManagerGameOver::HideGameOverPanel() {
    if (gameOverPanelAlpha) gameOverPanelAlpha->alpha = 0;
    if (gameOverPanel) gameOverPanel->SetActive(false);
}

// Commits the pending choice of the switch to the save store and to this run, then hides the
// panel.
void LifeManagerGameOver::OnGameOverOkClicked() {
    if (dontShowAgainPendingChoice) {
        // Writes and saves only when the stored value differs, so repeated clicks on OK cost no
        // further save.
        if (MyGame::PPAdapter::GetInt(GameOverPanelPrefKey, 0) != 1) {
            MyGame::PPAdapter::SetInt(GameOverPanelPrefKey, 1);
            MyGame::PPAdapter::Save();
        }
        suppressGameOverPanelThisRun = true;
    } else {
        // Showing the panel is the default, so the choice is stored by removing the key; reading
        // it then gives 0 again.
        if (MyGame::PPAdapter::HasKey(GameOverPanelPrefKey)) {
            MyGame::PPAdapter::DeleteKey(GameOverPanelPrefKey);
            MyGame::PPAdapter::Save();
        }
        suppressGameOverPanelThisRun = false;
    }
    HideGameOverPanel();
}

void LifeManagerGameOver::ShowGameOverFeedbackNow() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->StopBossMusic();
    // The flag picks one of the two: the panel while it is false, the red text while it is true.
    if (!suppressGameOverPanelThisRun) {
        ShowGameOverPanel();
    } else if (gameOverText) {
        gameOverText->gameObject()->SetActive(true);
        gameOverText->SetText(GameOverTextValue);
        gameOverText->color = engine::Color{1, 0, 0, 1};
    }
}
