/*
 * Answers time queries from the network clock, a remembered secure time or the device clock, in
 * that order of preference. The queries meet in TryGetUtcNow, which keeps two high-water marks in
 * one static State, so results from either source do not run backwards. A reset clears both marks
 * and lets the ready event fire again.
 */
#include "app/time/TrustedTime.h"

#include <string>

#include "app/data/TextTrim.h"
#include "app/time/NetworkTimeHelper.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/WallClock.h"

using engine::DateTime;

namespace {

struct State {
    DateTime lastSecure = DateTime::MinValue;  // MinValue = unset
    DateTime lastFallback = DateTime::MinValue;
    bool readyFired = false;
};

State& S() {
    static State state;
    return state;
}

bool IsSet(DateTime t) { return t != DateTime::MinValue; }

using MyGame::text::IsBlank;

void ResetState() { S() = State{}; }

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "TrustedTime.Reset", [] { ResetState(); });
engine::ResetHook engineReset("TrustedTime", [] { ResetState(); });

}  // namespace

bool TrustedTime::TryGetUtcNow(DateTime& utcNow, bool requireSecure) {
    auto& s = S();
    NetworkTimeHelper* clock = NetworkTimeHelper::Instance;
    if (clock && clock->HasNetworkSync) {
        utcNow = clock->UtcNow();
        // If 12:00:05 was handed out and a new sync says 12:00:02, the caller still gets 12:00:05
        // until the clock passes it.
        if (IsSet(s.lastSecure) && utcNow < s.lastSecure) utcNow = s.lastSecure;
        s.lastSecure = utcNow;
        if (!s.readyFired) {
            // Set before raising, so a subscriber that asks for the time does not raise the event
            // again.
            s.readyFired = true;
            OnNetworkReady().Raise();
        }
        return true;
    }
    // Without a sync the last secure time is repeated unchanged; a caller that insists on secure
    // time gets false.
    if (IsSet(s.lastSecure)) {
        utcNow = s.lastSecure;
        return !requireSecure;
    }
    if (requireSecure) {
        utcNow = DateTime::MinValue;
        return false;
    }
    utcNow = engine::WallClock::UtcNow();
    if (IsSet(s.lastFallback) && utcNow < s.lastFallback) utcNow = s.lastFallback;
    // Kept apart from lastSecure, so a device clock set far ahead cannot hold back network time
    // later.
    s.lastFallback = utcNow;
    return true;
}

bool TrustedTime::TryGetSecureUtc(DateTime& utcNow, bool& warningIssued, std::string_view logContext, bool logWarning) {
    if (TryGetUtcNow(utcNow, true)) {
        warningIssued = false;
        return true;
    }
    utcNow = DateTime::MinValue;
    if (logWarning && !IsBlank(logContext) && !warningIssued) {
        warningIssued = true;
        engine::Log::Warning("[TrustedTime] " + std::string(logContext) + ": no secure network time yet.");
    }
    return false;
}

DateTime TrustedTime::UtcNow() {
    DateTime now;
    TryGetUtcNow(now, false);
    return now.SpecifyKind(engine::DateTimeKind::Utc);
}

DateTime TrustedTime::LocalNow() { return UtcNow().ToLocalTime(); }

bool TrustedTime::HasSecureTime() {
    NetworkTimeHelper* clock = NetworkTimeHelper::Instance;
    return (clock && clock->HasNetworkSync) || IsSet(S().lastSecure);
}

engine::Event<>& TrustedTime::OnNetworkReady() {
    static engine::Event<> event;
    return event;
}

void TrustedTime::ResetStatics() { ResetState(); }
