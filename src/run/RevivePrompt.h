#pragma once
// The eternal run's revive panel: the panel the run's scene part built, whether this run
// already used its revive prompt ("EternalWave_RevivePromptUsed": the first fall of a run
// shows the panel, every later one revives at once), and how often the panel showed.
// Included only by the run's own sources (and their tests).
#include <utility>

#include "engine/core/Object.h"
#include "state/RunSaves.h"

class PrestigeRevivePanel;

class RevivePrompt {
public:
    PrestigeRevivePanel* Panel() const { return panel_.get(); }
    void SetPanel(engine::Ref<PrestigeRevivePanel> panel) { panel_ = std::move(panel); }

    // The saved answer, read when the run wakes.
    void Load() { used_ = RunSaves::EternalWaveRevivePromptUsed.Get(); }
    // The panel's revive was taken (the eternal flow saves the key).
    void NoteUsed() { used_ = true; }
    // A fall revives without the panel.
    bool Used() const { return used_; }

    // A fall shows the panel: counted, and the panel to show (none when the scene built none).
    PrestigeRevivePanel* TakePanelToShow() {
        ++shown_;
        return panel_.get();
    }
    int PanelsShown() const { return shown_; }

private:
    engine::Ref<PrestigeRevivePanel> panel_;
    bool used_ = false;
    int shown_ = 0;
};
