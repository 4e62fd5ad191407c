#pragma once
// Trusted UTC for rewards, daily resets, offline earnings and schedules. Secure time is
// the network clock's (NetworkTimeHelper); without a sync, callers that accept it get the
// device clock. Neither ever hands out a time earlier than one it handed out before.
//
//   engine::DateTime now;
//   if (TrustedTime::TryGetSecureUtc(now)) { ... }   // network-based only
//   engine::DateTime any = TrustedTime::UtcNow();     // falls back to the device clock
#include <string_view>

#include "engine/core/Event.h"
#include "engine/data/DateTime.h"

class TrustedTime {
public:
    static bool TryGetUtcNow(engine::DateTime& utcNow, bool requireSecure);
    static bool TryGetSecureUtc(engine::DateTime& utcNow) { return TryGetUtcNow(utcNow, true); }
    // On failure utcNow is DateTime::MinValue and, once per outage (the caller keeps
    // warningIssued), a warning naming logContext is logged.
    static bool TryGetSecureUtc(engine::DateTime& utcNow, bool& warningIssued, std::string_view logContext,
                                bool logWarning);
    static engine::DateTime UtcNow();
    static engine::DateTime LocalNow();
    static bool HasSecureTime();
    // Raised once per process, by the first time query after the network sync.
    static engine::Event<>& OnNetworkReady();

    static void ResetStatics();
};
