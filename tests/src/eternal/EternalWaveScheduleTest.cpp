// The event calendar: three one-day windows a week from 08:00 UTC, their ids, the next
// opening and the last closing.
#include "eternal/EternalWaveSchedule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;
using Type = EternalWaveWindowType;

// The parts must form a real date, because the result is dereferenced directly.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, 0, DateTimeKind::Utc);
}

// The week of Monday 2025-01-06.
TEST(EternalWaveSchedule, AnswersTheCalendarAroundEveryBoundary) {
    // One instant and what the schedule's four questions must answer for it.
    struct Case {
        const char* name;
        DateTime now;
        DateTime weekStart;
        const char* activeId;  // nullptr: no window
        DateTime nextStart;
        Type nextType;
        const char* lastEndedId;
    };
    // One tick is 100 nanoseconds, so this is the last instant that still belongs to Tuesday's
    // window.
    const DateTime justBeforeWednesday = Utc(2025, 1, 8, 8) - TimeSpan(1);  // 07:59:59.9999999
    // The rows stand on both sides of the 08:00 edges. Monday 07:59:59 still belongs to the week
    // that began on 30 December, which also crosses the year. Tuesday's window holds at Tuesday
    // 08:00 and is gone at Wednesday 08:00.
    const Case cases[] = {
        {"Monday 07:59:59", Utc(2025, 1, 6, 7, 59, 59), Utc(2024, 12, 30, 8), nullptr, Utc(2025, 1, 7, 8), Type::Tuesday,
         "20250104-SAT"},
        {"Monday 08:00", Utc(2025, 1, 6, 8), Utc(2025, 1, 6, 8), nullptr, Utc(2025, 1, 7, 8), Type::Tuesday,
         "20250104-SAT"},
        {"Tuesday 08:00", Utc(2025, 1, 7, 8), Utc(2025, 1, 6, 8), "20250107-TUE", Utc(2025, 1, 9, 8), Type::Thursday,
         "20250104-SAT"},
        {"Wednesday 07:59:59.9999999", justBeforeWednesday, Utc(2025, 1, 6, 8), "20250107-TUE", Utc(2025, 1, 9, 8),
         Type::Thursday, "20250104-SAT"},
        {"Wednesday 08:00", Utc(2025, 1, 8, 8), Utc(2025, 1, 6, 8), nullptr, Utc(2025, 1, 9, 8), Type::Thursday,
         "20250107-TUE"},
        {"Thursday noon", Utc(2025, 1, 9, 12), Utc(2025, 1, 6, 8), "20250109-THU", Utc(2025, 1, 11, 8), Type::Saturday,
         "20250107-TUE"},
        {"Saturday noon", Utc(2025, 1, 11, 12), Utc(2025, 1, 6, 8), "20250111-SAT", Utc(2025, 1, 14, 8), Type::Tuesday,
         "20250109-THU"},
        {"Sunday 08:00", Utc(2025, 1, 12, 8), Utc(2025, 1, 6, 8), nullptr, Utc(2025, 1, 14, 8), Type::Tuesday,
         "20250111-SAT"},
        {"Monday 07:00 the week after", Utc(2025, 1, 13, 7), Utc(2025, 1, 6, 8), nullptr, Utc(2025, 1, 14, 8),
         Type::Tuesday, "20250111-SAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EternalWaveSchedule::GetWeekStartUtc(c.now), c.weekStart);
        EternalWaveWindow active;
        const bool open = EternalWaveSchedule::TryGetActiveWindow(c.now, active);
        EXPECT_EQ(open, c.activeId != nullptr);
        if (c.activeId) {
            EXPECT_EQ(active.Id, c.activeId);
            // The opening instant is inside the window and the closing instant is outside, so at a
            // shared edge a time never falls into two windows.
            EXPECT_LE(active.StartUtc, c.now);
            EXPECT_LT(c.now, active.EndUtc);
            EXPECT_EQ(active.EndUtc - active.StartUtc, TimeSpan(TimeSpan::TicksPerDay));
        } else {
            // Without a window the out value is an empty one: no type, no id and a start of zero
            // ticks.
            EXPECT_EQ(active.Type, Type::None);
            EXPECT_TRUE(active.Id.empty());
            EXPECT_EQ(active.StartUtc.Ticks(), 0);
        }
        DateTime next;
        Type nextType = Type::None;
        // The next start lies strictly after now. At Tuesday 08:00 the answer is already Thursday,
        // not the window that is just opening.
        EXPECT_TRUE(EternalWaveSchedule::TryGetNextWindowStart(c.now, next, nextType));
        EXPECT_EQ(next, c.nextStart);
        EXPECT_EQ(nextType, c.nextType);
        EternalWaveWindow ended;
        // A window counts as ended from its closing instant on: Wednesday 08:00 gives Tuesday's,
        // while one tick earlier the answer is still Saturday's.
        EXPECT_TRUE(EternalWaveSchedule::TryGetMostRecentlyEndedWindow(c.now, ended));
        EXPECT_EQ(ended.Id, c.lastEndedId);
        EXPECT_LE(ended.EndUtc, c.now);
    }
}

TEST(EternalWaveSchedule, WindowIdsUseTheOpeningDateAndADayCode) {
    const DateTime start = Utc(2025, 1, 7, 8);
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(start, Type::Tuesday), "20250107-TUE");
    // The date comes from the start and the day code from the type, with no check that they agree:
    // 7 January 2025 is a Tuesday, yet the id ends in SUN.
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(start, Type::Sunday), "20250107-SUN");
    // A type outside the days of the week still yields a usable id. Zero, one past the last day
    // and a negative number all end in UNK.
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(start, static_cast<Type>(0)), "20250107-UNK");
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(start, static_cast<Type>(8)), "20250107-UNK");
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(start, static_cast<Type>(-1)), "20250107-UNK");
    // Each part is padded with zeros to a fixed width, so year 9 becomes 0009 and March 03.
    EXPECT_EQ(EternalWaveSchedule::BuildWindowId(Utc(9, 3, 4, 8), Type::Monday), "00090304-MON");
}

}  // namespace
