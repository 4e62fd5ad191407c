#pragma once
// One player's part in one eternal-wave window: started by the event entry, at most
// sessionDurationHours long and never past the window it began in. The bookkeeping is in
// global keys (EternalSaves.h), so the normal slot sees the session it can resume.
//
// Sessions are checked against the schedule only while the device is online: offline a
// stored session neither ends nor can be checked. HasActiveSession is asked several
// times a frame; its answer is kept 0.5 s of unscaled time (and until the store moves),
// and every change here drops it at once.
//
//   if (EternalWaveSession::CanStartAttempt()) EternalWaveSession::StartNewSession();
//   engine::TimeSpan left;
//   if (EternalWaveSession::TryGetRemainingTime(left)) { ... }
#include <optional>

#include "engine/data/DateTime.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveSchedule.h"

class EternalWaveSession {
public:
    static constexpr double ActiveSessionCacheDurationSeconds = 0.5;
    // The key the flask and the run read the session's start from.
    static constexpr const auto& SessionStartUtc = EternalSaves::SessionStartUtc;

    static bool HasActiveSession();
    static bool IsInProgress() { return HasActiveSession(); }
    // Clears a stored session whose window closed or changed, or whose time ran out.
    static void SyncWindow();
    static void ConsumeAttemptIfNeeded() { SyncWindow(); }
    // Secure time is known and a window is open now.
    static bool CanStartAttempt();
    // attemptsPerDay while a window is open and no session runs (secure time known), else 0.
    // Nothing counts attempts: a cleared session can be started again in the same window.
    static int GetAttemptsLeft();
    static void StartNewSession();
    static void MarkStarted() { StartNewSession(); }
    static void ClearSession();
    // The stored start: a positive tick count whose end (start + duration) is still an
    // instant; anything else is no session. Reads only.
    static std::optional<engine::DateTime> TryGetSessionStart();
    // Time left (the earlier of the session's and the window's end, at most one duration);
    // false with zero offline or without a session, and it clears a session that ran out.
    static bool TryGetRemainingTime(engine::TimeSpan& remaining);
    static int GetSessionSouls();
    static void AddSessionSouls(int amount);
    // The first-boss bonus is due once per window.
    static bool IsFirstBossRewardPending();
    static void MarkFirstBossRewardClaimed();
    static bool IsInitialChargeRefillPending();
    static bool ConsumeInitialChargeRefillPending();
    static bool TryGetActiveWindow(EternalWaveWindow& window);
    // Trusted UTC (the device clock when the trusted clock has none).
    static engine::DateTime GetUtcNow();
    static bool TryGetSecureUtcNow(engine::DateTime& now);
    static bool IsInternetAvailable();

    static int AttemptsPerDay();
    static double SessionDurationHours();
    static void SetAttemptsPerDay(int value);
    static void SetSessionDurationHours(double value);
    // A development switch: kept, never honoured; the schedule always holds.
    static void SetEditorScheduleBypass(bool enabled);
    static bool IsScheduleBypassedInEditor() { return false; }
    static void InvalidateActiveSessionCache();

    static void ResetStatics();
};
