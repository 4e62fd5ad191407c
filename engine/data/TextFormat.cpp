/*
 * Turns numbers into text and text into numbers without consulting the locale. A floating
 * formatter handles NaN and infinity first, then in most cases has to_chars write scientific text,
 * splits that into a Decimal of digits and scale, rounds the digits if the format asks for it, and
 * lays them out. Rounding can change the scale, so layout code reads the scale only after
 * RoundDigits has run. Parsing goes the other way: trim, take off the sign, check the whole
 * grammar, convert the unsigned rest, and apply the sign last.
 */
#include "engine/data/TextFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/data/TextRules.h"

namespace engine::text {
namespace {

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegInfinity = "-Infinity";

std::string NonFinite(double value) {
    if (std::isnan(value)) return std::string(kNaN);
    return std::string(value < 0 ? kNegInfinity : kInfinity);
}

// The digits of one number, kept inline: formatting allocates nothing but its result
// (gold and damage texts are formatted on every kill).
class Digits {
public:
    void clear() { n_ = 0; }
    void push_back(char c) {
        // A character past kMax is dropped silently, so the array can't be overrun.
        if (n_ < kMax) c_[n_++] = c;
    }
    // Needs a non-empty list: n_ is unsigned and would wrap below zero. The loops that strip
    // digits test empty() first for this reason.
    void pop_back() { --n_; }
    char& back() { return c_[n_ - 1]; }
    char back() const { return c_[n_ - 1]; }
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }
    char operator[](size_t i) const { return c_[i]; }
    void resize(size_t n) { n_ = std::min(n, n_); }  // only ever shortens
    void assign(size_t count, char c) {
        n_ = 0;
        while (count-- > 0) push_back(c);
    }
    // The view points into this object, so it must not outlive it or be kept across a change to
    // the digits.
    operator std::string_view() const { return {c_.data(), n_}; }

private:
    static constexpr size_t kMax = 800;  // a double's exact value has at most 767 significant digits
    std::array<char, kMax> c_;
    size_t n_ = 0;
};

// A decimal number as digits: value = 0.d1d2d3... x 10^scale. No leading or trailing
// zeros; empty digits mean zero.
struct Decimal {
    // 123.45 is held as digits 12345 with scale 3, and 0.00012 as digits 12 with scale -3. The
    // sign is separate, so negative zero can be represented.
    bool negative = false;
    Digits digits;
    int scale = 0;
};

// Splits to_chars scientific output ("d.ddde+XX") into digits and scale.
void FromScientificText(std::string_view sci, Decimal& out) {
    const size_t e = sci.find('e');
    int exp10 = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' has to be stepped over.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    out.digits.clear();
    for (char c : sci.substr(0, e)) {
        if (c != '.') out.digits.push_back(c);
    }
    while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
    // The text has one digit before its point and Decimal has none, hence the extra one:
    // "1.25e+02" gives digits 125 and scale 3.
    out.scale = out.digits.empty() ? 0 : exp10 + 1;
}

// F selects the to_chars overload, which matters for the result: a float 0.1f gives the single
// digit 1, while the same value widened to double would give many more.
template <typename F>
Decimal Shortest(F value) {
    Decimal d;
    d.negative = std::signbit(value);
    // Zero returns early with no digits but keeps its sign, so -0.0 is later written "-0".
    if (value == 0) return d;
    std::array<char, 64> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific);
    FromScientificText(std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data())), d);
    return d;
}

// Every digit of the double's exact binary value (at most 767 significant digits).
Decimal Exact(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    const double a = std::fabs(value);
    int binExp = 0;
    const double frac = std::frexp(a, &binExp);
    // frexp returns a fraction in [0.5, 1), so scaling by 2^53 gives a whole number and the cast
    // loses nothing.
    const auto mant = static_cast<uint64_t>(std::ldexp(frac, 53));
    // An odd number divided by 2^k has exactly k decimals. For 0.375, frac is 0.75 and binExp -1,
    // mant is 3 * 2^51, so lowBit is -1 - 53 + 51 = -3 and fracBits is 3.
    const int lowBit = binExp - 53 + std::countr_zero(mant);  // a = odd * 2^lowBit
    const int fracBits = lowBit < 0 ? -lowBit : 0;            // = exact fractional decimals

    std::array<char, 64> shortBuf;
    auto s = std::to_chars(shortBuf.data(), shortBuf.data() + shortBuf.size(), a, std::chars_format::scientific);
    // Formatted first only to learn the decimal exponent, which the precision depends on. For
    // 0.375 the scale is 0, so the precision is 0 - 1 + 3 = 2 and the second pass writes 3.75e-01
    // in full.
    Decimal shortest;
    FromScientificText(std::string_view(shortBuf.data(), static_cast<size_t>(s.ptr - shortBuf.data())), shortest);
    // The shortest form's exponent is the true one or one above it; one spare digit is harmless.
    const int precision = std::max(0, shortest.scale - 1 + fracBits);

    std::array<char, 1100> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, precision);
    FromScientificText(std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data())), d);
    return d;
}

// Keeps `pos` digits and rounds half away from zero on the digits that follow.
void RoundDigits(Decimal& d, int pos) {
    // Nothing lies beyond the kept digits, so the value is already exact at this position.
    if (pos >= static_cast<int>(d.digits.size())) return;
    // The first dropped place lies above the leading digit, so the value is under a tenth of the
    // last kept unit and becomes zero. 0.004 to one decimal has scale -2 and pos -1.
    if (pos < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    // One digit settles the direction, because anything after a 5 can only push the value further
    // above the half. With pos 0 nothing is kept, yet 0.06 to one decimal still rounds up to 0.1.
    const bool up = d.digits[static_cast<size_t>(pos)] >= '5';
    d.digits.resize(static_cast<size_t>(pos));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        // Every kept digit was a nine, so the carry makes a new leading digit: 9.96 to one decimal
        // goes from 99 at scale 1 to 1 at scale 2, which is 10.0.
        if (d.digits.empty()) {
            d.digits.assign(1, '1');
            ++d.scale;
        } else {
            // The nines are already stripped, so the last digit is at most 8 and the increment
            // can't carry.
            ++d.digits.back();
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // A stale scale would show in FormatPattern, which counts decimals as digits minus scale:
    // 0.004 with "0.##" would keep scale -2 and print "0.00" instead of "0".
    if (d.digits.empty()) d.scale = 0;
}

// Any index outside the stored digits reads as '0', which lets the formatters pad on both sides:
// trailing zeros past the end, and with a negative index the zeros between the point and the first
// digit.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

// The sign is written even for a positive exponent. With minDigits 2 an exponent of 5 becomes
// "+05", with 1 it becomes "+5".
void AppendExponent(std::string& out, int exponent, int minDigits) {
    out.push_back(exponent < 0 ? '-' : '+');
    std::string digits = std::to_string(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent);
    if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

// .NET "G" layout of shortest digits: scientific when the scale passes maxDigits or the
// value is below 1e-4.
std::string GeneralLayout(const Decimal& d, int maxDigits) {
    std::string out;
    if (d.negative) out.push_back('-');
    if (d.digits.empty()) {
        out.push_back('0');
        return out;
    }
    const int n = static_cast<int>(d.digits.size());
    // Scale is one more than the scientific exponent, so 1e-4 has scale -3 and stays plain as
    // "0.0001", while 1e-5 has scale -4 and becomes "1E-05".
    if (d.scale > maxDigits || d.scale < -3) {
        out.push_back(d.digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(std::string_view(d.digits).substr(1));
        }
        out.push_back('E');
        AppendExponent(out, d.scale - 1, 2);
        return out;
    }
    if (d.scale > 0) {
        // Runs to the scale and not to the digit count, so 1500, held as 15 with scale 4, gets its
        // two zeros back.
        for (int i = 0; i < d.scale; ++i) out.push_back(DigitAt(d, i));
        if (n > d.scale) {
            out.push_back('.');
            out.append(std::string_view(d.digits).substr(static_cast<size_t>(d.scale)));
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-d.scale), '0');
        out += std::string_view(d.digits);
    }
    return out;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Demanding a digit here rejects a lone sign, a second sign as in "+-5", and blanks between
    // sign and number.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Parse the magnitude unsigned so the most negative value fits.
    uint64_t magnitude = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A value past 64 bits arrives as an error code, and trailing text such as the ",000" of
    // "1,000" shows as a pointer short of the end.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (negative) {
        if (magnitude > maxPositive + 1) return std::nullopt;
        // The lowest value is returned directly because its magnitude has no positive counterpart
        // in T. For int32_t that is "-2147483648", one past the maximum of 2147483647.
        if (magnitude == maxPositive + 1) return std::numeric_limits<T>::min();
        return static_cast<T>(-static_cast<int64_t>(magnitude));
    }
    if (magnitude > maxPositive) return std::nullopt;
    return static_cast<T>(magnitude);
}

// Checks the float grammar and returns the unsigned body, or nullopt.
struct FloatText {
    bool negative = false;
    std::string_view body;      // digits, point and exponent, no sign
    bool special = false;       // NaN or Infinity
    bool nan = false;
    bool overflows = false;     // decides between infinity and zero when from_chars is out of range
};

// The sign is removed here for all forms, so "+Infinity" and "-NaN" are accepted too. The returned
// body is a view into the caller's text.
std::optional<FloatText> ScanFloat(std::string_view text) {
    FloatText f;
    text = Trim(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        f.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (EqualsIgnoreCase(text, "Infinity")) {
        f.special = true;
        return f;
    }
    if (EqualsIgnoreCase(text, "NaN")) {
        f.special = f.nan = true;
        return f;
    }
    // from_chars would read "1e" as 1 and stop at the letter, so the complete grammar is checked
    // before any conversion.
    const std::optional<DecimalText> decimal = ScanDecimal(text);
    if (!decimal) return std::nullopt;
    const std::optional<int64_t> lead = decimal->LeadScale();
    f.body = text;
    // "1e400" has lead scale 1, and 1 + 400 is positive, so it overflows to infinity. "1e-400"
    // gives -399 and becomes zero. Text with only zero digits has no lead scale and counts as not
    // overflowing.
    f.overflows = lead && *lead + decimal->exponent > 0;
    return f;
}

template <typename F>
std::optional<F> ParseFloating(std::string_view text) {
    auto scanned = ScanFloat(text);
    if (!scanned) return std::nullopt;
    const FloatText& f = *scanned;
    F value;
    if (f.special) {
        value = f.nan ? std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::infinity();
    } else {
        // Converting straight to F rounds once. Reading a float through double would round twice
        // and could land on a neighbouring value.
        auto r = std::from_chars(f.body.data(), f.body.data() + f.body.size(), value, std::chars_format::general);
        // from_chars leaves value unset when the number is out of range, so it must be assigned
        // here.
        if (r.ec == std::errc::result_out_of_range) {
            value = f.overflows ? std::numeric_limits<F>::infinity() : F(0);
        } else if (r.ec != std::errc() || r.ptr != f.body.data() + f.body.size()) {
            return std::nullopt;
        }
    }
    // Negating at the end gives "-0" its negative zero and "-1e400" negative infinity.
    return f.negative ? -value : value;
}

}  // namespace

// One pass from left to right, with i as the position of the next unread character. The views in
// the result point into text, so they live only as long as it does.
std::optional<DecimalText> ScanDecimal(std::string_view text) {
    const auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    DecimalText d;
    size_t i = 0;
    while (isDigit(i)) ++i;
    d.whole = text.substr(0, i);
    if (i < text.size() && text[i] == '.') {
        const size_t from = ++i;
        while (isDigit(i)) ++i;
        d.fraction = text.substr(from, i - from);
    }
    // One side of the point may be empty, so "5." and ".5" pass, but a lone "." does not.
    if (d.whole.empty() && d.fraction.empty()) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (!isDigit(i)) return std::nullopt;
        for (; isDigit(i); ++i) {
            // Digits after an overflow are still consumed, otherwise the length check at the end
            // would reject a well-formed number.
            if (d.exponentOverflows) continue;
            if (__builtin_mul_overflow(d.exponent, int64_t{10}, &d.exponent) ||
                __builtin_add_overflow(d.exponent, int64_t{text[i] - '0'}, &d.exponent)) {
                d.exponentOverflows = true;
                d.exponent = int64_t{1} << 62;  // far enough to keep its sign once a digit count is added
            }
        }
        if (negative) d.exponent = -d.exponent;
    }
    if (i != text.size()) return std::nullopt;
    return d;
}

// "0012.5" gives 4 - 2 = 2, as 0.125 x 10^2, and "0.005" gives -2, as 0.5 x 10^-2. The fraction is
// searched only when the whole part has no non-zero digit.
std::optional<int64_t> DecimalText::LeadScale() const {
    if (const size_t lead = whole.find_first_not_of('0'); lead != std::string_view::npos)
        return static_cast<int64_t>(whole.size() - lead);
    if (const size_t lead = fraction.find_first_not_of('0'); lead != std::string_view::npos)
        return -static_cast<int64_t>(lead);
    return std::nullopt;
}

std::string FormatInt(int64_t value) {
    std::array<char, 24> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), r.ptr);
}

std::optional<int64_t> ParseInt(std::string_view text) { return ParseInteger<int64_t>(text); }
std::optional<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }

std::string FormatRoundTrip(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = Shortest(value);
    // The threshold is compared with the scale: 1e16 has scale 17 and is written out in full,
    // while 1e17 has scale 18 and becomes "1E+17".
    return GeneralLayout(d, std::max(static_cast<int>(d.digits.size()), 17));
}

std::string FormatFloatDefault(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = Shortest(value);
    return GeneralLayout(d, std::max(static_cast<int>(d.digits.size()), 9));
}

std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 30);
    if (decimals == 0 && std::fabs(value) < 9007199254740992.0) {
        // Whole numbers (gold, damage) on every kill: under 2^53 a double splits exactly
        // into its integer part and a fraction, so the tie test needs no digit expansion.
        const double a = std::fabs(value);
        const double whole = std::floor(a);
        // Adding one at a fraction of 0.5 or more rounds half away from zero, matching
        // RoundDigits: 2.5 gives 3. The sign is written separately, so -0.4 gives "-0".
        const uint64_t n = static_cast<uint64_t>(whole) + (a - whole >= 0.5 ? 1u : 0u);
        std::array<char, 24> buf;
        char* at = buf.data();
        if (std::signbit(value)) *at++ = '-';
        at = std::to_chars(at, buf.data() + buf.size(), n).ptr;
        return std::string(buf.data(), at);
    }
    Decimal d = Exact(value);
    // The scale counts the digits before the point, so the sum is how many digits to keep: 12.345
    // with one decimal keeps 2 + 1 = 3 and prints 12.3.
    RoundDigits(d, d.scale + decimals);
    std::string out;
    if (d.negative) out.push_back('-');
    if (d.scale > 0) {
        for (int i = 0; i < d.scale; ++i) out.push_back(DigitAt(d, i));
    } else {
        out.push_back('0');
    }
    if (decimals > 0) {
        out.push_back('.');
        // For 0.05 with two decimals the scale is -1, so indexes -1 and 0 yield the '0' and the
        // '5'.
        for (int i = 0; i < decimals; ++i) out.push_back(DigitAt(d, d.scale + i));
    }
    return out;
}

std::string FormatScientific(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 30);
    Decimal d = Exact(value);
    // One digit stands before the point, hence the extra one. A carry raises the scale, and the
    // exponent below follows it: 9.996 with two decimals becomes "1.00E+1".
    RoundDigits(d, decimals + 1);
    std::string out;
    if (d.negative) out.push_back('-');
    out.push_back(DigitAt(d, 0));
    if (decimals > 0) {
        out.push_back('.');
        for (int i = 1; i <= decimals; ++i) out.push_back(DigitAt(d, i));
    }
    out.push_back('E');
    // Zero has scale 0, which would otherwise print as exponent -1.
    AppendExponent(out, d.digits.empty() ? 0 : d.scale - 1, 1);
    return out;
}

std::string FormatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return NonFinite(value);
    const size_t point = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, point);
    const std::string_view fracPart = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const auto isPlaceholder = [](char c) { return c == '0' || c == '#'; };
    // The split is at the first point, so a second one falls into fracPart and fails this test,
    // sending patterns like "0.0.0" to the fallback.
    if (pattern.empty() || !std::all_of(intPart.begin(), intPart.end(), isPlaceholder) ||
        !std::all_of(fracPart.begin(), fracPart.end(), isPlaceholder)) {
        return FormatRoundTrip(value);
    }
    // Every place from the first '0' of the integer part to the point is mandatory, and so is
    // every place up to the last '0' of the fraction. "#00.0##" therefore means at least two
    // integer digits and one to three decimals.
    const size_t firstZero = intPart.find('0');
    const int minInt = firstZero == std::string_view::npos ? 0 : static_cast<int>(intPart.size() - firstZero);
    const size_t lastZero = fracPart.rfind('0');
    const int minFrac = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero + 1);
    const int maxFrac = static_cast<int>(fracPart.size());

    // Custom formats see the double through 15 significant digits first.
    Decimal d;
    d.negative = std::signbit(value);
    if (value != 0) {
        std::array<char, 64> buf;
        // Precision 14 plus the digit before the point makes the 15 significant digits.
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific, 14);
        FromScientificText(std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data())), d);
    }
    RoundDigits(d, d.scale + maxFrac);

    std::string body;
    const int intDigits = std::max(d.scale, minInt);
    // Starts at a negative index when the pattern wants more digits than the number has: 5.5 with
    // "00.00" has scale 1 and intDigits 2, so indexes -1 and 0 give "05".
    for (int i = 0; i < intDigits; ++i) body.push_back(DigitAt(d, d.scale - intDigits + i));
    // Digits minus scale is the number of decimals the value really has, since trailing zeros are
    // already stripped. The pattern then sets the lower and upper limits.
    int fracDigits = std::max(minFrac, static_cast<int>(d.digits.size()) - d.scale);
    fracDigits = std::min(fracDigits, maxFrac);
    if (fracDigits > 0) {
        body.push_back('.');
        for (int i = 0; i < fracDigits; ++i) body.push_back(DigitAt(d, d.scale + i));
    }
    // A value that rounds to zero under "#.##" leaves the body empty, and no lone minus sign is
    // written for it.
    if (d.negative && !body.empty()) body.insert(body.begin(), '-');
    return body;
}

double RoundHalfToEven(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 4503599627370496.0) return value;  // 2^52: already whole
    const double whole = std::trunc(value);
    const double rest = value - whole;  // exact
    // trunc moves toward zero, so a step that rounds up in magnitude must point away from zero.
    const double step = value < 0 ? -1.0 : 1.0;
    if (std::fabs(rest) > 0.5) return whole + step;
    // An exact half moves only from an odd whole: 13.5 goes to 14 and 12.5 stays at 12. fmod gives
    // -1 for negative odd wholes, so testing against zero covers both signs.
    if (std::fabs(rest) == 0.5 && std::fmod(whole, 2.0) != 0) return whole + step;
    return whole == 0 ? std::copysign(0.0, value) : whole;
}

double RoundHalfToEven(double value, int digits) {
    digits = std::clamp(digits, 0, 15);
    if (!std::isfinite(value) || std::fabs(value) >= 1e16) return value;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double power = kPowers[digits];
    // The tie is judged on the product as a double: 0.125 with two digits becomes 12.5, rounds to
    // 12 and returns 0.12. The limits above keep the product below 1e31, so it can't overflow.
    return RoundHalfToEven(value * power) / power;
}

}  // namespace engine::text
