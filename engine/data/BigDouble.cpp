/*
 * Keeps numbers as a double mantissa times ten to a 64-bit exponent, so values far outside the
 * range of double still convert, print, parse and take powers. Values enter through FromDouble,
 * FromWhole, Parse or Normalized, which bring a finite non-zero mantissa to a magnitude from 1 up
 * to 10 and give NaN and infinities exponent 0. The other functions rely on that form: comparison
 * ranks, logarithms and the rounding shortcuts read the exponent alone to judge size. Conversions
 * prefer 15-digit integers combined with exact powers of ten, and fall back to to_chars and
 * from_chars text or extended precision when these do not fit. An exponent too large for 64 bits
 * becomes an infinity in arithmetic, but a failed parse when it comes from text.
 */
#include "engine/data/BigDouble.h"
#include "engine/data/BigDoubleText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/data/TextFormat.h"

namespace engine {
namespace {

// Exact decimal literals, so every power is the double nearest to 10^n.
constexpr double kPow10[309] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
    1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71,
    1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83,
    1e84, 1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91, 1e92, 1e93, 1e94, 1e95,
    1e96, 1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107,
    1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131,
    1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167,
    1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203,
    1e204, 1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215,
    1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227,
    1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251,
    1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263,
    1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275,
    1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// value * 10^n in at most a few steps; n is bounded by the callers.
double ScaleByPow10(double value, int n) {
    if (n >= 0) {
        // 10^n itself may lie outside double, so the excess goes in steps of 10^308. Normalizing
        // 5e-324 asks for n = 324: one step by 1e308, then a last one by 1e16.
        while (n > 308) {
            value *= 1e308;
            n -= 308;
        }
        return value * kPow10[n];
    }
    // Negative powers divide by 10^|n| instead of multiplying by 10^-n: 10 to 10^22 are exact in
    // double, while 0.1 and its like are not, so this adds no error from the factor.
    n = -n;
    while (n > 308) {
        value /= 1e308;
        n -= 308;
    }
    return value / kPow10[n];
}

constexpr uint64_t kFifteenDigitLimit = 1'000'000'000'000'000ull;  // 10^15
// Up to here every integer has an exact double, so converting digits costs no rounding.
constexpr uint64_t kExactIntegerLimit = 9'007'199'254'740'992ull;   // 2^53

// digits * 10^scale, correctly rounded (digits < 2^53).
double DecimalToDouble(uint64_t digits, int scale) {
    // Both operands are exact here, so the single multiplication or division is the only rounding.
    // For 997 the digits are 997000000000000 and the scale is -12, and the quotient is exactly
    // 997.
    if (scale >= 0 && scale <= 22) return static_cast<double>(digits) * kPow10[scale];
    if (scale < 0 && scale >= -22) return static_cast<double>(digits) / kPow10[-scale];
    // Must come before the loop below, which would never end on zero.
    if (digits == 0) return 0;
    // Moving trailing zeros into the scale can bring a very negative one back within reach:
    // 100000000000000 with scale -30 becomes 1 with scale -16, a single exact division.
    while (digits % 10 == 0) {
        digits /= 10;
        ++scale;
    }
    // The opposite move for large scales: 15 with scale 30 becomes 1500000000 with scale 22. The
    // bound is tested before multiplying, so digits stay below 2^53 and exact.
    while (scale > 22 && digits < kExactIntegerLimit / 10) {
        digits *= 10;
        --scale;
    }
    if (scale >= 0 && scale <= 22) return static_cast<double>(digits) * kPow10[scale];
    if (scale < 0 && scale >= -22) return static_cast<double>(digits) / kPow10[-scale];
    // Beyond exact powers of ten: let from_chars round "<digits>e<scale>".
    std::array<char, 48> text{};
    char* end = std::to_chars(text.data(), text.data() + 24, digits).ptr;
    *end = 'e';
    end = std::to_chars(end + 1, text.data() + text.size(), scale).ptr;
    double value = 0;
    // from_chars leaves value untouched when the result is out of range, so the sign of the scale
    // has to tell overflow from underflow.
    if (std::from_chars(text.data(), end, value).ec == std::errc::result_out_of_range) value = scale > 0 ? kInf : 0;
    return value;
}

// When a mantissa in [1, 10) is the double nearest to a decimal of at most 15 significant
// digits, those digits as an integer: mantissa == nearest(digits / 10^14). Two such
// decimals never share a double, so these are its shortest digits.
std::optional<uint64_t> FifteenDigits(double mantissa) {
    // Adding 0.5 before the cast rounds to the nearest integer. 9.97 gives 997000000000000, which
    // divides back to 9.97 and is accepted; the double nearest to 1/3 scaled up to
    // 3.3333333333333335 gives 333333333333333, which does not divide back, so the caller gets
    // nullopt.
    const auto digits = static_cast<uint64_t>(mantissa * 1e14 + 0.5);
    if (static_cast<double>(digits) / 1e14 != mantissa) return std::nullopt;
    return digits;
}

// Shortest round-trip digits of a mantissa, and the decimal exponent of the first one.
struct MantissaDigits {
    std::array<char, 32> chars;  // at most 17 digits: no text on the heap
    size_t size = 0;
    int exponent = 0;
    std::string_view digits() const { return {chars.data(), size}; }
};

// Splits the scientific text into bare digits and exponent: 125 is written as 1.25e+02 and comes
// out as digits 125 with exponent 2. Callers pass a magnitude that is finite and non-zero, since a
// sign or the text of an infinity would end up among the digits.
MantissaDigits DigitsOf(double absMantissa) {
    std::array<char, 40> buf;
    // Without a precision argument to_chars writes the fewest digits that still read back as the
    // same double.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), absMantissa, std::chars_format::scientific);
    std::string_view text(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
    const size_t e = text.find('e');
    MantissaDigits out;
    for (char c : text.substr(0, e)) {
        if (c != '.' && out.size < out.chars.size()) out.chars[out.size++] = c;
    }
    const char* expBegin = text.data() + e + 1;
    // from_chars does not accept a leading plus sign, which to_chars writes for exponents of zero
    // and up.
    if (*expBegin == '+') ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), out.exponent);
    return out;
}

}  // namespace

BigDouble::BigDouble(double value) : BigDouble(FromDouble(value)) {}

// The mantissa takes the double's shortest digits, so the big number prints as the double
// does and ToDouble gives the very same double back.
BigDouble BigDouble::FromDouble(double value) {
    // Negative zero compares equal to 0 as well, so its sign is dropped here.
    if (value == 0) return Zero;
    if (!std::isfinite(value)) return Raw(value, 0);
    const double a = std::fabs(value);
    if (a < 1e15 && a == std::trunc(a)) return FromWhole(static_cast<uint64_t>(a), value < 0);
    // These bounds match the table of exact powers: a decimal exponent of -8 gives scale -22, and
    // 36 gives scale 22.
    if (a >= 1e-8 && a < 1e37) {
        // Fast and exact for doubles of up to 15 digits: with a scale within 10^+-22 every
        // step below is a single correctly rounded operation.
        // floor(binary exponent * log10(2)): the decimal exponent or one below it.
        const int binary = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7FF) - 1023;
        // For 12.5 the binary exponent is 3 and the estimate is 0, one too low. The first attempt
        // then yields 1250000000000000, which has 16 digits, so the second uses exponent 1, gets
        // 125000000000000 and ends with mantissa 1.25.
        int exponent = (binary * 78913) >> 18;
        // The estimate is off by at most one, so a second attempt is enough to correct it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int scale = exponent - 14;
            if (scale < -22 || scale > 22) break;
            const double q = scale >= 0 ? a / kPow10[scale] : a * kPow10[-scale];
            const auto digits = static_cast<uint64_t>(q + 0.5);
            if (digits >= kFifteenDigitLimit) {
                ++exponent;
                continue;
            }
            if (digits < kFifteenDigitLimit / 10) {
                --exponent;
                continue;
            }
            // Proves that the 15 digits really stand for this double. Without the check, a value
            // needing more digits would silently lose its tail.
            const double back = DecimalToDouble(digits, scale);
            if (back != a) break;  // 16 or 17 digits
            const double m = static_cast<double>(digits) / 1e14;
            return Raw(value < 0 ? -m : m, exponent);
        }
        return Normalized(value, 0);  // the nearest mantissa, within an ulp
    }
    // Very small and very large values go through text: 1.5e300 gives digits 15 and exponent 300,
    // which are rebuilt as 1.5 and read back as the nearest mantissa.
    const MantissaDigits d = DigitsOf(a);
    const std::string_view digits = d.digits();
    std::array<char, 40> text{};
    size_t length = 0;
    text[length++] = digits[0];
    if (digits.size() > 1) {
        text[length++] = '.';
        for (size_t i = 1; i < digits.size(); ++i) text[length++] = digits[i];
    }
    double m = 0;
    std::from_chars(text.data(), text.data() + length, m);
    return Raw(value < 0 ? -m : m, d.exponent);
}

// Whole numbers below 10^15 have at most 15 digits, which one division by an exact power
// of ten turns into a mantissa whose shortest form is those digits.
BigDouble BigDouble::FromWhole(uint64_t magnitude, bool negative) {
    // From 10^15 up the number goes through double, which may round it above 2^53. This cannot
    // loop, because FromDouble only comes back here for values below 10^15.
    if (magnitude >= 1'000'000'000'000'000ull) return FromDouble(negative ? -static_cast<double>(magnitude)
                                                                           : static_cast<double>(magnitude));
    if (magnitude == 0) return Zero;
    int exponent = 0;
    // The exponent is fixed before zeros are stripped and does not change afterwards. For 1200 it
    // is 3; stripping leaves 12 with two digits, and 12 / 10 gives mantissa 1.2.
    for (uint64_t n = magnitude; n >= 10; n /= 10) ++exponent;
    int digits = exponent + 1;
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        --digits;
    }
    const double m = static_cast<double>(magnitude) / kPow10[digits - 1];
    return Raw(negative ? -m : m, exponent);
}

BigDouble BigDouble::FromSigned(int64_t value) {
    // Negating as unsigned also works for the smallest int64_t, whose magnitude 2^63 has no signed
    // counterpart.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FromWhole(magnitude, value < 0);
}

BigDouble BigDouble::FromUnsigned(uint64_t value) { return FromWhole(value, false); }

BigDouble::BigDouble(double mantissa, int64_t exponent) : BigDouble(Normalized(mantissa, exponent)) {}

// Brings any mantissa into range and moves the difference into the exponent, so 1234 with exponent
// 0 becomes 1.234 with exponent 3. Zero discards the exponent it came with, and so do NaN and
// infinities.
BigDouble BigDouble::Normalized(double mantissa, int64_t exponent) {
    if (mantissa == 0) return Zero;
    if (!std::isfinite(mantissa)) return Raw(mantissa, 0);
    double a = std::fabs(mantissa);
    if (a >= 1 && a < 10) return Raw(mantissa, exponent);
    int shift;
    // The two common ranges avoid the logarithm: 81 becomes 8.1 with the exponent raised by one,
    // and 0.25 becomes 2.5 with it lowered by one.
    if (a >= 10 && a < 100) {  // the usual case after a product or a sum
        mantissa /= 10;
        shift = 1;
    } else if (a >= 0.1 && a < 1) {  // the usual case after a quotient
        mantissa *= 10;
        shift = -1;
    } else {
        shift = static_cast<int>(std::floor(std::log10(a)));
        mantissa = ScaleByPow10(mantissa, -shift);
        a = std::fabs(mantissa);
        // Rounding in log10 or in the scaling can leave the result just outside the range near a
        // power of ten, so one more step puts it back.
        if (a >= 10) {
            mantissa /= 10;
            ++shift;
        } else if (a < 1) {
            mantissa *= 10;
            --shift;
        }
    }
    int64_t e;
    // Past the end of the 64-bit exponent, a growing number turns into an infinity of the same
    // sign and a shrinking one into zero.
    if (__builtin_add_overflow(exponent, static_cast<int64_t>(shift), &e)) {
        return shift > 0 ? Raw(std::copysign(kInf, mantissa), 0) : Zero;
    }
    return Raw(mantissa, e);
}

bool BigDouble::IsFinite() const { return std::isfinite(mantissa_); }
bool BigDouble::IsNaN() const { return std::isnan(mantissa_); }
bool BigDouble::IsInfinity() const { return std::isinf(mantissa_); }

// The double nearest to the number as written when its mantissa has at most 15 digits,
// so BigDouble(997).ToDouble() is 997, not the 997.0000000000001 that 9.97 * 100 rounds to.
// Longer mantissas (results of arithmetic) are scaled in binary, within an ulp.
double BigDouble::ToDouble() const {
    constexpr double kMax = std::numeric_limits<double>::max();
    if (mantissa_ == 0 || !std::isfinite(mantissa_)) return mantissa_;
    // Finite numbers too large for double saturate at the largest finite one rather than turning
    // into infinity. Only a mantissa that is already infinite returns infinity, by the line above.
    if (exponent_ > 309) return std::copysign(kMax, mantissa_);
    // Anything below 10^-326 is under half the smallest subnormal double, so it rounds to zero;
    // the sign is kept.
    if (exponent_ < -326) return std::copysign(0.0, mantissa_);
    const double a = std::fabs(mantissa_);
    const int exponent = static_cast<int>(exponent_);
    double value;
    if (const auto digits = FifteenDigits(a)) {
        value = DecimalToDouble(*digits, exponent - 14);
    } else if (exponent >= -22 && exponent <= 22) {
        value = ScaleByPow10(a, exponent);  // one rounding: the power is exact
    } else {
        // The power is inexact in double here; built from exact factors in extended
        // precision it stays close enough for the final rounding to be the only one.
        long double power = 1;
        // Each factor is 10^22 or less and therefore exact: an exponent of 50 multiplies by 10^22,
        // 10^22 and 10^6.
        for (int n = exponent < 0 ? -exponent : exponent; n > 0; n -= 22) power *= kPow10[n < 22 ? n : 22];
        value = static_cast<double>(exponent < 0 ? static_cast<long double>(a) / power
                                                 : static_cast<long double>(a) * power);
    }
    // Exponents 308 and 309 get past the early test and can still overflow, so the same saturation
    // applies here.
    if (std::isinf(value)) value = kMax;
    return std::copysign(value, mantissa_);
}

float BigDouble::ToFloat() const {
    const double value = ToDouble();
    // Only finite values saturate; infinities and NaN keep their meaning through the plain cast.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(value));
    }
    return static_cast<float>(value);
}

std::string BigDouble::ToString() const {
    std::string out;
    WriteText(*this, out);
    return out;
}

// Writes plain notation for exponents from -6 to 20 and scientific notation outside that. The
// previous contents of out are discarded, so one string can be reused across calls.
void WriteText(const BigDouble& value, std::string& out) {
    const double mantissa = value.Mantissa();
    const int64_t baseExponent = value.Exponent();
    out.clear();
    if (std::isnan(mantissa)) {
        out = "NaN";
        return;
    }
    if (std::isinf(mantissa)) {
        out = mantissa > 0 ? "Infinity" : "-Infinity";
        return;
    }
    if (mantissa == 0) {
        out = "0";
        return;
    }
    const MantissaDigits m = DigitsOf(std::fabs(mantissa));
    const std::string_view d = m.digits();
    const int64_t exponent = baseExponent + m.exponent;
    if (mantissa < 0) out.push_back('-');
    if (exponent >= -6 && exponent <= 20) {
        if (exponent >= 0) {
            // Exponent 3 means four digits before the point: digits 12345 give 1234.5. When digits
            // run out, zeros fill the places, so 1.5 with exponent 5 prints as 150000.
            const auto intDigits = static_cast<size_t>(exponent) + 1;
            for (size_t i = 0; i < intDigits; ++i) out.push_back(i < d.size() ? d[i] : '0');
            if (d.size() > intDigits) {
                out.push_back('.');
                out.append(d, intDigits);
            }
        } else {
            out += "0.";
            // Exponent -3 puts two zeros after the point, so digits 15 print as 0.0015.
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += d;
        }
        return;
    }
    out.push_back(d[0]);
    if (d.size() > 1) {
        out.push_back('.');
        out.append(d, 1);
    }
    // Gives forms such as 1.5E+21 and 1.5E-7; FormatInt supplies no plus sign here, so it is added
    // by hand.
    out.push_back('E');
    if (exponent >= 0) out.push_back('+');
    out += text::FormatInt(exponent);
}

std::optional<BigDouble> BigDouble::Parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    const std::optional<text::DecimalText> decimal = text::ScanDecimal(text);
    // Overflow is tested before zero, so a zero written with an overflowing exponent is refused
    // rather than read as zero.
    if (!decimal || decimal->exponentOverflows) return std::nullopt;
    const int64_t exponent = decimal->exponent;
    const std::optional<int64_t> lead = decimal->LeadScale();
    if (!lead) return Zero;
    // Significant digits from the first non-zero one: value = 0.sig x 10^scale.
    const int64_t scale = *lead;
    std::string sig;
    // A positive scale counts the whole digits from the first non-zero one: 0123.45 has scale 3
    // and gives 12345. Otherwise it counts the zeros to skip after the point: 0.0012 has scale -2
    // and gives 12.
    if (scale > 0) {
        sig.assign(decimal->whole.substr(decimal->whole.size() - static_cast<size_t>(scale)));
        sig.append(decimal->fraction);
    } else {
        sig.assign(decimal->fraction.substr(static_cast<size_t>(-scale)));
    }
    while (!sig.empty() && sig.back() == '0') sig.pop_back();

    int64_t e;
    // Moving the first digit in front of the point takes one from the scale: 0.12345 x 10^3
    // becomes 1.2345 x 10^2. The written exponent is then added, and a sum outside 64 bits fails
    // the parse.
    if (__builtin_add_overflow(scale - 1, exponent, &e)) return std::nullopt;
    std::string mantissaText;
    mantissaText.reserve(sig.size() + 1);
    mantissaText.push_back(sig[0]);
    if (sig.size() > 1) {
        mantissaText.push_back('.');
        mantissaText.append(sig, 1);
    }
    double m = 0;
    // All significant digits are read in one conversion, so long inputs are rounded once instead
    // of building up error digit by digit.
    std::from_chars(mantissaText.data(), mantissaText.data() + mantissaText.size(), m);
    if (m >= 10) {  // "9.99999999999999999" rounds up to 10
        m /= 10;
        if (__builtin_add_overflow(e, int64_t{1}, &e)) return std::nullopt;
    }
    return Raw(negative ? -m : m, e);
}

// Malformed text and a genuine zero look the same in the result; callers that must tell them apart
// need Parse.
BigDouble BigDouble::ParseOrZero(std::string_view text) { return Parse(text).value_or(Zero); }

// Zeros, infinities, NaN and exponent overflow.
BigDouble BigDouble::MultiplySpecial(const BigDouble& a, const BigDouble& b) {
    // The mantissas alone decide by the floating-point rules: infinity times zero is NaN, and the
    // sign of an infinity follows both operands.
    if (!std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_)) return Normalized(a.mantissa_ * b.mantissa_, 0);
    if (a.mantissa_ == 0 || b.mantissa_ == 0) return Zero;
    // The exponents overflowed: both are huge with the same sign.
    return a.exponent_ > 0 ? Raw(std::copysign(kInf, a.mantissa_ * b.mantissa_), 0) : Zero;
}

BigDouble BigDouble::DivideSpecial(const BigDouble& a, const BigDouble& b) {
    // Division by zero follows the same rules: a non-zero number gives an infinity, and zero over
    // zero gives NaN.
    if (b.mantissa_ == 0 || !std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_)) {
        return Normalized(a.mantissa_ / b.mantissa_, 0);
    }
    if (a.mantissa_ == 0) return Zero;
    return a.exponent_ > 0 ? Raw(std::copysign(kInf, a.mantissa_ / b.mantissa_), 0) : Zero;
}

std::partial_ordering BigDouble::CompareSpecial(const BigDouble& a, const BigDouble& b) {
    if (std::isnan(a.mantissa_) || std::isnan(b.mantissa_)) return std::partial_ordering::unordered;
    // At least one infinity: it outranks every finite value of its sign.
    const auto rank = [](const BigDouble& x) {
        // Finite values collapse to -1, 0 or 1, which is enough against an infinity but would call
        // 2 and 3 equal. So this is only for pairs with a NaN or an infinity.
        return std::isinf(x.mantissa_) ? x.mantissa_ : static_cast<double>((x.mantissa_ > 0) - (x.mantissa_ < 0));
    };
    return rank(a) <=> rank(b);
}

BigDouble BigDouble::Abs(const BigDouble& value) { return Raw(std::fabs(value.mantissa_), value.exponent_); }

// The second operand wins only when strictly smaller, so equal values return the first; Max does
// the same.
BigDouble BigDouble::Min(const BigDouble& a, const BigDouble& b) { return b < a ? b : a; }

BigDouble BigDouble::Max(const BigDouble& a, const BigDouble& b) { return b > a ? b : a; }

// A mantissa holds at most 17 significant digits, so from 10^16 up every value is whole.
BigDouble BigDouble::Floor(const BigDouble& value) {
    if (value.mantissa_ == 0 || !value.IsFinite() || value.exponent_ >= 16) return value;
    // A negative exponent means the magnitude is below 1, so the sign alone gives the answer: 0.3
    // goes to 0 and -0.3 to -1.
    if (value.exponent_ < 0) return value.mantissa_ > 0 ? Zero : BigDouble(-1);
    return BigDouble(std::floor(value.ToDouble()));
}

BigDouble BigDouble::Ceiling(const BigDouble& value) {
    if (value.mantissa_ == 0 || !value.IsFinite() || value.exponent_ >= 16) return value;
    // The mirror of Floor: 0.3 goes to 1 and -0.3 to 0.
    if (value.exponent_ < 0) return value.mantissa_ > 0 ? One : Zero;
    return BigDouble(std::ceil(value.ToDouble()));
}

BigDouble BigDouble::Round(const BigDouble& value) {
    if (value.mantissa_ == 0 || !value.IsFinite() || value.exponent_ >= 16) return value;
    // Exponent -1 has to go on to the real rounding, since 0.7 becomes 1. Ties go to the even
    // neighbour, so 0.5 gives 0 and 2.5 gives 2.
    if (value.exponent_ < -1) return Zero;  // |value| < 0.1
    return BigDouble(text::RoundHalfToEven(value.ToDouble()));
}

double BigDouble::Log10(const BigDouble& value) {
    if (value.mantissa_ == 0) return -kInf;
    if (value.mantissa_ < 0 || std::isnan(value.mantissa_)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(value.mantissa_)) return kInf;
    // Adding the parts works far beyond double: 5 x 10^1000 gives about 1000.69897.
    return static_cast<double>(value.exponent_) + std::log10(value.mantissa_);
}

BigDouble BigDouble::PowInteger(const BigDouble& base, int64_t exponent) {
    // The exponent passes through double, so magnitudes above 2^53 may be rounded first.
    return Pow(base, static_cast<double>(exponent));
}

BigDouble BigDouble::Pow(const BigDouble& base, double exponent) {
    if (std::isnan(exponent) || base.IsNaN()) return Raw(std::numeric_limits<double>::quiet_NaN(), 0);
    // Comes after the NaN test, so NaN to the power 0 stays NaN, while zero and infinite bases
    // give 1.
    if (exponent == 0) return One;
    const bool whole = std::trunc(exponent) == exponent;
    if (base.mantissa_ < 0) {
        if (!whole) return Raw(std::numeric_limits<double>::quiet_NaN(), 0);
        // Recurses once at most, since the magnitude is positive. An odd exponent restores the
        // sign: (-2)^3 computes 8 and returns -8. An infinite exponent counts as whole, but its
        // fmod is NaN, so the result stays positive.
        const BigDouble magnitude = Pow(Abs(base), exponent);
        return std::fmod(std::fabs(exponent), 2.0) == 1.0 ? -magnitude : magnitude;
    }
    if (base.mantissa_ == 0) return exponent > 0 ? Zero : Raw(kInf, 0);
    if (std::isinf(base.mantissa_)) return exponent > 0 ? Raw(kInf, 0) : Zero;
    // Must precede the infinite exponent below, where a base of exactly 1 neither grows nor
    // shrinks.
    if (base.mantissa_ == 1 && base.exponent_ == 0) return One;
    if (std::isinf(exponent)) {
        // A base above 1 grows with a positive exponent and a base below 1 with a negative one, so
        // 0.5 to minus infinity is infinity.
        const bool grows = (Log10(base) > 0) == (exponent > 0);
        return grows ? Raw(kInf, 0) : Zero;
    }

    // base^y = mantissa^y * 10^(exponent*y); each part split into a whole power of ten and
    // a remainder so no double ever leaves its range.
    constexpr double kExponentLimit = 9.0e18;
    int64_t wholeTens = 0;
    double fracTens = 0;
    if (base.exponent_ != 0) {
        int64_t product;
        // The integer product keeps every unit of the exponent, which a double would lose above
        // 2^53.
        if (whole && std::fabs(exponent) < kExponentLimit &&
            !__builtin_mul_overflow(base.exponent_, static_cast<int64_t>(exponent), &product)) {
            wholeTens = product;
        } else {
            const double tens = static_cast<double>(base.exponent_) * exponent;
            // The limit lies below the int64_t maximum, so the cast that follows stays in range.
            if (std::fabs(tens) >= kExponentLimit) return tens > 0 ? Raw(kInf, 0) : Zero;
            // For 2500^0.5 the tens are 3 * 0.5 = 1.5, split into 1 and 0.5. The final product is
            // then about 1.5811 * 3.1623 * 10, which is 50. Floor keeps the remainder non-negative
            // for negative tens too: -1.5 splits into -2 and 0.5.
            const double floorTens = std::floor(tens);
            wholeTens = static_cast<int64_t>(floorTens);
            fracTens = tens - floorTens;
        }
    }

    BigDouble mantissaPart;
    const double logMantissa = exponent * std::log10(base.mantissa_);
    // Below 300 decimal orders std::pow stays within double and is used directly.
    if (std::fabs(logMantissa) < 300) {
        mantissaPart = BigDouble(std::pow(base.mantissa_, exponent));
    } else {
        if (std::fabs(logMantissa) >= kExponentLimit) return logMantissa > 0 ? Raw(kInf, 0) : Zero;
        // 2^10000 has a logarithm of about 3010.29996, so the mantissa is 10^0.29996, about 1.995,
        // and the exponent 3010.
        const double floorLog = std::floor(logMantissa);
        mantissaPart = Normalized(std::pow(10.0, logMantissa - floorLog), static_cast<int64_t>(floorLog));
    }
    return mantissaPart * Normalized(std::pow(10.0, fracTens), wholeTens);
}

std::ostream& operator<<(std::ostream& out, const BigDouble& value) { return out << value.ToString(); }

namespace {

template <typename Json>
void WriteJson(Json& j, const BigDouble& value) {
    j = Json::object();
    j["mantissa"] = value.Mantissa();
    j["exponent"] = value.Exponent();
}

template <typename Json>
void ReadJson(const Json& j, BigDouble& value) {
    // The target is assigned only at the very end, so a throw on bad input leaves it as it was. A
    // missing mantissa or exponent counts as 0; a null is accepted for the exponent but not for
    // the mantissa.
    if (!j.is_object()) throw Json::type_error::create(302, "a big number must be an object", &j);
    double mantissa = 0;
    if (auto it = j.find("mantissa"); it != j.end()) {
        if (it->is_number()) {
            mantissa = it->template get<double>();
        } else {
            throw Json::type_error::create(302, "mantissa must be a number", &j);
        }
    }
    int64_t exponent = 0;
    if (auto it = j.find("exponent"); it != j.end() && !it->is_null()) {
        // Tested before is_number_integer, which is also true for unsigned values; otherwise one
        // above the int64_t maximum would slip past the range check.
        if (it->is_number_unsigned()) {
            if (it->template get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                throw Json::out_of_range::create(406, "exponent out of range", &j);
            }
            exponent = it->template get<int64_t>();
        } else if (it->is_number_integer()) {
            exponent = it->template get<int64_t>();
        } else if (it->is_number_float()) {
            const double e = it->template get<double>();
            // Accepts whole exponents written as floats, such as 5.0. The negated comparison also
            // turns away NaN, and the bound keeps the cast within int64_t.
            if (!(std::fabs(e) < 9.2e18) || std::trunc(e) != e) {
                throw Json::type_error::create(302, "exponent must be a whole number", &j);
            }
            exponent = static_cast<int64_t>(e);
        } else {
            throw Json::type_error::create(302, "exponent must be a number", &j);
        }
    }
    // Stored pairs need not be normalized: mantissa 1234 with exponent 0 loads as 1.234 with
    // exponent 3.
    value = BigDouble(mantissa, exponent);
}

}  // namespace

void to_json(nlohmann::json& j, const BigDouble& value) { WriteJson(j, value); }
void from_json(const nlohmann::json& j, BigDouble& value) { ReadJson(j, value); }
void to_json(nlohmann::ordered_json& j, const BigDouble& value) { WriteJson(j, value); }
void from_json(const nlohmann::ordered_json& j, BigDouble& value) { ReadJson(j, value); }

}  // namespace engine
