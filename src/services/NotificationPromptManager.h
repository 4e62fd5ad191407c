#pragma once
// Asks for the notification permission at each start of the game scene until the system
// prompt has finished once, then records the answer as the notification option and the
// decision ("NotificationPromptDecisionMade"), and never asks again. A permission given
// before records 1 at once. A prompt cut short (the game closed) records nothing.
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine
class NotificationManager;
class OptionsManager;

class NotificationPromptManager : public engine::Behaviour<NotificationPromptManager> {
public:
    static constexpr MyGame::SaveKey<int> AppLaunchCount{"AppLaunchCount", 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> DecisionMade{"NotificationPromptDecisionMade", 0, MyGame::SaveScope::Global};

    engine::Ref<engine::GameObject> notificationPromptPanel;  // kept hidden
    engine::Ref<engine::Button> enableButton, maybeLaterButton;
    engine::Ref<OptionsManager> optionsManager;
    engine::Ref<NotificationManager> notificationManager;

    void OnSystemPromptFinished(bool granted);

    void Start() override;

private:
    engine::Routine RequestPermissionDirect();
};
