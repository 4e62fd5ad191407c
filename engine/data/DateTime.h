#pragma once
// Calendar time in .NET's model: 100 ns ticks since 0001-01-01 00:00:00 (proleptic
// Gregorian) plus a kind. Utc is what the game stores; Local exists so round-trip text
// with an offset reads back with its kind. Nothing here throws: out-of-range results
// saturate at MinValue/MaxValue, and parsers return nullopt.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Truncate toward zero to whole ticks; saturate on overflow; NaN gives zero.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    constexpr int64_t Ticks() const { return ticks_; }
    // Components, each with the sign of the span.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // Saturating arithmetic.
    friend TimeSpan operator+(TimeSpan a, TimeSpan b);
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    TimeSpan operator-() const;
    TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

    // .NET's constant form "c": [-][d.]hh:mm:ss[.fffffff].
    std::string ToString() const;

    static const TimeSpan Zero;
    static const TimeSpan MinValue;
    static const TimeSpan MaxValue;

private:
    int64_t ticks_ = 0;
};

inline constexpr TimeSpan TimeSpan::Zero{0};
inline constexpr TimeSpan TimeSpan::MinValue{INT64_MIN};
inline constexpr TimeSpan TimeSpan::MaxValue{INT64_MAX};

enum class DateTimeKind { Unspecified, Utc, Local };

class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Ticks outside MinTicks..MaxTicks are clamped; use FromTicks to reject them instead.
    constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks < MinTicks ? MinTicks : ticks > MaxTicks ? MaxTicks : ticks), kind_(kind) {}
    static std::optional<DateTime> FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // nullopt for an impossible date or time (2023-02-29, 24:00, ...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime FromSystemClock(std::chrono::system_clock::time_point time);

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    // 0 = Sunday ... 6 = Saturday, as .NET's DayOfWeek.
    int DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // Unspecified is taken as local by ToUniversalTime and as UTC by ToLocalTime, as in .NET.
    // The local zone is the C library's (TZ).
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // Saturating; the kind is kept.
    friend DateTime operator+(DateTime t, TimeSpan d);
    friend DateTime operator-(DateTime t, TimeSpan d);
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    DateTime& operator+=(TimeSpan d) { return *this = *this + d; }
    DateTime& operator-=(TimeSpan d) { return *this = *this - d; }
    // Compares the ticks only, ignoring the kind, as .NET does.
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

    // "o": "2026-12-27T08:00:00.0000000Z"; Local adds the zone offset ("+02:00"),
    // Unspecified adds nothing.
    std::string ToRoundTripString() const;
    // Reads that form back with its kind: "Z" gives Utc, an offset gives Local (converted
    // to this machine's zone), none gives Unspecified. The fraction may have 0 to 7 digits.
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);
    // "ddd, dd MMM yyyy HH:mm:ss 'GMT'" (HTTP dates), e.g. "Sun, 27 Dec 2026 08:00:00 GMT".
    // The day name must match the date. Gives a Utc time.
    static std::optional<DateTime> ParseRfc1123(std::string_view text);

    // The ticks as invariant integer text, and back (rejecting out-of-range ticks).
    std::string TicksText() const;
    static std::optional<DateTime> ParseTicksText(std::string_view text, DateTimeKind kind = DateTimeKind::Utc);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    static const DateTime MinValue;
    static const DateTime MaxValue;
    static const DateTime UnixEpoch;

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

inline constexpr DateTime DateTime::MinValue{DateTime::MinTicks};
inline constexpr DateTime DateTime::MaxValue{DateTime::MaxTicks};
inline constexpr DateTime DateTime::UnixEpoch{DateTime::UnixEpochTicks, DateTimeKind::Utc};

}  // namespace engine
