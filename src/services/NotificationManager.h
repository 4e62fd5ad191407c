#pragma once
// The local notifications that call the player back: two return reminders,
// 8 and 16 hours ahead, on the channel "offline_rewards_channel". One manager
// serves the process and lives across scene loads. The options' notification
// switch asks it for the permission (RequestPermissionAndSchedule) and
// cancels through it.
#include <functional>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Routine.h"

class NotificationManager : public SingletonBehaviour<NotificationManager> {
public:
    static constexpr std::string_view ChannelId = "offline_rewards_channel";

    // Cancels every shown and scheduled notification.
    void CancelAllScheduledNotifications();
    // Cancels, then schedules the reminders when the option is on and the permission granted.
    void ScheduleOfflineNotifications();
    // Granted already: schedules and reports true at once. Otherwise asks, waits for the
    // answer, schedules when granted, and reports the answer. The player has just asked
    // for the notifications, so scheduling here does not wait for the saved option.
    engine::Routine RequestPermissionAndSchedule(std::function<void(bool)> onCompleted);

    // The persistent manager (made once) and the options' hooks pointing at it.
    static NotificationManager* EnsureInstance();

    void Awake() override;
    void OnDestroy() override;

private:
    void ScheduleReminders();
};
