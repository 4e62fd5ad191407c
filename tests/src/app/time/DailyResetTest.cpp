/*
 * Checks that the daily boundary falls at 08:00 UTC, both in the search for the next one and in
 * the question whether one lies between two moments. A moment exactly on the boundary belongs to
 * the new day, so from 08:00:00 the next reset is a full day away.
 */
#include "app/time/DailyReset.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;
using engine::DateTimeKind;

// The result of FromParts is dereferenced unchecked, so the parts must form a real date.
DateTime Utc(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromParts(y, mo, d, h, mi, s, 0, DateTimeKind::Utc); }

TEST(DailyReset, TheDayTurnsAtEightUtc) {
    struct Case {
        DateTime now, next;
    };
    const Case cases[] = {
        {Utc(2026, 3, 10, 7, 59, 59), Utc(2026, 3, 10, 8, 0, 0)},
        {Utc(2026, 3, 10, 8, 0, 0), Utc(2026, 3, 11, 8, 0, 0)},
        {Utc(2026, 3, 10, 0, 0, 0), Utc(2026, 3, 10, 8, 0, 0)},
        {Utc(2026, 12, 31, 23, 0, 0), Utc(2027, 1, 1, 8, 0, 0)},
        {Utc(2028, 2, 28, 9, 0, 0), Utc(2028, 2, 29, 8, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.ToRoundTripString());
        const DateTime next = DailyReset::NextReset(c.now);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(next.Kind(), DateTimeKind::Utc);
    }
}

TEST(DailyReset, IsPastResetWhenABoundaryLiesBetween) {
    EXPECT_TRUE(DailyReset::IsPastReset(Utc(2026, 3, 10, 7, 0, 0), Utc(2026, 3, 10, 8, 0, 0)));
    // Over 23 hours pass here without an 08:00 between them; elapsed time alone does not count.
    EXPECT_FALSE(DailyReset::IsPastReset(Utc(2026, 3, 10, 8, 30, 0), Utc(2026, 3, 11, 7, 59, 0)));
    EXPECT_TRUE(DailyReset::IsPastReset(Utc(2026, 3, 10, 8, 30, 0), Utc(2026, 3, 11, 8, 0, 0)));
    EXPECT_FALSE(DailyReset::IsPastReset(Utc(2026, 3, 10, 7, 0, 0), Utc(2026, 3, 10, 7, 59, 59)));
}

}  // namespace
