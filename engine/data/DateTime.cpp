/*
 * Converts between calendar fields, text and a count of ticks. A DateTime holds just ticks and a
 * kind, so year, month and day are worked out on request through CivilOf, while FromParts goes the
 * other way through DaysFromCivil. Adding a span passes through SaturatingAdd and then the
 * clamping constructor. The two date parsers check the layout of the text first, then its digits,
 * then the ranges. Conversions between Utc and Local get the zone offset from the C library, by
 * instant or by wall clock, whichever is known.
 */
#include "engine/data/DateTime.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "engine/data/TextFormat.h"
#include "engine/data/TextRules.h"

namespace engine {
namespace {

// Days between 0001-01-01 and 1970-01-01.
constexpr int64_t kEpochDays = 719'162;

// Howard Hinnant's civil-calendar conversions (days relative to 1970-01-01).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end of the year; January
    // and February therefore belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down. An era
    // is 400 years, after which the calendar repeats.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * mp + 2) / 5 gives the days before month mp, with March as 0. For 1970-01-01, y is
    // 1969 and mp is 10, so doy is 306, doe is 135'080 and the result is 4 * 146'097 + 135'080 -
    // 719'468 = 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

struct Civil {
    int year, month, day;
};

// Inverse of DaysFromCivil, undoing its steps from the era down to the day. Day 0 gives doe
// 135'080, yoe 369, doy 306 and mp 10, which is 1 January; the carry for January then turns 1969
// into 1970.
Civil CivilFromDays(int64_t z) {
    z += 719'468;
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t doe = z - era * 146'097;
    // Takes the leap days out of doe before dividing by 365, so the last day of a leap year does
    // not spill into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Needs ticks >= 0, because the division would round a negative count up to the wrong day; the
// DateTime constructor ensures this by clamping.
Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay - kEpochDays); }

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    // Addition can overflow only when both operands have the same sign, so the sign of b tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

TimeSpan FromScaled(double value, double ticksPerUnit) {
    if (std::isnan(value)) return TimeSpan::Zero;
    const double ticks = value * ticksPerUnit;
    // Compared before the cast, because converting a double outside the int64_t range is
    // undefined. The literal is 2^63, one more than INT64_MAX, hence >= and not >.
    if (ticks >= 9.2233720368547758e18) return TimeSpan::MaxValue;
    if (ticks <= -9.2233720368547758e18) return TimeSpan::MinValue;
    return TimeSpan(static_cast<int64_t>(ticks));
}

// The local zone's offset from UTC, in ticks, at a UTC instant.
int64_t LocalOffsetAtUtc(int64_t utcTicks) {
    const auto seconds = static_cast<std::time_t>((utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return 0;
    return static_cast<int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// The offset in force at a local wall-clock time.
int64_t LocalOffsetAtLocal(int64_t localTicks) {
    const Civil c = CivilOf(localTicks);
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = static_cast<int>(localTicks / TimeSpan::TicksPerHour % 24);
    tm.tm_min = static_cast<int>(localTicks / TimeSpan::TicksPerMinute % 60);
    tm.tm_sec = static_cast<int>(localTicks / TimeSpan::TicksPerSecond % 60);
    // A negative value leaves it to mktime to decide whether daylight saving applies. The call is
    // made for the tm_gmtoff it fills in.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return 0;
    return static_cast<int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// The value must not be negative, or the zeros would land before its minus sign. A value longer
// than width is written whole.
void AppendPadded(std::string& out, int64_t value, int width) {
    std::string digits = text::FormatInt(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// Exactly `count` ASCII digits at text[pos...].
std::optional<int> Digits(std::string_view text, size_t pos, size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        // Signs and spaces fail here too, so "+5" does not pass as a two-digit number.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Index of a three-letter name in the list, case-insensitive, or -1.
int NameIndex(std::string_view name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (text::EqualsIgnoreCase(name.substr(0, 3), std::string_view(names[i], 3))) return i;
    }
    return -1;
}

// The index must equal DayOfWeek(), with Sunday as 0, because ParseRfc1123 compares the two.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double value) { return FromScaled(value, TicksPerMillisecond); }
TimeSpan TimeSpan::FromSeconds(double value) { return FromScaled(value, TicksPerSecond); }
TimeSpan TimeSpan::FromMinutes(double value) { return FromScaled(value, TicksPerMinute); }
TimeSpan TimeSpan::FromHours(double value) { return FromScaled(value, TicksPerHour); }
TimeSpan TimeSpan::FromDays(double value) { return FromScaled(value, TicksPerDay); }

TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(SaturatingAdd(a.ticks_, b.ticks_)); }

TimeSpan operator-(TimeSpan a, TimeSpan b) {
    int64_t r;
    // The difference can pass the upper end only when b is negative, and the lower end only when b
    // is positive.
    if (__builtin_sub_overflow(a.ticks_, b.ticks_, &r)) return b.ticks_ < 0 ? TimeSpan::MaxValue : TimeSpan::MinValue;
    return TimeSpan(r);
}

// INT64_MIN has no positive counterpart in int64_t, so negating it would overflow.
TimeSpan TimeSpan::operator-() const { return ticks_ == INT64_MIN ? MaxValue : TimeSpan(-ticks_); }

std::string TimeSpan::ToString() const {
    std::string out;
    // Unsigned so that MinValue has a magnitude too: 0 - 2^63 wraps to 2^63.
    uint64_t magnitude = static_cast<uint64_t>(ticks_);
    if (ticks_ < 0) {
        out.push_back('-');
        magnitude = 0 - magnitude;
    }
    const uint64_t days = magnitude / TicksPerDay;
    const uint64_t rest = magnitude % TicksPerDay;
    // Days and fraction appear only when they are not zero: 36 hours gives "1.12:00:00" and -90
    // minutes gives "-01:30:00".
    if (days > 0) {
        out += text::FormatInt(static_cast<int64_t>(days));
        out.push_back('.');
    }
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerHour), 2);
    out.push_back(':');
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerMinute % 60), 2);
    out.push_back(':');
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerSecond % 60), 2);
    if (const uint64_t fraction = rest % TicksPerSecond; fraction != 0) {
        out.push_back('.');
        AppendPadded(out, static_cast<int64_t>(fraction), 7);
    }
    return out;
}

std::optional<DateTime> DateTime::FromTicks(int64_t ticks, DateTimeKind kind) {
    // Must come before the constructor, which would clamp the value instead of refusing it.
    if (ticks < MinTicks || ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks, kind);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    // The month is checked before DaysInMonth is asked about it. A second of 60 is refused, so
    // leap seconds are not representable.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return std::nullopt;
    }
    // DaysFromCivil gives -719'162 for 0001-01-01, so the sum makes that date day 0.
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    const int64_t ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                          minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                          millisecond * TimeSpan::TicksPerMillisecond;
    return DateTime(ticks, kind);
}

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point time) {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, TimeSpan::TicksPerSecond>>;
    // floor rounds toward the past before 1970 as well, where duration_cast would round toward
    // zero and so forward.
    const int64_t sinceEpoch = std::chrono::floor<Ticks>(time.time_since_epoch()).count();
    return DateTime(SaturatingAdd(UnixEpochTicks, sinceEpoch), DateTimeKind::Utc);
}

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // Local time is UTC plus the offset, so the offset comes off: 10:00 at +02:00 becomes 08:00.
    return DateTime(SaturatingAdd(ticks_, -LocalOffsetAtLocal(ticks_)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // Unlike a wall-clock time, an instant has exactly one offset, so the lookup goes by UTC.
    return DateTime(SaturatingAdd(ticks_, LocalOffsetAtUtc(ticks_)), DateTimeKind::Local);
}

// Limited twice: SaturatingAdd stops int64_t overflow, then the constructor clamps to
// MinTicks..MaxTicks.
DateTime operator+(DateTime t, TimeSpan d) { return DateTime(SaturatingAdd(t.ticks_, d.Ticks()), t.kind_); }

DateTime operator-(DateTime t, TimeSpan d) {
    // The smallest span cannot be negated. Subtracting it would run far past the end of the range,
    // so the answer is MaxValue, given t's kind because the constant's own is Unspecified.
    return d.Ticks() == INT64_MIN ? DateTime::MaxValue.SpecifyKind(t.kind_) : t + TimeSpan(-d.Ticks());
}

std::string DateTime::ToRoundTripString() const {
    const Civil c = CivilOf(ticks_);
    std::string out;
    // Longest form: 19 characters to the seconds, 8 for the point and fraction, 6 for the offset.
    out.reserve(33);
    AppendPadded(out, c.year, 4);
    out.push_back('-');
    AppendPadded(out, c.month, 2);
    out.push_back('-');
    AppendPadded(out, c.day, 2);
    out.push_back('T');
    AppendPadded(out, Hour(), 2);
    out.push_back(':');
    AppendPadded(out, Minute(), 2);
    out.push_back(':');
    AppendPadded(out, Second(), 2);
    out.push_back('.');
    AppendPadded(out, ticks_ % TimeSpan::TicksPerSecond, 7);
    if (kind_ == DateTimeKind::Utc) {
        out.push_back('Z');
    } else if (kind_ == DateTimeKind::Local) {
        const int64_t offsetMinutes = LocalOffsetAtLocal(ticks_) / TimeSpan::TicksPerMinute;
        // The sign is written before the split into hours and minutes, so -30 minutes comes out as
        // "-00:30".
        out.push_back(offsetMinutes < 0 ? '-' : '+');
        const int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        AppendPadded(out, magnitude / 60, 2);
        out.push_back(':');
        AppendPadded(out, magnitude % 60, 2);
    }
    return out;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    auto base = FromParts(*year, *month, *day, *hour, *minute, *second);
    if (!base) return std::nullopt;

    size_t pos = 19;
    int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Refusing an eighth digit keeps the fraction below one second, so adding it cannot
            // pass MaxTicks.
            if (++count > 7) return std::nullopt;
            fraction = fraction * 10 + (text[pos] - '0');
            ++pos;
        }
        if (count == 0) return std::nullopt;
        // Scales short fractions to ticks: ".5" reads as 5 and becomes 5'000'000.
        for (; count < 7; ++count) fraction *= 10;
    }
    const int64_t ticks = base->Ticks() + fraction;

    const std::string_view suffix = text.substr(pos);
    if (suffix.empty()) return DateTime(ticks, DateTimeKind::Unspecified);
    if (suffix == "Z") return DateTime(ticks, DateTimeKind::Utc);
    if (suffix.size() != 6 || (suffix[0] != '+' && suffix[0] != '-') || suffix[3] != ':') return std::nullopt;
    const auto offH = Digits(suffix, 1, 2), offM = Digits(suffix, 4, 2);
    if (!offH || !offM || *offH > 14 || *offM > 59) return std::nullopt;
    // The sign applies to hours and minutes together; taken from the hours alone, it would be lost
    // for "-00:30".
    const int64_t offset = (*offH * TimeSpan::TicksPerHour + *offM * TimeSpan::TicksPerMinute) * (suffix[0] == '-' ? -1 : 1);
    // FromTicks and not the constructor, because the offset can push the time out of range:
    // 0001-01-01T00:00:00+02:00 is refused, not clamped.
    const auto utc = FromTicks(ticks - offset, DateTimeKind::Utc);
    if (!utc) return std::nullopt;
    return utc->ToLocalTime();
}

std::optional<DateTime> DateTime::ParseRfc1123(std::string_view text) {
    // ddd, dd MMM yyyy HH:mm:ss GMT
    if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text[25] != ' ' || text.substr(26) != "GMT") {
        return std::nullopt;
    }
    const int weekday = NameIndex(text.substr(0, 3), kDayNames, 7);
    const int month = NameIndex(text.substr(8, 3), kMonthNames, 12);
    const auto day = Digits(text, 5, 2), year = Digits(text, 12, 4);
    const auto hour = Digits(text, 17, 2), minute = Digits(text, 20, 2), second = Digits(text, 23, 2);
    if (weekday < 0 || month < 0 || !day || !year || !hour || !minute || !second) return std::nullopt;
    auto result = FromParts(*year, month + 1, *day, *hour, *minute, *second, 0, DateTimeKind::Utc);
    // FromParts has already refused impossible dates; this also refuses a real date under the
    // wrong day name.
    if (!result || result->DayOfWeek() != weekday) return std::nullopt;
    return result;
}

std::string DateTime::TicksText() const { return text::FormatInt(ticks_); }

std::optional<DateTime> DateTime::ParseTicksText(std::string_view text, DateTimeKind kind) {
    // The parameter does not hide the namespace text, since a name before :: is looked up among
    // namespaces and types only.
    const auto ticks = text::ParseInt(text);
    if (!ticks) return std::nullopt;
    return FromTicks(*ticks, kind);
}

}  // namespace engine
