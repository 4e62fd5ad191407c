/*
 * Finds the next daily boundary by building the one on the given date and adding a day once it is
 * reached.
 */
#include "app/time/DailyReset.h"

using engine::DateTime;
using engine::TimeSpan;

DateTime DailyReset::NextReset(DateTime utcNow) {
    const DateTime today = utcNow.Date().SpecifyKind(engine::DateTimeKind::Utc) +
                           TimeSpan(ResetHourUtc * TimeSpan::TicksPerHour + ResetMinuteUtc * TimeSpan::TicksPerMinute);
    // Exactly 08:00:00 counts as reached and gives tomorrow's.
    if (utcNow < today) return today;
    return today + TimeSpan(TimeSpan::TicksPerDay);
}
