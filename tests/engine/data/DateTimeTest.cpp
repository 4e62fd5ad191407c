/*
 * Pins down DateTime and TimeSpan: tick counts, calendar parts, the text forms and arithmetic at
 * the limits. Expected values are mostly literal tick counts, where one tick is 100 ns and tick 0
 * is the start of year 1. Utc builds the reference dates, and ZoneGuard fixes the process time
 * zone where local time matters, so the results do not depend on the machine.
 */
#include "engine/data/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace engine {
namespace {

// Puts the process in a fixed time zone (POSIX rule, no zone database needed).
class ZoneGuard {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // C library reads TZ again at tzset, so both the constructor and the destructor end with it.
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        // Tells an unset TZ from one set to empty text; saved_ is empty in both cases, but the
        // destructor must unset the first and restore the second.
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Dereferences the optional without a check, so the parts passed must form a real date.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, ms, DateTimeKind::Utc);
}

TEST(DateTime, TicksCountFromYearOne) {
    EXPECT_EQ(Utc(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(Utc(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // 739,976 whole days of 864,000,000,000 ticks, plus 8 hours of 36,000,000,000 ticks each.
    EXPECT_EQ(Utc(2026, 12, 27, 8).Ticks(), 639'339'552'000'000'000);
    // A millisecond is 10,000 ticks, so .999 is still 9,999 ticks short of the last tick of the
    // year 9999; the added span closes that gap.
    EXPECT_EQ((Utc(9999, 12, 31, 23, 59, 59, 999) + TimeSpan(9999)).Ticks(), DateTime::MaxTicks);

    const DateTime t = Utc(2024, 2, 29, 13, 45, 30, 250);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.Hour(), 13);
    EXPECT_EQ(t.Minute(), 45);
    EXPECT_EQ(t.Second(), 30);
    EXPECT_EQ(t.Millisecond(), 250);
    EXPECT_EQ(t.DayOfWeek(), 4);  // Thursday
    EXPECT_EQ(Utc(2026, 12, 27).DayOfWeek(), 0);
    EXPECT_EQ(Utc(1, 1, 1).DayOfWeek(), 1);  // a Monday
    EXPECT_EQ(t.Date(), Utc(2024, 2, 29));
    EXPECT_EQ(t.TimeOfDay(), TimeSpan::FromHours(13) + TimeSpan::FromMinutes(45) + TimeSpan::FromSeconds(30.25));
    EXPECT_EQ(t.Kind(), DateTimeKind::Utc);

    // Every day of four centuries converts to a date and back.
    for (int64_t day = Utc(1999, 1, 1).Ticks() / TimeSpan::TicksPerDay, end = day + 146'097; day < end; ++day) {
        // 146,097 days are 400 Gregorian years, 400 * 365 plus 97 leap days, after which the
        // calendar repeats. The range runs through 2000, a leap year, and 2100, 2200 and 2300,
        // which are not.
        const DateTime d(day * TimeSpan::TicksPerDay);
        ASSERT_EQ(DateTime::FromParts(d.Year(), d.Month(), d.Day())->Ticks(), d.Ticks());
    }
}

TEST(DateTime, RejectsImpossibleParts) {
    EXPECT_TRUE(DateTime::FromParts(2024, 2, 29).has_value());
    // Century years are leap years when 400 divides them, so 2000 has a 29 February and 1900,
    // below, has none.
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29).has_value());
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29).has_value());
    EXPECT_FALSE(DateTime::FromParts(1900, 2, 29).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 4, 31).has_value());
    EXPECT_FALSE(DateTime::FromParts(0, 1, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(10000, 1, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 13, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 24).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 60).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 0, 60).has_value());
    EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 0, 0, 1000).has_value());
    // FromTicks reports a count out of range as no value, where the constructor further down
    // brings it into range.
    EXPECT_FALSE(DateTime::FromTicks(-1).has_value());
    EXPECT_FALSE(DateTime::FromTicks(DateTime::MaxTicks + 1).has_value());
    EXPECT_EQ(DateTime(-5).Ticks(), 0);  // the constructor clamps
}

TEST(DateTime, RoundTripTextKeepsTicksAndKind) {
    const struct {
        const char* text;
        int64_t ticks;
        DateTimeKind kind;
    } cases[] = {
        {"2026-12-27T08:00:00.0000000Z", 639'339'552'000'000'000, DateTimeKind::Utc},
        {"2026-12-27T08:00:00.1234567Z", 639'339'552'001'234'567, DateTimeKind::Utc},
        {"2026-12-27T08:00:00.0000000", 639'339'552'000'000'000, DateTimeKind::Unspecified},
        {"0001-01-01T00:00:00.0000000Z", 0, DateTimeKind::Utc},
        {"9999-12-31T23:59:59.9999999Z", DateTime::MaxTicks, DateTimeKind::Utc},
    };
    // Each text must come back exactly, so the kind has to survive as well: Utc ends in Z and
    // Unspecified has no suffix. A fraction of .1234567 adds 1,234,567 ticks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateTime::ParseRoundTrip(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->Ticks(), c.ticks);
        EXPECT_EQ(parsed->Kind(), c.kind);
        EXPECT_EQ(parsed->ToRoundTripString(), c.text);
    }
    // Shorter fractions are read too; the text written always has seven digits.
    EXPECT_EQ(DateTime::ParseRoundTrip("2026-12-27T08:00:00Z")->Ticks(), 639'339'552'000'000'000);
    // Fraction digits count from the left: .5 is half a second, 5,000,000 ticks, not 5 ticks.
    EXPECT_EQ(DateTime::ParseRoundTrip("2026-12-27T08:00:00.5Z")->Ticks(), 639'339'552'005'000'000);
}

TEST(DateTime, RoundTripTextWithOffsetReadsAsLocal) {
    // POSIX zone rules count hours west of Greenwich, so -2 lies two hours ahead of UTC. Without a
    // daylight rule, the June check at the end sees the same offset as December.
    ZoneGuard zone("XST-2");  // UTC+2 all year
    const auto plus = DateTime::ParseRoundTrip("2026-12-27T08:00:00.0000000+02:00");
    ASSERT_TRUE(plus.has_value());
    EXPECT_EQ(plus->Kind(), DateTimeKind::Local);
    EXPECT_EQ(plus->ToUniversalTime().ToRoundTripString(), "2026-12-27T06:00:00.0000000Z");
    EXPECT_EQ(plus->ToRoundTripString(), "2026-12-27T08:00:00.0000000+02:00");

    const auto minus = DateTime::ParseRoundTrip("2026-12-27T08:00:00.0000000-05:30");
    ASSERT_TRUE(minus.has_value());
    // 08:00 at -05:30 is 13:30 UTC, which the +02:00 zone shows as 15:30. The offset in the text
    // fixes the instant but is not itself kept.
    EXPECT_EQ(minus->ToRoundTripString(), "2026-12-27T15:30:00.0000000+02:00");
    EXPECT_EQ(Utc(2026, 6, 1).ToLocalTime().Hour(), 2);
}

TEST(DateTime, RoundTripParserRejectsMalformedText) {
    // Besides bad shapes, the list holds values that fit the shape but not the range: hour 24,
    // second 60, an offset of +15:00, and a first day of year 1 at +01:00, which in UTC would fall
    // an hour before tick 0.
    for (const char* bad : {"", "2026-12-27", "2026-12-27T08:00", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z",
                            "2026-12-27T24:00:00Z", "2026-12-27T08:00:60Z", "2026-12-27T08:00:00.Z",
                            "2026-12-27T08:00:00.12345678Z", "2026-12-27 08:00:00Z", "2026-12-27T08:00:00+2:00",
                            "2026-12-27T08:00:00+15:00", "2026-12-27T08:00:00Zjunk", "0000-01-01T00:00:00Z",
                            "+026-12-27T08:00:00Z", "2026-1a-27T08:00:00Z", "0001-01-01T00:00:00+01:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::ParseRoundTrip(bad).has_value());
    }
}

TEST(DateTime, ParsesHttpDates) {
    const auto date = DateTime::ParseRfc1123("Sun, 27 Dec 2026 08:00:00 GMT");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, Utc(2026, 12, 27, 8));
    EXPECT_EQ(date->Kind(), DateTimeKind::Utc);
    // Day and month names are matched whatever their case.
    EXPECT_EQ(DateTime::ParseRfc1123("thu, 29 feb 2024 23:59:59 GMT"), Utc(2024, 2, 29, 23, 59, 59));
    // The shape is strict: two-digit day and hour, a comma after the day name, GMT as the zone and
    // nothing after it. The day name must also agree with the date, and 27 December 2026 is a
    // Sunday.
    for (const char* bad : {"Mon, 27 Dec 2026 08:00:00 GMT",   // wrong day name
                            "Sun, 27 Foo 2026 08:00:00 GMT", "Sun, 27 Dec 2026 08:00:00 UTC",
                            "Sun, 7 Dec 2026 08:00:00 GMT", "Sun, 27 Dec 2026 08:00:00 GMT ",
                            "Sun, 27 Dec 2026 8:00:00 GMT", "Sun 27 Dec 2026 08:00:00 GMT",
                            "Thu, 29 Feb 2023 00:00:00 GMT", "Sun, 27 Dec 2026 25:00:00 GMT", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::ParseRfc1123(bad).has_value());
    }
}

TEST(DateTime, TicksTextIsInvariantInteger) {
    const DateTime t = Utc(2026, 12, 27, 8);
    EXPECT_EQ(t.TicksText(), "639339552000000000");
    // Blanks around the number are accepted, and a bare tick count reads as Utc.
    EXPECT_EQ(DateTime::ParseTicksText(" 639339552000000000 "), t);
    EXPECT_EQ(DateTime::ParseTicksText("639339552000000000")->Kind(), DateTimeKind::Utc);
    EXPECT_FALSE(DateTime::ParseTicksText("-1").has_value());
    // One more than MaxTicks, the first tick of the year 10000.
    EXPECT_FALSE(DateTime::ParseTicksText("3155378976000000000").has_value());
    EXPECT_FALSE(DateTime::ParseTicksText("6.3e17").has_value());
    EXPECT_FALSE(DateTime::ParseTicksText("").has_value());
}

TEST(DateTime, ArithmeticWithSpansSaturates) {
    const DateTime t = Utc(2026, 12, 27, 8);
    EXPECT_EQ(t + TimeSpan::FromHours(17), Utc(2026, 12, 28, 1));
    EXPECT_EQ(t - TimeSpan::FromDays(365), Utc(2025, 12, 27, 8));
    EXPECT_EQ((t + TimeSpan::FromDays(5)) - t, TimeSpan::FromDays(5));
    EXPECT_EQ((t + TimeSpan::FromDays(1)).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::MaxValue + TimeSpan::FromDays(1), DateTime::MaxValue);
    EXPECT_EQ(DateTime::MinValue - TimeSpan::FromSeconds(1), DateTime::MinValue);
    EXPECT_EQ(t + TimeSpan::MaxValue, DateTime::MaxValue);
    // The smallest span has no positive counterpart in 64 bits, so subtracting it cannot be done
    // by adding its negation; the result must still stop at the upper limit.
    EXPECT_EQ(t - TimeSpan::MinValue, DateTime::MaxValue);
    EXPECT_LT(t, t + TimeSpan(1));
}

TEST(TimeSpan, ConversionsComponentsAndText) {
    EXPECT_EQ(TimeSpan::FromSeconds(1.5).Ticks(), 15'000'000);
    // 0.00005 ms is half a tick.
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.00005).Ticks(), 0);  // truncated to whole ticks
    EXPECT_EQ(TimeSpan::FromMinutes(-1.5).Ticks(), -900'000'000);
    // Turning a NaN or an oversized double into an integer is undefined in C++, so these inputs
    // need results of their own: zero for NaN, the nearest limit for huge values.
    EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")), TimeSpan::Zero);
    EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::FromDays(-1e300), TimeSpan::MinValue);
    EXPECT_EQ(TimeSpan::MaxValue + TimeSpan(1), TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::MinValue - TimeSpan(1), TimeSpan::MinValue);
    EXPECT_EQ(-TimeSpan::MinValue, TimeSpan::MaxValue);

    const TimeSpan span = TimeSpan::FromDays(1) + TimeSpan::FromHours(2) + TimeSpan::FromMinutes(3) +
                          TimeSpan::FromSeconds(4.5);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 3);
    EXPECT_EQ(span.Seconds(), 4);
    EXPECT_EQ(span.Milliseconds(), 500);
    // One day and two hours make the 26; the minutes and seconds are added as fractions of an
    // hour.
    EXPECT_DOUBLE_EQ(span.TotalHours(), 26.0 + 3.0 / 60 + 4.5 / 3600);
    // The parts of a negative span are negative too, not borrowed from a larger unit.
    EXPECT_EQ((-span).Hours(), -2);

    // Days and fraction appear when they are not zero, and the fraction then has seven digits; the
    // cases below leave one or both out.
    EXPECT_EQ(span.ToString(), "1.02:03:04.5000000");
    EXPECT_EQ(TimeSpan::FromSeconds(-1).ToString(), "-00:00:01");
    EXPECT_EQ(TimeSpan::Zero.ToString(), "00:00:00");
    EXPECT_EQ(TimeSpan(1).ToString(), "00:00:00.0000001");
    // The magnitude of this value does not fit in a signed 64-bit integer, so negating it before
    // formatting would overflow.
    EXPECT_EQ(TimeSpan::MinValue.ToString(), "-10675199.02:48:05.4775808");
}

}  // namespace
}  // namespace engine
