/*
 * Keeps one timed run in stored preferences and ends it when its window or its duration runs out.
 * Queries such as HasActiveSession and TryGetRemainingTime call SyncWindow first, so an expired
 * run is cleared by whoever asks next. Starting and clearing save the stored values, drop the
 * cached answer and then tell the spawn memory and modifier services. Running sessions are timed
 * with GetUtcNow, which may fall back to the device clock, while permission to start needs secure
 * time.
 */
#include "eternal/EternalWaveSession.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/WallClock.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSpawnMemoryService.h"

using engine::DateTime;
using engine::TimeSpan;
using namespace EternalSaves;

namespace {

struct State {
    int attemptsPerDay = 1;
    double sessionDurationHours = 24.0;
    bool editorScheduleBypassEnabled = false;
    bool warnedMissingSecureTime = false;
    bool cacheValid = false;
    bool cacheValue = false;
    double cacheUntil = 0;
    uint64_t cacheStamp = 0;
};

State& S() {
    static State s;
    return s;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalWaveSession.Reset",
                              [] { EternalWaveSession::ResetStatics(); });
engine::ResetHook engineReset("EternalWaveSession", [] { EternalWaveSession::ResetStatics(); });

TimeSpan Duration() { return TimeSpan::FromHours(S().sessionDurationHours); }

}  // namespace

// The text must hold a positive tick count. The upper limit lets callers add the duration to the
// start without passing the last valid instant.
std::optional<DateTime> EternalWaveSession::TryGetSessionStart() {
    const auto start = DateTime::ParseTicksText(SessionStartUtc.Get());
    if (!start || start->Ticks() <= 0) return std::nullopt;
    // A start so late that its end is no instant cannot be timed: no session.
    if (start->Ticks() > DateTime::MaxTicks - Duration().Ticks()) return std::nullopt;
    return start;
}

void EternalWaveSession::SyncWindow() {
    const auto start = TryGetSessionStart();
    if (!start) return;
    // Offline the session is left as it is, neither ended nor bound to a window.
    if (!IsInternetAvailable()) return;
    const DateTime now = GetUtcNow();
    EternalWaveWindow window;
    if (!EternalWaveSchedule::TryGetActiveWindow(now, window)) {
        ClearSession();
        return;
    }
    const std::string stored = WindowId.Get();
    if (!stored.empty() && stored != window.Id) {
        ClearSession();
        return;
    }
    // A session stored without a window id is bound to the window open now, so later checks can
    // tell when that window has passed.
    if (stored.empty()) {
        WindowId.Set(window.Id);
        MyGame::PPAdapter::Save();
    }
    const DateTime end = *start + Duration();
    // The earlier end wins: a 24 hour run begun Tuesday 20:00 stops Wednesday 08:00, when the
    // window closes.
    const DateTime limit = window.EndUtc < end ? window.EndUtc : end;
    if (now >= limit) ClearSession();
}

// The answer is reused until it times out or the preference stamp changes. The cache fields are
// set after SyncWindow, because that may clear the session and with it the cache; the stamp is
// read again for the same reason.
bool EternalWaveSession::HasActiveSession() {
    State& s = S();
    const double t = engine::Time::unscaledTimeAsDouble();
    if (s.cacheValid && t < s.cacheUntil && s.cacheStamp == MyGame::PPAdapter::GlobalReadStamp()) return s.cacheValue;
    SyncWindow();
    s.cacheValue = TryGetSessionStart().has_value();
    s.cacheValid = true;
    s.cacheUntil = t + ActiveSessionCacheDurationSeconds;
    s.cacheStamp = MyGame::PPAdapter::GlobalReadStamp();
    return s.cacheValue;
}

bool EternalWaveSession::CanStartAttempt() {
    SyncWindow();
    DateTime now;
    if (!TryGetSecureUtcNow(now)) return false;
    EternalWaveWindow window;
    return EternalWaveSchedule::TryGetActiveWindow(now, window);
}

// No attempt is offered without secure time, outside a window or while a session runs; otherwise
// at least 1.
int EternalWaveSession::GetAttemptsLeft() {
    SyncWindow();
    DateTime now;
    if (!TryGetSecureUtcNow(now)) return 0;
    EternalWaveWindow window;
    if (!EternalWaveSchedule::TryGetActiveWindow(now, window)) return 0;
    if (HasActiveSession()) return 0;
    return std::max(1, S().attemptsPerDay);
}

void EternalWaveSession::StartNewSession() {
    const DateTime now = GetUtcNow();
    SessionStartUtc.Set(now.TicksText());
    SessionSouls.Set(0);
    InitialChargeRefillPending.Set(1);
    InitialFlaskInitSeen.Set(0);
    EternalWaveWindow window;
    if (EternalWaveSchedule::TryGetActiveWindow(now, window)) WindowId.Set(window.Id);
    else WindowId.Delete();
    InProgress.Set(1);
    AttemptsUsed.Set(1);
    MyGame::PPAdapter::Save();
    InvalidateActiveSessionCache();
    EternalSpawnMemoryService::InitializeForNewSession();
    EternalRunModifierService::InitializeForNewSession();
}

// The first boss reward's keys are left alone, so ending a session does not make a claimed reward
// pending again.
void EternalWaveSession::ClearSession() {
    SessionStartUtc.Delete();
    SessionSouls.Delete();
    WindowId.Delete();
    InitialChargeRefillPending.Delete();
    InitialFlaskInitSeen.Delete();
    InProgress.Set(0);
    AttemptsUsed.Set(0);
    MyGame::PPAdapter::Save();
    InvalidateActiveSessionCache();
    EternalSpawnMemoryService::Clear();
    EternalRunModifierService::Clear();
}

bool EternalWaveSession::TryGetRemainingTime(TimeSpan& remaining) {
    remaining = TimeSpan::Zero;
    if (!IsInternetAvailable()) return false;
    SyncWindow();
    const auto start = TryGetSessionStart();
    if (!start) return false;
    const DateTime now = GetUtcNow();
    const TimeSpan duration = Duration();
    DateTime end = *start + duration;
    EternalWaveWindow window;
    if (EternalWaveSchedule::TryGetActiveWindow(now, window) && window.EndUtc < end) end = window.EndUtc;
    remaining = end - now;
    // A clock behind the stored start would show too much time: with a 2 hour duration, a 12:00
    // start read at 11:30 gives 2.5 hours, cut to 2.
    if (remaining > duration) remaining = duration;
    if (remaining <= TimeSpan::Zero) {
        ClearSession();
        remaining = TimeSpan::Zero;
        return false;
    }
    return true;
}

int EternalWaveSession::GetSessionSouls() { return SessionSouls.Get(); }

void EternalWaveSession::AddSessionSouls(int amount) {
    if (amount <= 0) return;
    // Added in 64 bits so the sum can't overflow: 2147483000 plus 1000 is stored as 2147483647.
    const long long sum = static_cast<long long>(SessionSouls.Get()) + amount;
    SessionSouls.Set(static_cast<int>(std::min<long long>(sum, INT32_MAX)));
    MyGame::PPAdapter::Save();
}

// With a claimed window stored, the reward is pending in any other window. With none stored, it
// takes a session and an unset claimed flag.
bool EternalWaveSession::IsFirstBossRewardPending() {
    SyncWindow();
    EternalWaveWindow window;
    if (!TryGetActiveWindow(window)) return false;
    const std::string stored = FirstBossWindowId.Get();
    if (stored.empty()) return TryGetSessionStart().has_value() && FirstBossClaimed.Get() == 0;
    return stored != window.Id;
}

void EternalWaveSession::MarkFirstBossRewardClaimed() {
    FirstBossClaimed.Set(1);
    EternalWaveWindow window;
    if (TryGetActiveWindow(window)) FirstBossWindowId.Set(window.Id);
    MyGame::PPAdapter::Save();
}

bool EternalWaveSession::IsInitialChargeRefillPending() { return InitialChargeRefillPending.Get() == 1; }

// Answers true once per session start: the mark is deleted and saved before returning, so a second
// call gets false.
bool EternalWaveSession::ConsumeInitialChargeRefillPending() {
    if (InitialChargeRefillPending.Get() != 1) return false;
    InitialChargeRefillPending.Delete();
    MyGame::PPAdapter::Save();
    return true;
}

bool EternalWaveSession::TryGetActiveWindow(EternalWaveWindow& window) {
    return EternalWaveSchedule::TryGetActiveWindow(GetUtcNow(), window);
}

DateTime EternalWaveSession::GetUtcNow() {
    DateTime now;
    if (TrustedTime::TryGetUtcNow(now, false)) return now;
    return engine::WallClock::UtcNow();
}

bool EternalWaveSession::TryGetSecureUtcNow(DateTime& now) {
    return TrustedTime::TryGetSecureUtc(now, S().warnedMissingSecureTime, "EternalWaveSession", false);
}

bool EternalWaveSession::IsInternetAvailable() { return engine::Reachability::IsReachable(); }

int EternalWaveSession::AttemptsPerDay() { return S().attemptsPerDay; }
double EternalWaveSession::SessionDurationHours() { return S().sessionDurationHours; }

void EternalWaveSession::SetAttemptsPerDay(int value) { S().attemptsPerDay = value < 2 ? 1 : value; }

void EternalWaveSession::SetSessionDurationHours(double value) {
    // At least a minute; a duration beyond a century (or not a number) is a typo, not a plan.
    constexpr double kMinimum = 1.0 / 60.0, kMaximum = 24.0 * 365.0 * 100.0;
    // Not-a-number is tested first because clamp would let it through. A value of 0 becomes one
    // minute.
    S().sessionDurationHours = std::isnan(value) ? kMinimum : std::clamp(value, kMinimum, kMaximum);
    InvalidateActiveSessionCache();
}

void EternalWaveSession::SetEditorScheduleBypass(bool enabled) {
    S().editorScheduleBypassEnabled = enabled;
    InvalidateActiveSessionCache();
}

void EternalWaveSession::InvalidateActiveSessionCache() {
    S().cacheValid = false;
    S().cacheUntil = 0;
}

// Settings return to their defaults too, one attempt and 24 hours; the stored session is not
// touched.
void EternalWaveSession::ResetStatics() { S() = State{}; }
