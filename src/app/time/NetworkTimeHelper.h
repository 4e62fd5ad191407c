#pragma once
// The network clock: learns the time once per process from the "Date" header of one
// HTTP HEAD request to the trusted-time source (a setting: NetSettings::timeUrl).
//
// After a sync, UtcNow is the network time at the sync plus the time a monotonic clock
// that keeps counting through suspend has measured since then, so moving the device clock
// (either way) after the sync moves nothing. Before a sync it is the device clock.
// One per process: a second one destroys itself; the first survives scene loads.
//
// From the services on this machine (plain HTTP to loopback), a "Date" more than
// kMaxClockGapHours from the device clock (beyond the offset a development build asked its own
// services for) is refused with a warning and counts as no sync: a local server a day or more
// off is a wrong server, not a wrong device.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"

class NetworkTimeHelper : public SingletonBehaviour<NetworkTimeHelper> {
public:

    static constexpr double kMaxClockGapHours = 24;
    // Whether a network time may be believed against the device clock; expectedOffsetHours is
    // the offset asked for on purpose (LaunchOptions::ownServicesDateOffsetHours).
    static bool Plausible(engine::DateTime networkUtc, engine::DateTime deviceUtc, double expectedOffsetHours);

    bool fetchTimeAtStart = true;
    // The fetch has ended (with or without success), or none was asked for.
    bool IsReady = false;
    bool HasNetworkSync = false;
    // Raised once after a successful fetch, with UtcNow.
    engine::Event<engine::DateTime> OnTimeSynced;

    engine::DateTime UtcNow() const;
    // Network time minus the device clock at the sync (diagnostics).
    engine::TimeSpan Offset() const { return offset_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine FetchNetworkTime();

    engine::DateTime syncNetworkUtc_;
    double syncBootSeconds_ = 0;
    engine::TimeSpan offset_;
    bool duplicate_ = false;
};
