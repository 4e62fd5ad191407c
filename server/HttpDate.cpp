/*
 * Turns time points and Unix milliseconds into fixed-width UTC text, as HTTP dates and as ISO
 * stamps. The ISO path does its own calendar arithmetic and fills a stack buffer, so FormatIsoUtc
 * just reserves a string and hands it to AppendIsoUtc. Nothing here keeps state between calls.
 */
#include "server/HttpDate.h"

#include <ctime>
#include <iterator>

#include <fmt/format.h>

namespace services {

std::string FormatHttpDate(std::chrono::system_clock::time_point time) {
    // Fixed English names: strftime would follow the locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                       tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace services

namespace services {

namespace {

// Fills from the last place backwards, which pads with zeros: 7 in 3 places gives 007. The value
// must not be negative, and digits beyond count are dropped.
void Digits(char* at, int64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

void AppendIsoUtc(std::string& out, int64_t unixMs) {
    // Integer division rounds towards zero, so negative times are shifted first to get the floor:
    // -1 ms gives day -1 and msOfDay 86399999, which is 23:59:59.999 on 1969-12-31.
    int64_t days = unixMs >= 0 ? unixMs / 86400000 : (unixMs - 86399999) / 86400000;
    const int64_t msOfDay = unixMs - days * 86400000;
    // Days to civil date (proleptic Gregorian), after H. Hinnant's algorithm.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years here start on 1 March, which puts the leap day last; mp 0 is March. Unix day 0 has doy
    // 306, so mp 10, day 1, month 1, and the year gains one to become 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    if (year < 0 || year > 9999) {  // no server stamp is out there; the general path keeps its text
        fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, month, day,
                       msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60, msOfDay % 1000);
        return;
    }
    char text[24] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', 'T', '0',
                     '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0', 'Z'};
    Digits(text, year, 4);
    Digits(text + 5, month, 2);
    Digits(text + 8, day, 2);
    Digits(text + 11, msOfDay / 3600000, 2);
    Digits(text + 14, msOfDay / 60000 % 60, 2);
    Digits(text + 17, msOfDay / 1000 % 60, 2);
    Digits(text + 20, msOfDay % 1000, 3);
    out.append(text, sizeof text);
}

std::string FormatIsoUtc(int64_t unixMs) {
    std::string out;
    out.reserve(24);
    AppendIsoUtc(out, unixMs);
    return out;
}

}  // namespace services
