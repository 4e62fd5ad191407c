#include "services/NotificationManager.h"

#include "app/ui/OptionsManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/WallClock.h"
#include "engine/platform/Notifications.h"

NotificationManager* NotificationManager::EnsureInstance() {
    if (!Instance || !Instance->IsAlive()) {
        auto* g = engine::GameObject::Create("NotificationManager");
        engine::DontDestroyOnLoad(g);
        g->AddComponent<NotificationManager>();
    }
    OptionsManager::notifications.hasManager = [] { return Instance != nullptr && Instance->IsAlive(); };
    OptionsManager::notifications.requestPermissionAndSchedule = [](std::function<void(bool)> done) {
        return Instance->RequestPermissionAndSchedule(std::move(done));
    };
    OptionsManager::notifications.cancelAll = [] {
        if (Instance) Instance->CancelAllScheduledNotifications();
    };
    return Instance;
}

void NotificationManager::Awake() { ClaimInstance(); }

void NotificationManager::OnDestroy() { ReleaseInstance(); }

void NotificationManager::CancelAllScheduledNotifications() { engine::Notifications::CancelAll(); }

void NotificationManager::ScheduleReminders() {
    const engine::DateTime now = engine::WallClock::UtcNow();
    engine::Notifications::Schedule(std::string(ChannelId), "Your Idle Rewards Are Waiting!",
                                    "Come back to claim your offline earnings and continue your adventure.",
                                    now + engine::TimeSpan::FromHours(8));
    engine::Notifications::Schedule(std::string(ChannelId), "Your Idle Rewards Are Piling Up!",
                                    "It's been a while! Your archer awaits your return.",
                                    now + engine::TimeSpan::FromHours(16));
}

void NotificationManager::ScheduleOfflineNotifications() {
    CancelAllScheduledNotifications();
    if (!OptionsManager::OfflineNotificationsKey.Get() || !engine::Notifications::IsPermissionGranted()) return;
    ScheduleReminders();
}

engine::Routine NotificationManager::RequestPermissionAndSchedule(std::function<void(bool)> onCompleted) {
    bool granted = engine::Notifications::IsPermissionGranted();
    if (!granted) {
        engine::Task<bool> request = engine::Notifications::RequestPermission();
        granted = co_await request;
    }
    if (granted) {
        CancelAllScheduledNotifications();
        ScheduleReminders();
    }
    if (onCompleted) onCompleted(granted);
}
