/*
 * Opens and closes the intro dialog, keeping its visibility, its input and its hold on the time
 * scale together. ShowIfNeeded checks the conditions and fills in the text before Show, and the OK
 * button leads to Close. The hold is taken and released under one name, so Show, Close and
 * OnDestroy must keep using the same one.
 */
#include "eternal/EternalWavePanel.h"

#include "app/save/PPAdapter.h"
#include "app/time/TimeScaleArbiter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Toggle.h"

void EternalWavePanel::Awake() {
    if (!group) group = GetComponent<engine::PanelGroup>();
    if (engine::PanelGroup* g = group.get()) {
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    gameObject()->SetActive(false);
}

void EternalWavePanel::OnDestroy() {
    // A panel that goes with its scene while open leaves no pause behind.
    TimeScaleArbiter::Release(TimeScaleHolder);
}

void EternalWavePanel::ShowIfNeeded(bool prestigeBoostActive, engine::Button* beginButton) {
    // A key never stored reads as 0, so the dialog shows until Close has written 1.
    if (!prestigeBoostActive || MyGame::PPAdapter::GetInt(dontShowAgainKey, 0) == 1) return;
    spawnBossButton = beginButton;
    ApplyDefaultCopy(nullptr);
    Show();
}

void EternalWavePanel::ApplyDefaultCopy(engine::Label*) {
    if (title) title->SetText("ETERNAL WAVE");
    if (body)
        body->SetText(
            "Eternal Wave is active and lasts until you die. \n The Boss spawns instantly with minions. \n \n Tap<b> "
            "Let's Begin</b> to start.</size>");
}

void EternalWavePanel::Show() {
    gameObject()->SetActive(true);
    if (engine::PanelGroup* g = group.get()) {
        g->alpha = 1;
        g->interactable = true;
        g->blocksRaycasts = true;
    }
    if (pauseWithTimescale) TimeScaleArbiter::Hold(TimeScaleHolder);
    if (engine::Button* ok = okButton.get()) {
        // Show can run many times on one button; clearing first keeps the Close handlers from
        // piling up, but also drops handlers others have added.
        ok->onClick.Clear();
        okClick_ = ok->onClick.Subscribe([this] { Close(); });
    }
}

void EternalWavePanel::Close() {
    // The toggle is read only here, so ticking it has no effect until the dialog is closed.
    if (dontShowAgainToggle && dontShowAgainToggle->isOn()) {
        MyGame::PPAdapter::SetInt(dontShowAgainKey, 1);
        MyGame::PPAdapter::Save();
    }
    if (pauseWithTimescale) TimeScaleArbiter::Release(TimeScaleHolder);
    if (engine::PanelGroup* g = group.get()) {
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    gameObject()->SetActive(false);
}
