#pragma once
// BigDouble: a number far beyond double's range, kept as a double mantissa and a 64-bit
// base-10 exponent. Normalised so that 1 <= |mantissa| < 10, or both are 0; NaN and the
// infinities keep exponent 0. Arithmetic is only as precise as the mantissa (~16 digits),
// which is what idle-game numbers need: a boss at world 20,000 has about 10^357 health.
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
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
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
    // Strict: the whole text must be a number: [sign]digits[.digits][(e|E)[sign]digits],
    // or "NaN", "Infinity", "-Infinity". No white space.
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

    friend BigDouble operator+(const BigDouble& a, const BigDouble& b);
    friend BigDouble operator-(const BigDouble& a, const BigDouble& b) { return a + (-b); }
    friend BigDouble operator*(const BigDouble& a, const BigDouble& b);
    friend BigDouble operator/(const BigDouble& a, const BigDouble& b);
    BigDouble& operator+=(const BigDouble& o) { return *this = *this + o; }
    BigDouble& operator-=(const BigDouble& o) { return *this = *this - o; }
    BigDouble& operator*=(const BigDouble& o) { return *this = *this * o; }
    BigDouble& operator/=(const BigDouble& o) { return *this = *this / o; }

    // NaN compares unordered and unequal, as with double.
    friend bool operator==(const BigDouble& a, const BigDouble& b) {
        return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
    }
    friend std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b);

    friend std::ostream& operator<<(std::ostream& out, const BigDouble& value);

private:
    struct RawTag {};
    constexpr BigDouble(double mantissa, int64_t exponent, RawTag) : mantissa_(mantissa), exponent_(exponent) {}
    static constexpr BigDouble Raw(double mantissa, int64_t exponent) { return BigDouble(mantissa, exponent, RawTag{}); }
    static BigDouble Normalized(double mantissa, int64_t exponent);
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
// (what a non-finite value is written as) reads as NaN.
void to_json(nlohmann::json& j, const BigDouble& value);
void from_json(const nlohmann::json& j, BigDouble& value);
void to_json(nlohmann::ordered_json& j, const BigDouble& value);
void from_json(const nlohmann::ordered_json& j, BigDouble& value);

}  // namespace engine
