#pragma once
// The game-over panel of a fallen castle, or the short red text when the player switched
// the panel off (a global choice, kept in the save store). LifeManager inherits it, so
// its fields and calls keep their names on the castle.
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Label;
class PanelGroup;
class Toggle;
}  // namespace engine

class LifeManagerGameOver {
public:
    static constexpr MyGame::SaveKey<bool> GameOverPanelPrefKey{"HideGameOverPanel", false, MyGame::SaveScope::Global};
    static constexpr const char* GameOverTextValue = "Grow stronger!";
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::PanelGroup> gameOverPanelAlpha;
    engine::Ref<engine::Button> gameOverOkButton;
    engine::Ref<engine::Button> gameOverBackgroundCloseButton;
    engine::Ref<engine::Toggle> dontShowAgainToggle;
    engine::Ref<engine::Label> gameOverText;
    bool suppressGameOverPanelThisRun = false;
    bool dontShowAgainPendingChoice = false;
    engine::RoutineHandle GameOverTextCoroutine;
    void ShowGameOverPanel();
    void HideGameOverPanel();
    void OnGameOverOkClicked();
    void OnDontShowAgainToggleChanged(bool isOn) { dontShowAgainPendingChoice = isOn; }
    // The first part of the game-over feedback, inside the fatal hit: panel or text.
    void ShowGameOverFeedbackNow();
    void WakeGameOverPanel();
    void StartGameOverPanel();

private:
    engine::Subscription okSub_, backgroundSub_, toggleSub_;
};
