/*
 * Turns big numbers and percentages into short texts. Most formatters take the magnitude, then
 * choose between plain fixed decimals for small values, a suffix for the middle range and
 * exponential form from MaxFormattableValue up. They differ mainly in where the suffix starts and
 * how many decimals remain. The suffix branch divides by moving the exponent, so huge values never
 * pass through a double unscaled. Nothing here keeps state between calls.
 */
#include "app/format/NumberFormatter.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TextFormat.h"

using engine::BigDouble;

// The last suffix stands for 1000^40, so scaled values stay below 1000 only while the magnitude is
// under this bound. Formatters test it before they use a suffix.
const BigDouble NumberFormatter::MaxFormattableValue = BigDouble(1.0, 123);

// The index is the power of 1000, so the order is part of the format: entry 0 is empty for values
// below 1000, and entry 2 is "M" for 1000^2.
const std::array<std::string_view, NumberFormatter::MaxSuffixIndex + 1> NumberFormatter::suffixes = {
    "",    "K",   "M",   "B",   "T",    "Qa",   "Qi",   "Sx",   "Sp",   "Oc",   "No",
    "Dc",  "Ud",  "Dd",  "Td",  "Qad",  "Qid",  "Sxd",  "Spd",  "Od",   "Nd",   "Vg",
    "Uv",  "Dv",  "Tv",  "Qav", "Qiv",  "Sxv",  "Spv",  "Ov",   "Nv",   "Tg",   "Utg",
    "Dtg", "Ttg", "Qatg", "Qitg", "Sxtg", "Sptg", "Octg", "Nontg"};

namespace {

// Magnitude checks straight on the normalised form: no division, no rounding.
bool AtLeast(const BigDouble& a, double bound) { return a >= BigDouble(bound); }

bool Unformattable(const BigDouble& a) { return a >= NumberFormatter::MaxFormattableValue; }

// value / 1000^p as a double; p never exceeds the suffix table, so the
// result is below 1000 in magnitude for every formattable value.
double Scaled(const BigDouble& value, int p) {
    // Zero and non-finite values convert directly, since shifting an exponent has no meaning for
    // them.
    if (p == 0 || !value.IsFinite() || value.IsZero()) return value.ToDouble();
    // Taking 3 off the exponent per step divides by 1000 without touching the mantissa: 4.56E+7
    // with p = 2 becomes 4.56E+1, or 45.6.
    return BigDouble(value.Mantissa(), value.Exponent() - 3 * static_cast<int64_t>(p)).ToDouble();
}

std::string Suffixed(const BigDouble& value, int decimals) {
    int p = NumberFormatter::GetSuffixIndex(value);
    std::string out = engine::text::FormatFixed(Scaled(value, p), decimals);
    out += NumberFormatter::suffixes[static_cast<size_t>(p)];
    return out;
}

// Decimals for the suffixed branch, by the scaled magnitude.
template <class Pick>
std::string SuffixedBy(const BigDouble& value, Pick pick) {
    // The sign stays in s for the text, while pick sees only the magnitude, so -45600 and 45600
    // get the same number of decimals.
    int p = NumberFormatter::GetSuffixIndex(value);
    double s = Scaled(value, p);
    std::string out = engine::text::FormatFixed(s, pick(std::fabs(s)));
    out += NumberFormatter::suffixes[static_cast<size_t>(p)];
    return out;
}

// "F3" gives 3 and "F9" is clamped to 6. A missing F or an unreadable number falls back to 2.
int FixedDecimalsOf(std::string_view format) {
    if (format.size() >= 2 && (format[0] == 'F' || format[0] == 'f'))
        if (auto n = engine::text::ParseInt32(format.substr(1))) return NumberFormatter::ClampDecimals(*n);
    return 2;
}

}  // namespace

int NumberFormatter::ClampDecimals(int decimals) { return std::clamp(decimals, 0, MaxDecimalPlaces); }

int NumberFormatter::GetSuffixIndex(const BigDouble& value) {
    BigDouble a = BigDouble::Abs(value);
    // Infinity takes the last index and NaN takes 0, so the result can be used as a table index
    // for every input.
    if (!a.IsFinite()) return a.IsInfinity() ? MaxSuffixIndex : 0;
    // Negative exponents, meaning fractions, also end here and get no suffix.
    if (a.IsZero() || a.Exponent() < 3) return 0;
    // Normalised mantissa >= 1, so a >= 1000 exactly when the exponent is >= 3,
    // and each division by 1000 takes 3 off the exponent.
    return static_cast<int>(std::min<int64_t>(MaxSuffixIndex, a.Exponent() / 3));
}

// Writes mantissa and exponent separately, so it also serves values far outside a double's range.
// Non-finite values have no digits to split and take the fixed formatter's text.
std::string NumberFormatter::FormatExponential(const BigDouble& value, int decimals) {
    if (!value.IsFinite()) return engine::text::FormatFixed(value.ToDouble(), 0);
    double m = value.Mantissa();
    int64_t e = value.Exponent();
    std::string digits = engine::text::FormatFixed(m, decimals);
    // A mantissa of 9.9996 rounds to "10.000": carry into the exponent.
    std::string_view body = digits;
    // The sign is skipped for the test only, so -9.9996 carries just as 9.9996 does.
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    // A normalised mantissa is below 10, so a text starting with "10" can only come from rounding.
    // With three decimals, 9.9996E+5 becomes "1.000E+6".
    if (body.size() >= 2 && body[0] == '1' && body[1] == '0') {
        digits = engine::text::FormatFixed(m < 0 ? -1.0 : 1.0, decimals);
        ++e;
    }
    digits += e < 0 ? "E-" : "E+";
    digits += engine::text::FormatInt(e < 0 ? -e : e);
    return digits;
}

// There is no plain branch here: values below 1000 get the empty suffix and still follow the
// format, so 12 with "F2" reads "12.00".
std::string NumberFormatter::FormatWithSuffix(const BigDouble& value, std::string_view format) {
    if (Unformattable(BigDouble::Abs(value))) return FormatExponential(value, 3);
    return Suffixed(value, FixedDecimalsOf(format));
}

// Whole numbers below 1000, then two decimals at every scale: 1234567 reads "1.23M".
std::string NumberFormatter::FormatCurrency(const BigDouble& value) {
    BigDouble a = BigDouble::Abs(value);
    if (!AtLeast(a, 1000.0) && a.IsFinite()) return engine::text::FormatFixed(value.ToDouble(), 0);
    if (Unformattable(a)) return FormatExponential(value, 3);
    return Suffixed(value, 2);
}

// Keeps about three significant digits once suffixed: 1234 reads "1.23K", 45678 "45.7K" and 456789
// "457K".
std::string NumberFormatter::FormatMainCurrency(const BigDouble& value) {
    BigDouble a = BigDouble::Abs(value);
    if (!AtLeast(a, 1000.0) && a.IsFinite()) return engine::text::FormatFixed(value.ToDouble(), 0);
    if (Unformattable(a)) return FormatExponential(value, 3);
    return SuffixedBy(value, [](double x) { return x < 10 ? 2 : x < 100 ? 1 : 0; });
}

// The decimals argument also reaches suffixed values whose scaled part is below 10, with at least
// one place kept: 1234 reads "1.2K" for 0 and "1.234K" for 3.
std::string NumberFormatter::FormatStat(const BigDouble& value, int decimalsWhenSmall) {
    int d = ClampDecimals(decimalsWhenSmall);
    BigDouble a = BigDouble::Abs(value);
    if (!AtLeast(a, 1000.0) && a.IsFinite()) return engine::text::FormatFixed(value.ToDouble(), d);
    if (Unformattable(a)) return FormatExponential(value, 3);
    return SuffixedBy(value, [d](double x) { return x < 10 ? std::max(1, d) : x < 100 ? 1 : 0; });
}

// Shows one more decimal than FormatMainCurrency once suffixed: 45678 reads "45.68K". The argument
// counts only below 1000.
std::string NumberFormatter::FormatUpgradeStat(const BigDouble& value, int decimalsWhenSmall) {
    BigDouble a = BigDouble::Abs(value);
    if (!AtLeast(a, 1000.0) && a.IsFinite())
        return engine::text::FormatFixed(value.ToDouble(), ClampDecimals(decimalsWhenSmall));
    if (Unformattable(a)) return FormatExponential(value, 3);
    return SuffixedBy(value, [](double x) { return x < 10 ? 3 : x < 100 ? 2 : 1; });
}

// The suffix starts at 10000 here, so 9999 stays "9999" while 12345 shortens to "12K".
std::string NumberFormatter::FormatCombatText(const BigDouble& value) {
    BigDouble a = BigDouble::Abs(value);
    if (!AtLeast(a, 10000.0) && a.IsFinite()) return engine::text::FormatFixed(value.ToDouble(), 0);
    if (Unformattable(a)) return FormatExponential(value, 3);
    return Suffixed(value, 0);
}

std::string NumberFormatter::FormatUpgradeDelta(const BigDouble& value) {
    BigDouble a = BigDouble::Abs(value);
    if (a <= BigDouble::Zero) return "0";
    // Two fixed decimals would show such a small change as zero, so 0.0005 is written "5.00E-4".
    if (a < BigDouble(0.001)) return FormatExponential(value, 2);
    if (AtLeast(a, 1000.0)) return FormatUpgradeStat(value, 2);
    double ad = a.ToDouble();
    int decimals = ad < 10 ? 2 : ad < 100 ? 1 : 0;
    return TrimTrailingZeroes(engine::text::FormatFixed(value.ToDouble(), decimals));
}

std::string NumberFormatter::TrimTrailingZeroes(std::string text) {
    // Without a dot the zeros are significant: cutting them would turn "100" into "1".
    if (text.empty() || text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// NaN and infinities get fixed words before any number formatting. From 1000 up the suffix rules
// apply, so 12345 with one decimal reads "12.3K%".
std::string NumberFormatter::FormatPercentValue(float percent, int decimalsWhenSmall) {
    if (std::isnan(percent)) return "NaN%";
    if (std::isinf(percent)) return percent > 0 ? "Infinity%" : "-Infinity%";
    int d = ClampDecimals(decimalsWhenSmall);
    if (std::fabs(percent) < 1000.0f) return engine::text::FormatFixed(static_cast<double>(percent), d) + "%";
    return FormatStat(BigDouble(percent), d) + "%";
}

std::string NumberFormatter::FormatPercentFraction(float fraction, int decimalsWhenSmall) {
    float percent = fraction * 100.0f;
    return FormatPercentValue(percent, decimalsWhenSmall);
}
