#pragma once
// The local notifications that call the player back: two return reminders, 8 and 16
// hours ahead, and a notice when the flask's draw charges will be full, on the channel
// "offline_rewards_channel" (icons "icon_0" and "icon_1"). Everything is scheduled when
// the game pauses or quits and cancelled when it starts or comes back. One manager serves
// the process and lives across scene loads. The options' notification switch asks it for
// the permission (RequestPermissionAndSchedule) and cancels through it.
#include <functional>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"

class NotificationManager : public SingletonBehaviour<NotificationManager> {
public:
    static constexpr std::string_view ChannelId = "offline_rewards_channel";
    static constexpr std::string_view NotificationPrefKey = "OfflineNotificationsEnabled";
    static constexpr std::string_view SmallIcon = "icon_0";
    static constexpr std::string_view LargeIcon = "icon_1";
    static constexpr double MinCardPullsFullNotificationDelaySeconds = 60.0;

    // The flask's time until its draw charges are full (false: full, or not known). The
    // flask's scene part fills it in.
    static inline std::function<bool(engine::TimeSpan&)> timeUntilDrawChargesFull;

    // Cancels every shown and scheduled notification.
    void CancelAllScheduledNotifications();
    // Cancels, then schedules when the option is on and the permission granted.
    void ScheduleOfflineNotifications();
    // Granted already: schedules and reports true at once. Otherwise asks, waits for the
    // answer, schedules when granted, and reports the answer. The player has just asked
    // for the notifications, so scheduling here does not wait for the saved option.
    engine::Routine RequestPermissionAndSchedule(std::function<void(bool)> onCompleted);
    // The full-draws notice's delay: the flask's time to full charges, at least 60 s.
    static bool TryGetCardPullsFullDelay(engine::TimeSpan& delay);

    // The persistent manager (made once) and the options' hooks pointing at it.
    static NotificationManager* EnsureInstance();

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void ScheduleAll();
};
