#pragma once
// The daily boundary: a day runs from 08:00 UTC to 08:00 UTC.
#include "engine/data/DateTime.h"

class DailyReset {
public:
    static constexpr int ResetHourUtc = 8;
    static constexpr int ResetMinuteUtc = 0;

    // 08:00 UTC of utcNow's date when utcNow is before it, else 08:00 UTC of the next day.
    static engine::DateTime NextReset(engine::DateTime utcNow);
    // Whether a daily boundary lies between a stored time and now.
    static bool IsPastReset(engine::DateTime lastUtc, engine::DateTime utcNow) { return utcNow >= NextReset(lastUtc); }
};
