/*
 * Keeps permission, channels and scheduled notifications in one state object, which the engine
 * reset replaces whole. A first permission request moves the state to Requesting and posts the
 * answer to the main thread; requests made meanwhile join a list that this one post completes.
 * Scheduling gives out an id, logs and stores the record, and warns about an unknown channel
 * without refusing it.
 */
#include "engine/platform/Notifications.h"

#include <algorithm>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetSettings.h"

namespace engine {
namespace {

struct NotificationState {
    NotificationPermission permission = NotificationPermission::NotRequested;
    // When set, it is used instead of the settings file.
    std::optional<bool> answer;
    std::vector<TaskCompletionSource<bool>> askers;
    std::vector<ScheduledNotification> scheduled;
    std::vector<NotificationChannel> channels;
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
        // Posted even though the answer is known, so the task isn't completed inside this call,
        // just as on a first request.
        MainThread::Post([tcs, granted]() mutable { tcs.TrySetResult(granted); });
        return tcs.GetTask();
    }
    s.askers.push_back(tcs);
    // Joins the request under way: its post completes the whole list, so a second post isn't
    // needed.
    if (s.permission == NotificationPermission::Requesting) return tcs.GetTask();
    s.permission = NotificationPermission::Requesting;
    // The answer is fixed now, not when the post runs; a later SetPermissionAnswer doesn't change
    // a request under way.
    bool granted = s.answer ? *s.answer : AnswerFromSetting();
    MainThread::Post([granted] {
        auto& st = S();
        if (st.permission != NotificationPermission::Requesting) return;  // reset meanwhile
        st.permission = granted ? NotificationPermission::Granted : NotificationPermission::Denied;
        Log::Info(std::string("[notifications] permission ") + (granted ? "granted" : "denied"));
        // The list is taken out first, so code run by TrySetResult can't change the vector being
        // walked.
        auto askers = std::move(st.askers);
        st.askers.clear();
        for (auto& a : askers) a.TrySetResult(granted);
    });
    return tcs.GetTask();
}

void Notifications::SetPermissionAnswer(bool granted) { S().answer = granted; }

void Notifications::SetPermission(NotificationPermission permission) { S().permission = permission; }

void Notifications::RegisterChannel(NotificationChannel channel) {
    auto& channels = S().channels;
    // A replaced channel moves to the end of the list.
    std::erase_if(channels, [&](const NotificationChannel& c) { return c.id == channel.id; });
    Log::Info("[notifications] channel \"" + channel.id + "\" (" + channel.name + ")");
    channels.push_back(std::move(channel));
}

const std::vector<NotificationChannel>& Notifications::Channels() { return S().channels; }

int Notifications::Schedule(ScheduledNotification n) {
    auto& s = S();
    // Overwrites any id the caller set. Ids start at 1 and go on rising after CancelAll, so a
    // cancelled id isn't reused before a reset.
    n.id = s.nextId++;
    const bool known = std::any_of(s.channels.begin(), s.channels.end(),
                                   [&](const NotificationChannel& c) { return c.id == n.channel; });
    if (!known) Log::Warning("[notifications] channel \"" + n.channel + "\" was never registered");
    Log::Info("[notifications] scheduled #" + std::to_string(n.id) + " on \"" + n.channel + "\" for " +
              n.fireTimeUtc.ToRoundTripString() + ": " + n.title + " - " + n.text +
              (n.smallIcon.empty() ? "" : " [" + n.smallIcon + ", " + n.largeIcon + "]"));
    s.scheduled.push_back(std::move(n));
    // n was moved from above, so the id is read from the stored record.
    return s.scheduled.back().id;
}

int Notifications::Schedule(std::string channel, std::string title, std::string text, DateTime fireTimeUtc) {
    ScheduledNotification n;
    n.channel = std::move(channel);
    n.title = std::move(title);
    n.text = std::move(text);
    n.fireTimeUtc = fireTimeUtc;
    return Schedule(std::move(n));
}

void Notifications::CancelAll() {
    if (!S().scheduled.empty()) Log::Info("[notifications] cancelled " + std::to_string(S().scheduled.size()));
    S().scheduled.clear();
}

const std::vector<ScheduledNotification>& Notifications::Scheduled() { return S().scheduled; }

}  // namespace engine
