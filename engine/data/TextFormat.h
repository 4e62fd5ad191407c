#pragma once
// Invariant number text: the game writes and reads numbers the way an invariant-culture
// .NET program does, whatever the process locale. Everything here is built on
// std::to_chars / std::from_chars, which never consult the locale.
//
// Rounding rules (documented, because runtimes disagree at exact ties):
//  - FormatFixed and FormatScientific round half away from zero on the exact decimal
//    value of the double: 2.5 -> "3", 0.125 (F2) -> "0.13", 1.005 (F2) -> "1.00"
//    (1.005 is really 1.00499999999999989...).
//  - FormatPattern first takes 15 significant digits (as .NET does for custom formats),
//    then rounds half away from zero: 1.005 with "0.##" -> "1.01".
//  - RoundHalfToEven is banker's rounding, used where the game says "rounded".
// A negative value keeps its sign even when it rounds to zero ("-0.00"), as .NET does.
// NaN and infinities are written "NaN", "Infinity" and "-Infinity" by every formatter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

// Integers: "-123". Parsing allows surrounding white space and one leading sign;
// anything else (group separators, decimal points, overflow) gives nullopt.
std::string FormatInt(int64_t value);
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);

// Shortest text that reads back to the same double (.NET "R" / default ToString):
// plain digits, switching to "1E+17" / "1E-05" style above 17 integer digits or
// below 1e-4.
std::string FormatRoundTrip(double value);
// The default text of a 32-bit float: shortest float digits, scientific from 1E+09.
std::string FormatFloatDefault(float value);

// Reads [ws][sign]digits[.digits][(e|E)[sign]digits][ws], also "NaN", "Infinity" and
// "-Infinity" (any case). Too large gives infinity, too small gives zero. No group
// separators.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// An unsigned decimal, the grammar both number readers share: digits[.digits][(e|E)[sign]digits]
// filling the whole text, with at least one digit before the exponent. No sign, no blanks.
struct DecimalText {
    std::string_view whole, fraction;  // the digits before and after the point
    int64_t exponent = 0;              // exact unless exponentOverflows
    bool exponentOverflows = false;    // past int64's range; exponent is then +-2^62, its sign kept
    // value = 0.d1d2... x 10^(LeadScale() + exponent), d1 the first non-zero digit; nullopt when
    // every digit is zero.
    std::optional<int64_t> LeadScale() const;
};
std::optional<DecimalText> ScanDecimal(std::string_view text);

// "F<decimals>": fixed point with exactly `decimals` digits (clamped to 0..30).
std::string FormatFixed(double value, int decimals);
// Custom digit patterns made of '0' (always written), '#' (written when significant)
// and one optional '.': "0.#", "0.##", "0.###", "00.00", "#.##". An invalid pattern
// falls back to FormatRoundTrip.
std::string FormatPattern(double value, std::string_view pattern);
// One digit, `decimals` more after the point, "E", the exponent's sign and its digits
// without padding: FormatScientific(0.00012345, 3) == "1.235E-4", 12345 -> "1.235E+4".
// (.NET "E3" would pad the exponent to "E-004"; the game's form has no padding.)
std::string FormatScientific(double value, int decimals);

// Banker's rounding: 12.5 -> 12, 13.5 -> 14, -2.5 -> -2.
double RoundHalfToEven(double value);
// Like .NET Math.Round(value, digits): scale by 10^digits, round half to even, scale
// back; digits is clamped to 0..15 and values of 1e16 or more are returned unchanged.
double RoundHalfToEven(double value, int digits);

}  // namespace engine::text
