#include "leaderboards/PanelSwitcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "leaderboards/LeaderboardBoardPanel.h"

void PanelSwitcher::Awake() { Bind(); }

// A scene that adds the switcher to an active object wakes it before it hands over the
// entries; binding again when it starts catches those, and never binds an entry twice.
void PanelSwitcher::Bind() {
    engine::Toggle* toggles[3] = {dailyToggle.get(), leaderboardToggle.get(), extraToggle.get()};
    engine::Button* buttons[3] = {dailyButton.get(), leaderboardButton.get(), extraButton.get()};
    for (int i = 0; i < 3; ++i) {
        if (toggles[i] && boundToggles_[i].get() != toggles[i]) {
            bindings_ += toggles[i]->onValueChanged.Subscribe([this, i](bool on) {
                if (on) Activate(i);
            });
            boundToggles_[i] = toggles[i];
        }
        if (buttons[i] && boundButtons_[i].get() != buttons[i]) {
            bindings_ += buttons[i]->onClick.Subscribe([this, i] { Activate(i); });
            boundButtons_[i] = buttons[i];
        }
    }
}

void PanelSwitcher::OnEnable() {
    // The board's own view switch moves the tabs' colours too when both boards share a panel.
    if (LeaderboardBoardPanel::Controls* boards = LeaderboardBoardPanel::Controls::Running())
        viewChanged_ = boards->BoardTabChanged().Subscribe([this](LeaderboardBoardPanel::LeaderboardView) { Recolour(); });
    ActivateDaily();
}

void PanelSwitcher::OnDisable() { viewChanged_ = {}; }

void PanelSwitcher::Start() {
    Bind();
    if (!dailyToggle && !leaderboardToggle && !extraToggle && !dailyButton && !leaderboardButton && !extraButton)
        engine::Log::Warning("[PanelSwitcher] Keine Buttons oder Toggles gesetzt \xE2\x80\x93 es bleibt immer "
                             "DailyRewardPanel sichtbar.");
    if (auto* t = leaderboardToggle.get(); t && t->isOn())
        ActivateLeaderboard();
    else if (auto* x = extraToggle.get(); x && x->isOn())
        ActivateExtra();
    else
        ActivateDaily();
}

void PanelSwitcher::OnDestroy() { bindings_.Clear(); }

void PanelSwitcher::Activate(int entry) {
    engine::GameObject* panels[3] = {dailyRewardPanel.get(), leaderboardPanel.get(), extraPanel.get()};
    engine::Toggle* toggles[3] = {dailyToggle.get(), leaderboardToggle.get(), extraToggle.get()};
    // Entries may share a panel (both boards in one): it stays shown for either of them.
    for (int i = 0; i < 3; ++i)
        if (const bool on = panels[i] == panels[entry]; panels[i] && panels[i]->activeSelf() != on) panels[i]->SetActive(on);
    // A toggle notifies only when it changes; the nested activation repeats this same state.
    for (int i = 0; i < 3; ++i)
        if (toggles[i]) toggles[i]->SetIsOn(i == entry);
    Recolour();
    if (LeaderboardBoardPanel::Controls* boards = LeaderboardBoardPanel::Controls::Running())
        boards->ShowBoardTab(entry == 2 ? LeaderboardBoardPanel::LeaderboardView::EternalWave
                                        : LeaderboardBoardPanel::LeaderboardView::Standard);
}

void PanelSwitcher::Recolour() {
    engine::GameObject* panels[3] = {dailyRewardPanel.get(), leaderboardPanel.get(), extraPanel.get()};
    engine::Toggle* toggles[3] = {dailyToggle.get(), leaderboardToggle.get(), extraToggle.get()};
    engine::Button* buttons[3] = {dailyButton.get(), leaderboardButton.get(), extraButton.get()};
    const bool sharedBoards = panels[1] && panels[1] == panels[2];
    LeaderboardBoardPanel::Controls* boards = LeaderboardBoardPanel::Controls::Running();
    const bool eternalShown = boards && boards->ShownBoardTab() == LeaderboardBoardPanel::LeaderboardView::EternalWave;
    for (int i = 0; i < 3; ++i) {
        bool active = panels[i] ? panels[i]->activeSelf() : (toggles[i] && toggles[i]->isOn());
        // One panel for both boards: the view on display tells the two tabs apart.
        if (sharedBoards && i > 0) active = active && eternalShown == (i == 2);
        engine::Selectable* control = toggles[i] ? static_cast<engine::Selectable*>(toggles[i]) : buttons[i];
        if (!control) continue;
        auto* image = dynamic_cast<engine::Image*>(control->targetGraphic());
        if (!image) image = control->gameObject()->GetComponent<engine::Image>();
        if (image) image->color = active ? activeColor : inactiveColor;
    }
}
