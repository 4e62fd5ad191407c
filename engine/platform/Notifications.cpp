#include "engine/platform/Notifications.h"

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetSettings.h"

namespace engine {
namespace {

struct NotificationState {
    NotificationPermission permission = NotificationPermission::NotRequested;
    std::optional<bool> answer;
    std::vector<TaskCompletionSource<bool>> askers;
    std::vector<ScheduledNotification> scheduled;
    int nextId = 1;
};

NotificationState& S() {
    static NotificationState s;
    return s;
}

ResetHook reset("Notifications", [] { S() = NotificationState{}; });

bool AnswerFromSetting() {
    std::string text = SettingsFile::Text(SettingsFile::Current(), "notification_permission", "granted");
    if (text == "granted") return true;
    if (text == "denied") return false;
    Log::Warning("[settings] notification_permission: \"" + text + "\" is not granted or denied; using granted");
    return true;
}

}  // namespace

NotificationPermission Notifications::Permission() { return S().permission; }

Task<bool> Notifications::RequestPermission() {
    TaskCompletionSource<bool> tcs;
    auto& s = S();
    if (s.permission == NotificationPermission::Granted || s.permission == NotificationPermission::Denied) {
        bool granted = s.permission == NotificationPermission::Granted;
        MainThread::Post([tcs, granted]() mutable { tcs.TrySetResult(granted); });
        return tcs.GetTask();
    }
    s.askers.push_back(tcs);
    if (s.permission == NotificationPermission::Requesting) return tcs.GetTask();
    s.permission = NotificationPermission::Requesting;
    bool granted = s.answer ? *s.answer : AnswerFromSetting();
    MainThread::Post([granted] {
        auto& st = S();
        if (st.permission != NotificationPermission::Requesting) return;  // reset meanwhile
        st.permission = granted ? NotificationPermission::Granted : NotificationPermission::Denied;
        Log::Info(std::string("[notifications] permission ") + (granted ? "granted" : "denied"));
        auto askers = std::move(st.askers);
        st.askers.clear();
        for (auto& a : askers) a.TrySetResult(granted);
    });
    return tcs.GetTask();
}

void Notifications::SetPermissionAnswer(bool granted) { S().answer = granted; }

int Notifications::Schedule(std::string channel, std::string title, std::string text, DateTime fireTimeUtc) {
    auto& s = S();
    ScheduledNotification n{s.nextId++, std::move(channel), std::move(title), std::move(text), fireTimeUtc};
    Log::Info("[notifications] scheduled #" + std::to_string(n.id) + " on \"" + n.channel + "\" for " +
              n.fireTimeUtc.ToRoundTripString() + ": " + n.title + " - " + n.text);
    s.scheduled.push_back(std::move(n));
    return s.scheduled.back().id;
}

void Notifications::CancelAll() {
    if (!S().scheduled.empty()) Log::Info("[notifications] cancelled " + std::to_string(S().scheduled.size()));
    S().scheduled.clear();
}

const std::vector<ScheduledNotification>& Notifications::Scheduled() { return S().scheduled; }

}  // namespace engine
