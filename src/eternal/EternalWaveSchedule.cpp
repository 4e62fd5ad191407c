/*
 * Works out windows as whole days counted from the start of the event week. GetWeekStartUtc is the
 * base of every query: each one adds fixed day offsets to its result and compares the sums with
 * the instant. MakeWindow gives each window found its id, so equal start and type always give
 * equal ids.
 */
#include "eternal/EternalWaveSchedule.h"

#include <cstdio>

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

TimeSpan Days(int n) { return TimeSpan(n * TimeSpan::TicksPerDay); }

EternalWaveWindow MakeWindow(DateTime start, DateTime end, EternalWaveWindowType type) {
    return {type, start, end, EternalWaveSchedule::BuildWindowId(start, type)};
}

}  // namespace

namespace EternalWaveSchedule {

// Shifting back 8 hours makes an event day begin at midnight, and (d + 6) % 7 counts the days
// since Monday, with Sunday as 0. Monday 2025-01-06 07:00 shifts to Sunday 23:00, goes back 6 days
// and gives Monday 2024-12-30 08:00.
DateTime GetWeekStartUtc(DateTime utcNow) {
    const DateTime shifted = utcNow - ResetOffset;
    const int d = shifted.DayOfWeek();
    const DateTime monday = shifted.Date() - Days((d + 6) % 7);
    return DateTime(monday.Ticks(), DateTimeKind::Utc) + ResetOffset;
}

bool TryGetActiveWindow(DateTime utcNow, EternalWaveWindow& window) {
    const DateTime w = GetWeekStartUtc(utcNow);
    static constexpr struct {
        int startDay;
        EternalWaveWindowType type;
    } kWindows[] = {{1, EternalWaveWindowType::Tuesday},
                    {3, EternalWaveWindowType::Thursday},
                    {5, EternalWaveWindowType::Saturday}};
    for (const auto& k : kWindows) {
        const DateTime start = w + Days(k.startDay);
        const DateTime end = w + Days(k.startDay + 1);
        // The end is exclusive: at Wednesday 08:00 sharp the Tuesday window is already over.
        if (start <= utcNow && utcNow < end) {
            window = MakeWindow(start, end, k.type);
            return true;
        }
    }
    window = EternalWaveWindow{};
    return false;
}

std::string BuildWindowId(DateTime startUtc, EternalWaveWindowType type) {
    static constexpr const char* kCodes[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const int t = static_cast<int>(type);
    const char* code = t >= 1 && t <= 7 ? kCodes[t - 1] : "UNK";
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%s", startUtc.Year(), startUtc.Month(), startUtc.Day(), code);
    return text;
}

// Strict comparisons skip a window opening at this very instant: Tuesday 08:00 answers Thursday.
// Once Saturday's has opened, day 8 is Tuesday of the next week.
bool TryGetNextWindowStart(DateTime utcNow, DateTime& nextStartUtc, EternalWaveWindowType& nextType) {
    const DateTime w = GetWeekStartUtc(utcNow);
    if (utcNow < w + Days(1)) {
        nextStartUtc = w + Days(1);
        nextType = EternalWaveWindowType::Tuesday;
    } else if (utcNow < w + Days(3)) {
        nextStartUtc = w + Days(3);
        nextType = EternalWaveWindowType::Thursday;
    } else if (utcNow < w + Days(5)) {
        nextStartUtc = w + Days(5);
        nextType = EternalWaveWindowType::Saturday;
    } else {
        nextStartUtc = w + Days(8);
        nextType = EternalWaveWindowType::Tuesday;
    }
    return true;
}

// Tested from the latest end backwards. Before Wednesday 08:00 no window of this week has ended,
// so the answer is last week's Saturday, two days before this week's start.
bool TryGetMostRecentlyEndedWindow(DateTime utcNow, EternalWaveWindow& window) {
    const DateTime w = GetWeekStartUtc(utcNow);
    if (utcNow >= w + Days(6))
        window = MakeWindow(w + Days(5), w + Days(6), EternalWaveWindowType::Saturday);
    else if (utcNow >= w + Days(4))
        window = MakeWindow(w + Days(3), w + Days(4), EternalWaveWindowType::Thursday);
    else if (utcNow >= w + Days(2))
        window = MakeWindow(w + Days(1), w + Days(2), EternalWaveWindowType::Tuesday);
    else
        window = MakeWindow(w - Days(2), w - Days(1), EternalWaveWindowType::Saturday);
    return true;
}

}  // namespace EternalWaveSchedule
