#pragma once
// BigDouble: a number far beyond double's range, kept as a double mantissa and a 64-bit
// base-10 exponent. Normalised so that 1 <= |mantissa| < 10, or both are 0; NaN and the
// infinities keep exponent 0. Arithmetic is only as precise as the mantissa (~16 digits),
// which is what idle-game numbers need: a boss at world 20,000 has about 10^357 health.
//
// Within the exact range (both values below 10^15 in size and above 10^-15) +, -, * and /
// are plain double arithmetic on ToDouble(), so whole numbers add, subtract, multiply
// and compare exactly: eleven kills of 2 gold make exactly 22, and a balance of 22 can
// spend 22. Beyond that range the mantissas are combined and normalised.
//
// A big number means what it prints: its mantissa's shortest round-trip digits times
// 10^exponent. Built from a double it takes that double's shortest digits, so
// BigDouble(997).ToString() == "997" and BigDouble(d).ToDouble() == d for every double
// of up to 15 significant digits (others come back within one unit in the last place).
//
// Text form (ToString): exponents -6..20 are written as plain digits ("123.45",
// "0.000001"), others as mantissa, "E", sign and exponent ("1.5E+357", "2E-7").
// Parse(x.ToString()) == x exactly.
// JSON form: {"mantissa": 1.5, "exponent": 357}.
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class BigDouble {
public:
    constexpr BigDouble() = default;
    BigDouble(double value);  // NOLINT(google-explicit-constructor): numbers mix freely
    BigDouble(float value) : BigDouble(static_cast<double>(value)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    BigDouble(T value) : BigDouble(FromInteger(value)) {}
    // mantissa x 10^exponent, normalised.
    BigDouble(double mantissa, int64_t exponent);

    static const BigDouble Zero;
    static const BigDouble One;

    double Mantissa() const { return mantissa_; }
    int64_t Exponent() const { return exponent_; }

    bool IsZero() const { return mantissa_ == 0; }
    bool IsFinite() const;
    bool IsNaN() const;
    bool IsInfinity() const;
    bool IsNegative() const { return mantissa_ < 0; }

    // Saturating: a finite value too large for the type gives its largest finite value
    // (with the sign); one too small gives 0. Infinities and NaN pass through.
    double ToDouble() const;
    float ToFloat() const;

    std::string ToString() const;
    // Strict: the whole text must be a finite number: [sign]digits[.digits][(e|E)[sign]digits].
    // No white space. "NaN" and "Infinity" (what ToString writes for them) are not numbers
    // here, so a saved value can never load as one.
    static std::optional<BigDouble> Parse(std::string_view text);
    // Forgiving: bad text gives 0.
    static BigDouble ParseOrZero(std::string_view text);

    // base^exponent without overflowing double on the way.
    static BigDouble Pow(const BigDouble& base, double exponent);
    template <std::integral I>
    static BigDouble Pow(const BigDouble& base, I exponent) {
        return PowInteger(base, static_cast<int64_t>(exponent));
    }
    static double Log10(const BigDouble& value);

    static BigDouble Abs(const BigDouble& value);
    static BigDouble Min(const BigDouble& a, const BigDouble& b);
    static BigDouble Max(const BigDouble& a, const BigDouble& b);
    static BigDouble Floor(const BigDouble& value);
    static BigDouble Ceiling(const BigDouble& value);
    // Nearest whole number, ties to even (like .NET Math.Round): 2.5 -> 2, 3.5 -> 4.
    static BigDouble Round(const BigDouble& value);

    BigDouble operator-() const { return Raw(-mantissa_, exponent_); }
    BigDouble operator+() const { return *this; }

    // The common cases are inline; zeros, infinities, NaN and renormalising after
    // cancellation take the out-of-line paths.
    friend BigDouble operator+(const BigDouble& a, const BigDouble& b) {
        if (a.mantissa_ == 0) return b;
        if (b.mantissa_ == 0) return a;
        if (!std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_)) return Raw(a.mantissa_ + b.mantissa_, 0);
        if (InExactRange(a) && InExactRange(b)) return FromDouble(a.ToDouble() + b.ToDouble());
        const bool aHigher = a.exponent_ >= b.exponent_;
        const BigDouble& hi = aHigher ? a : b;
        const BigDouble& lo = aHigher ? b : a;
        const uint64_t diff = static_cast<uint64_t>(hi.exponent_) - static_cast<uint64_t>(lo.exponent_);
        if (diff > kMaxDigits) return hi;  // the smaller one is below the mantissa's precision
        const double m = hi.mantissa_ + lo.mantissa_ / kSmallPow10[diff];
        const double am = std::fabs(m);
        if (am >= 1 && am < 100 && hi.exponent_ < INT64_MAX) {
            const bool carry = am >= 10;
            return Raw(carry ? m / 10 : m, hi.exponent_ + carry);
        }
        return Normalized(m, hi.exponent_);  // cancellation
    }
    friend BigDouble operator-(const BigDouble& a, const BigDouble& b) { return a + (-b); }
    friend BigDouble operator*(const BigDouble& a, const BigDouble& b) {
        int64_t e;
        if (!std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_) || a.mantissa_ == 0 || b.mantissa_ == 0 ||
            __builtin_add_overflow(a.exponent_, b.exponent_, &e)) {
            return MultiplySpecial(a, b);
        }
        if (InExactRange(a) && InExactRange(b)) return FromDouble(a.ToDouble() * b.ToDouble());
        const double m = a.mantissa_ * b.mantissa_;  // |m| in [1, 100)
        const bool carry = std::fabs(m) >= 10;
        if (carry && e == INT64_MAX) return Normalized(m, e);
        return Raw(carry ? m / 10 : m, e + carry);
    }
    friend BigDouble operator/(const BigDouble& a, const BigDouble& b) {
        int64_t e;
        if (!std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_) || a.mantissa_ == 0 || b.mantissa_ == 0 ||
            __builtin_sub_overflow(a.exponent_, b.exponent_, &e)) {
            return DivideSpecial(a, b);
        }
        if (InExactRange(a) && InExactRange(b)) return FromDouble(a.ToDouble() / b.ToDouble());
        const double m = a.mantissa_ / b.mantissa_;  // |m| in (0.1, 10)
        const bool borrow = std::fabs(m) < 1;
        if (borrow && e == INT64_MIN) return Normalized(m, e);
        return Raw(borrow ? m * 10 : m, e - borrow);
    }
    BigDouble& operator+=(const BigDouble& o) { return *this = *this + o; }
    BigDouble& operator-=(const BigDouble& o) { return *this = *this - o; }
    BigDouble& operator*=(const BigDouble& o) { return *this = *this * o; }
    BigDouble& operator/=(const BigDouble& o) { return *this = *this / o; }

    // NaN compares unordered and unequal, as with double.
    friend bool operator==(const BigDouble& a, const BigDouble& b) {
        return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
    }
    friend std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b) {
        if (!std::isfinite(a.mantissa_) || !std::isfinite(b.mantissa_)) return CompareSpecial(a, b);
        const int sa = (a.mantissa_ > 0) - (a.mantissa_ < 0);
        const int sb = (b.mantissa_ > 0) - (b.mantissa_ < 0);
        if (sa != sb) return sa <=> sb;
        if (a.exponent_ != b.exponent_) {
            return sa > 0 ? a.exponent_ <=> b.exponent_ : b.exponent_ <=> a.exponent_;
        }
        return a.mantissa_ <=> b.mantissa_;
    }

    friend std::ostream& operator<<(std::ostream& out, const BigDouble& value);

private:
    struct RawTag {};
    constexpr BigDouble(double mantissa, int64_t exponent, RawTag) : mantissa_(mantissa), exponent_(exponent) {}
    static constexpr BigDouble Raw(double mantissa, int64_t exponent) { return BigDouble(mantissa, exponent, RawTag{}); }
    static constexpr uint64_t kMaxDigits = 17;
    static constexpr double kSmallPow10[kMaxDigits + 1] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    // Values whose ToDouble is exact for every whole number (below 10^15) and not tiny.
    static constexpr int64_t kExactMaxExponent = 14;
    static constexpr int64_t kExactMinExponent = -15;
    static constexpr bool InExactRange(const BigDouble& x) {
        return x.exponent_ <= kExactMaxExponent && x.exponent_ >= kExactMinExponent;
    }
    static BigDouble Normalized(double mantissa, int64_t exponent);
    static BigDouble MultiplySpecial(const BigDouble& a, const BigDouble& b);
    static BigDouble DivideSpecial(const BigDouble& a, const BigDouble& b);
    static std::partial_ordering CompareSpecial(const BigDouble& a, const BigDouble& b);
    static BigDouble FromDouble(double value);
    static BigDouble FromWhole(uint64_t magnitude, bool negative);
    static BigDouble FromSigned(int64_t value);
    static BigDouble FromUnsigned(uint64_t value);
    template <std::integral T>
    static BigDouble FromInteger(T value) {
        if constexpr (std::is_signed_v<T>) {
            return FromSigned(static_cast<int64_t>(value));
        } else {
            return FromUnsigned(static_cast<uint64_t>(value));
        }
    }
    static BigDouble PowInteger(const BigDouble& base, int64_t exponent);

    double mantissa_ = 0;
    int64_t exponent_ = 0;
};

inline constexpr BigDouble BigDouble::Zero = BigDouble::Raw(0, 0);
inline constexpr BigDouble BigDouble::One = BigDouble::Raw(1, 0);

// JSON form for both nlohmann::json and the order-keeping nlohmann::ordered_json.
// Reading accepts an unnormalised mantissa; a missing field counts as 0; a null mantissa
// (what a non-finite value is written as) is refused like any other bad field.
void to_json(nlohmann::json& j, const BigDouble& value);
void from_json(const nlohmann::json& j, BigDouble& value);
void to_json(nlohmann::ordered_json& j, const BigDouble& value);
void from_json(const nlohmann::ordered_json& j, BigDouble& value);

}  // namespace engine
