#pragma once
// Local notifications, as a sink: scheduling logs and records each
// notification; nothing is shown. The permission request is answered on the
// next frame from the settings file key "notification_permission"
// ("granted", the default, or "denied"), or from SetPermissionAnswer.
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/data/DateTime.h"

namespace engine {

enum class NotificationPermission { NotRequested, Requesting, Granted, Denied };

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    DateTime fireTimeUtc;
};

class Notifications {
public:
    static NotificationPermission Permission();
    static bool IsPermissionGranted() { return Permission() == NotificationPermission::Granted; }
    // Asks once; asking while granted or denied answers that again.
    static Task<bool> RequestPermission();
    // Tests: the answer the next request gets.
    static void SetPermissionAnswer(bool granted);

    // Returns the notification's id.
    static int Schedule(std::string channel, std::string title, std::string text, DateTime fireTimeUtc);
    // Cancels every scheduled (and shown) notification.
    static void CancelAll();
    static const std::vector<ScheduledNotification>& Scheduled();
};

}  // namespace engine
