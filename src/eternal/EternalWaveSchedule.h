#pragma once
// The eternal wave's calendar: three windows a week (Tuesday, Thursday, Saturday), each
// one day from 08:00 UTC. Pure functions of the instant the caller passes; nothing here
// reads a clock or stores anything. A window's id ("20250107-TUE") binds stored sessions
// and board entries, so its form never changes.
//
//   EternalWaveWindow w;
//   if (EternalWaveSchedule::TryGetActiveWindow(now, w)) { ... w.Id ... w.EndUtc ... }
#include <cstdint>
#include <string>

#include "engine/data/DateTime.h"

// The weekday a window opens on, Monday first; stored as a number.
enum class EternalWaveWindowType : int32_t {
    None = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
    Sunday = 7,
};

// One window: [StartUtc, EndUtc). An empty one (type None, ticks 0, empty id) means none.
struct EternalWaveWindow {
    EternalWaveWindowType Type = EternalWaveWindowType::None;
    engine::DateTime StartUtc;
    engine::DateTime EndUtc;
    std::string Id;
};

namespace EternalWaveSchedule {

// Weeks and windows start 8 h after midnight UTC, with the daily reset.
inline constexpr engine::TimeSpan ResetOffset{8 * engine::TimeSpan::TicksPerHour};

// Monday 08:00 UTC of the event week holding the instant.
engine::DateTime GetWeekStartUtc(engine::DateTime utcNow);
bool TryGetActiveWindow(engine::DateTime utcNow, EternalWaveWindow& window);
// "yyyyMMdd-DDD" from the start's UTC date and the type's day code ("UNK" outside 1..7),
// always in invariant digits.
std::string BuildWindowId(engine::DateTime startUtc, EternalWaveWindowType type);
// The first window opening strictly after the instant; always true.
bool TryGetNextWindowStart(engine::DateTime utcNow, engine::DateTime& nextStartUtc, EternalWaveWindowType& nextType);
// The last window whose end is at or before the instant; always true.
bool TryGetMostRecentlyEndedWindow(engine::DateTime utcNow, EternalWaveWindow& window);

}  // namespace EternalWaveSchedule
