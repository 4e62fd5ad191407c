/*
 * Asks for the notification permission at launch until an answer has been recorded, then saves
 * that answer as the options' notification setting.
 */
#include "services/NotificationPromptManager.h"

#include <climits>

#include "app/save/PPAdapter.h"
#include "app/ui/OptionsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/NotificationManager.h"

namespace {
const MyGame::SaveTable<> table("NotificationPromptManager",
                                {NotificationPromptManager::AppLaunchCount, NotificationPromptManager::DecisionMade});
}  // namespace

void NotificationPromptManager::Start() {
    if (!optionsManager || !notificationManager) {
        engine::Log::Error("[NotificationPromptManager] OptionsManager oder NotificationManager fehlt. Deaktiviert.");
        SetEnabled(false);
        return;
    }
    if (notificationPromptPanel) notificationPromptPanel->SetActive(false);
    if (DecisionMade.Get() == 1) return;
    const int stored = AppLaunchCount.Get();
    // Stops at INT_MAX, since adding one there would overflow a signed int. A stored 0 becomes 1,
    // so the first launch already asks.
    const int count = stored == INT_MAX ? stored : stored + 1;
    AppLaunchCount.Set(count);
    MyGame::PPAdapter::Save();
    if (count >= 1) StartRoutine(RequestPermissionDirect());
}

engine::Routine NotificationPromptManager::RequestPermissionDirect() {
    // The answer may come after this component is destroyed; the Ref then yields null and the
    // result is dropped.
    engine::Ref<NotificationPromptManager> self = this;
    std::function<void(bool)> done = [self](bool granted) {
        if (NotificationPromptManager* live = self.get()) live->OnSystemPromptFinished(granted);
    };
    engine::Routine request = notificationManager->RequestPermissionAndSchedule(std::move(done));
    co_await std::move(request);
}

void NotificationPromptManager::OnSystemPromptFinished(bool granted) {
    OptionsManager::OfflineNotificationsKey.Set(granted);
    // A refusal counts as a decision too. A prompt left unanswered never gets here, so the next
    // launch asks again.
    DecisionMade.Set(1);
    MyGame::PPAdapter::Save();
}
