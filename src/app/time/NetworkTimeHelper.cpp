/*
 * Asks a server for the time once and then keeps that time running on the boot clock. Start
 * launches the fetch, whose result is a pair: the network time and the boot clock reading taken
 * with it. UtcNow adds the boot time passed since then. The fetch sets IsReady at each of its
 * exits, so code waiting on it goes on after a failure too; HasNetworkSync tells the two outcomes
 * apart.
 */
#include "app/time/NetworkTimeHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "engine/net/Url.h"

bool NetworkTimeHelper::Plausible(engine::DateTime networkUtc, engine::DateTime deviceUtc, double expectedOffsetHours) {
    // With an expected offset of 48 h, a network time 50 h ahead leaves a gap of 2 and passes;
    // with an offset of 0 the same time is refused.
    const double gapHours = (networkUtc - deviceUtc).TotalHours() - expectedOffsetHours;
    return gapHours >= -kMaxClockGapHours && gapHours <= kMaxClockGapHours;
}

engine::DateTime NetworkTimeHelper::UtcNow() const {
    if (!HasNetworkSync) return engine::WallClock::UtcNow();
    const double elapsed = engine::Time::BootClockSeconds() - syncBootSeconds_;
    // A negative elapsed time counts as 0, so the result never falls before the time of the sync.
    return syncNetworkUtc_ + engine::TimeSpan::FromSeconds(elapsed > 0 ? elapsed : 0.0);
}

void NetworkTimeHelper::Awake() {
    if (!ClaimInstance()) {
        // Start checks this, so an instance that lost the claim sends no request of its own.
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void NetworkTimeHelper::Start() {
    if (duplicate_) return;
    if (!fetchTimeAtStart) {
        // Ready without a sync: UtcNow stays on the device clock and OnTimeSynced is not raised.
        IsReady = true;
        return;
    }
    StartRoutine(FetchNetworkTime());
}

void NetworkTimeHelper::OnDestroy() {
    ReleaseInstance();
}

engine::Routine NetworkTimeHelper::FetchNetworkTime() {
    // A copy, because the address is needed again after the co_await, when the settings may have
    // changed.
    const std::string url = engine::NetSettings::Current().timeUrl;
    if (auto refusal = engine::UrlRefusal(url)) {
        engine::Log::Warning("[TrustedTime] Time source refused: " + *refusal);
        IsReady = true;
        HasNetworkSync = false;
        co_return;
    }
    engine::HttpRequest request = engine::HttpRequest::Head(url);
    // A cached answer could carry the Date of an earlier response.
    request.headers.emplace_back("Cache-Control", "no-cache");
    engine::HttpResponse response = co_await engine::Http::Client().Send(std::move(request));

    std::optional<engine::DateTime> networkUtc;
    if (response.Succeeded())
        if (auto date = response.Header("Date")) networkUtc = engine::DateTime::ParseRfc1123(*date);
    if (!networkUtc) {
        engine::Log::Warning("[TrustedTime] No network time: " +
                             (response.Succeeded() ? std::string("missing or malformed Date header") : response.error));
        IsReady = true;
        HasNetworkSync = false;
        co_return;
    }
    // Read after the answer has arrived, so the time spent waiting does not count as a clock gap.
    const engine::DateTime device = engine::WallClock::UtcNow();
    const double expected = engine::LaunchOptions::Current().ownServicesDateOffsetHours;
    // Plain HTTP is only ever the services on this machine (UrlRefusal), where any local
    // process may answer; an HTTPS source stands on its certificate.
    if (url.starts_with("http://") && !Plausible(networkUtc->SpecifyKind(engine::DateTimeKind::Utc), device, expected)) {
        engine::Log::Warning("[TrustedTime] Refused the network time " + networkUtc->ToRoundTripString() + ": it is " +
                             (*networkUtc - device).ToString() + " from the device clock (at most " +
                             std::to_string(static_cast<int>(kMaxClockGapHours)) + " h)");
        IsReady = true;
        HasNetworkSync = false;
        co_return;
    }
    syncNetworkUtc_ = networkUtc->SpecifyKind(engine::DateTimeKind::Utc);
    // Must be taken together with the time above, since UtcNow measures from this reading.
    syncBootSeconds_ = engine::Time::BootClockSeconds();
    // Positive when the device is behind: network 12:00 against device 11:55 gives five minutes.
    offset_ = syncNetworkUtc_ - engine::WallClock::UtcNow();
    IsReady = true;
    HasNetworkSync = true;
    engine::Log::Info("[TrustedTime] Network time " + syncNetworkUtc_.ToRoundTripString() + " (device clock off by " +
                      offset_.ToString() + ").");
    // Raised last, so a handler that calls UtcNow or reads the flags already sees the synced
    // state.
    OnTimeSynced.Raise(UtcNow());
}
