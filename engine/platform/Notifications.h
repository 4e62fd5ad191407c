#pragma once
// Local notifications, as a sink: scheduling logs and records each
// notification; nothing is shown, and nothing fires once the game has quit
// (the records go with the process). Channels are registered by id before
// use; a notification names its small and large icons. The permission request
// is answered on the next frame from the settings file key
// "notification_permission" ("granted", the default, or "denied"), or from
// SetPermissionAnswer; SetPermission stands for a permission the player gave
// before this start.
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/data/DateTime.h"

namespace engine {

enum class NotificationPermission { NotRequested, Requesting, Granted, Denied };

enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    DateTime fireTimeUtc;
    std::string smallIcon;
    std::string largeIcon;
};

class Notifications {
public:
    static NotificationPermission Permission();
    static bool IsPermissionGranted() { return Permission() == NotificationPermission::Granted; }
    // Asks once; asking while granted or denied answers that again.
    static Task<bool> RequestPermission();
    // Tests: the answer the next request gets.
    static void SetPermissionAnswer(bool granted);
    // Tests: the permission as it stands at start (given or refused earlier).
    static void SetPermission(NotificationPermission permission);

    // Registering an id again replaces the channel.
    static void RegisterChannel(NotificationChannel channel);
    static const std::vector<NotificationChannel>& Channels();

    // Returns the notification's id. A channel that was never registered is logged.
    static int Schedule(ScheduledNotification notification);
    static int Schedule(std::string channel, std::string title, std::string text, DateTime fireTimeUtc);
    // Cancels every scheduled (and shown) notification.
    static void CancelAll();
    static const std::vector<ScheduledNotification>& Scheduled();
};

}  // namespace engine
