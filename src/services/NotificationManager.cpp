/*
 * Turns the game's pauses, quits and returns into scheduling or cancelling one set of local
 * notifications. Leaving goes through ScheduleOfflineNotifications, which checks the saved option
 * and the permission before ScheduleAll; coming back cancels the whole set. The options reach the
 * same code through hooks that EnsureInstance installs, so it has to run before they are used.
 */
#include "services/NotificationManager.h"

#include <string>

#include "app/ui/OptionsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/WallClock.h"
#include "engine/platform/Notifications.h"

namespace {

// The hook is static and would otherwise keep a function from an earlier run; until it is filled
// again, no full-draws notice is scheduled.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "NotificationManager.Hooks",
                              [] { NotificationManager::timeUntilDrawChargesFull = nullptr; });

void Send(std::string title, std::string text, engine::DateTime at) {
    engine::ScheduledNotification n;
    n.channel = std::string(NotificationManager::ChannelId);
    n.title = std::move(title);
    n.text = std::move(text);
    n.fireTimeUtc = at;
    n.smallIcon = std::string(NotificationManager::SmallIcon);
    n.largeIcon = std::string(NotificationManager::LargeIcon);
    engine::Notifications::Schedule(std::move(n));
}

}  // namespace

NotificationManager* NotificationManager::EnsureInstance() {
    // A destroyed manager is replaced too. The new component is not stored here: Awake claims
    // Instance, which the hooks and the return value then read.
    if (!Instance || !Instance->IsAlive()) {
        auto* g = engine::GameObject::Create("NotificationManager");
        engine::DontDestroyOnLoad(g);
        g->AddComponent<NotificationManager>();
    }
    OptionsManager::notifications.hasManager = [] { return Instance != nullptr && Instance->IsAlive(); };
    // Uses Instance without a test, so the caller must ask hasManager first; cancelAll tolerates a
    // missing manager.
    OptionsManager::notifications.requestPermissionAndSchedule = [](std::function<void(bool)> done) {
        return Instance->RequestPermissionAndSchedule(std::move(done));
    };
    OptionsManager::notifications.cancelAll = [] {
        if (Instance) Instance->CancelAllScheduledNotifications();
    };
    return Instance;
}

void NotificationManager::Awake() {
    // A duplicate fails the claim and leaves before registering the channel; the Instance checks
    // in the other callbacks keep it from touching the schedule.
    if (!ClaimInstance()) return;
    engine::Notifications::RegisterChannel({std::string(ChannelId), "Offline Rewards",
                                            "Notifications for when offline rewards and card pulls are ready.",
                                            engine::NotificationImportance::Default});
}

void NotificationManager::Start() {
    if (Instance == this) CancelAllScheduledNotifications();
}

void NotificationManager::OnApplicationPause(bool paused) {
    if (Instance != this) return;
    if (paused) ScheduleOfflineNotifications();
    else CancelAllScheduledNotifications();
}

void NotificationManager::OnApplicationQuit() {
    if (Instance == this) ScheduleOfflineNotifications();
}

void NotificationManager::OnDestroy() { ReleaseInstance(); }

void NotificationManager::CancelAllScheduledNotifications() { engine::Notifications::CancelAll(); }

bool NotificationManager::TryGetCardPullsFullDelay(engine::TimeSpan& delay) {
    engine::TimeSpan left;
    // Without a hook, an answer or any time left there is nothing to announce, and delay stays
    // untouched.
    if (!timeUntilDrawChargesFull || !timeUntilDrawChargesFull(left) || left <= engine::TimeSpan::Zero) return false;
    const engine::TimeSpan least = engine::TimeSpan::FromSeconds(MinCardPullsFullNotificationDelaySeconds);
    // With 20 seconds left the notice is set for 60; with two hours left it stays at two hours.
    delay = left < least ? least : left;
    return true;
}

void NotificationManager::ScheduleAll() {
    // One reading of the clock serves all the notices: leaving at 20:00 UTC sets the reminders for
    // 04:00 and 12:00.
    const engine::DateTime now = engine::WallClock::UtcNow();
    Send("Your Idle Rewards Are Waiting!", "Come back to claim your offline earnings and continue your adventure.",
         now + engine::TimeSpan::FromHours(8));
    Send("Your Idle Rewards Are Piling Up!", "It's been a while! Your archer awaits your return.",
         now + engine::TimeSpan::FromHours(16));
    engine::TimeSpan delay;
    if (TryGetCardPullsFullDelay(delay))
        Send("Card Pulls Are Full", "Your Soul Catcher is full. Come back to draw your cards.", now + delay);
}

void NotificationManager::ScheduleOfflineNotifications() {
    // A pause followed by a quit comes through here twice, and cancelling first keeps the
    // reminders from doubling. It also clears them when the option is off.
    CancelAllScheduledNotifications();
    if (!OptionsManager::OfflineNotificationsKey.Get() || !engine::Notifications::IsPermissionGranted()) return;
    ScheduleAll();
}

engine::Routine NotificationManager::RequestPermissionAndSchedule(std::function<void(bool)> onCompleted) {
    bool granted = engine::Notifications::IsPermissionGranted();
    if (!granted) {
        engine::Task<bool> request = engine::Notifications::RequestPermission();
        granted = co_await request;
    }
    if (granted) {
        CancelAllScheduledNotifications();
        ScheduleAll();
    }
    // Runs after scheduling, and on a refusal too, so the caller learns either answer.
    if (onCompleted) onCompleted(granted);
}
