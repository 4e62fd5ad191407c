/*
 * Checks BigDouble, a number held as a decimal mantissa and a 64-bit exponent, against plain
 * double and integer arithmetic where those can hold the result, and against written-out powers of
 * ten where they cannot. Tests share only two constants and a relative-error helper; each builds
 * its own values, and random ones come from fixed seeds, so a failure can be repeated. Equality is
 * exact where the result must be the same number, while powers and long sums get a tolerance. Text
 * and JSON forms are checked in both directions, along with input the readers must refuse.
 */
#include "engine/data/BigDouble.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/data/CommaLocale.h"

namespace engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// |actual / expected - 1| <= tolerance, however large or small the numbers are.
::testing::AssertionResult Near(const BigDouble& actual, const BigDouble& expected, double tolerance) {
    // Dividing before converting keeps the check inside double's range: two values near 1e1213
    // cannot be converted themselves, but their quotient is close to 1. An expected value of zero
    // gives infinity or NaN, and both fail the comparison below.
    const double ratio = (actual / expected).ToDouble();
    if (std::fabs(ratio - 1) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

TEST(BigDouble, NormalisesOnConstruction) {
    // A nonzero mantissa has a magnitude in [1, 10), and zero is stored as 0 with exponent 0
    // whatever exponent was given. So (0.05, 10) becomes 5e-2 * 1e10 = (5, 8), and (-12345, -400)
    // moves the point four places to give (-1.2345, -396).
    const struct {
        BigDouble value;
        double mantissa;
        int64_t exponent;
    } cases[] = {
        {BigDouble(0), 0, 0},
        {BigDouble(-0.0), 0, 0},
        {BigDouble(1), 1, 0},
        {BigDouble(-250), -2.5, 2},
        {BigDouble(0.001), 1, -3},
        {BigDouble(1e308), 1, 308},
        {BigDouble(2.5e-320), 2.5, -320},  // subnormal double
        {BigDouble(int64_t{1} << 40), 1.099511627776, 12},
        {BigDouble(15, 2), 1.5, 3},
        {BigDouble(0.05, 10), 5, 8},
        {BigDouble(-12345.0, -400), -1.2345, -396},
        {BigDouble(0, 77), 0, 0},
    };
    for (const auto& c : cases) {
        // Without the trace, a failure would name the line in the loop but not the row that caused
        // it.
        SCOPED_TRACE(c.value.ToString());
        EXPECT_DOUBLE_EQ(c.value.Mantissa(), c.mantissa);
        EXPECT_EQ(c.value.Exponent(), c.exponent);
    }
    // The table cannot catch a surviving minus sign, because -0.0 and 0 compare equal as doubles.
    EXPECT_FALSE(BigDouble(-0.0).IsNegative());
    EXPECT_EQ(BigDouble(2.5f).Mantissa(), 2.5);
    EXPECT_EQ(BigDouble(7u), BigDouble(7));
    EXPECT_TRUE(BigDouble::Zero.IsZero());
    EXPECT_EQ(BigDouble::One, 1);
}

TEST(BigDouble, ArithmeticMatchesDoubleInsideItsRange) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    // With powers up to 140 either way, products stay below 1e282, so the double results used as
    // reference do not overflow.
    std::uniform_int_distribution<int> exponent(-140, 140);
    for (int i = 0; i < 5000; ++i) {
        const double a = mantissa(rng) * std::pow(10.0, exponent(rng));
        const double b = mantissa(rng) * std::pow(10.0, exponent(rng));
        const BigDouble x(a), y(b);
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        ASSERT_NEAR((x * y).ToDouble() / (a * b), 1.0, 1e-15);
        ASSERT_NEAR((x / y).ToDouble() / (a / b), 1.0, 1e-15);
        const double sum = a + b;
        // A nearly cancelled sum still carries the rounding errors of its much larger operands, so
        // a relative bound on it would fail even when every step was accurate.
        if (std::fabs(sum) > 1e-6 * std::max(std::fabs(a), std::fabs(b))) {  // away from cancellation
            ASSERT_NEAR((x + y).ToDouble() / sum, 1.0, 1e-12);
            ASSERT_NEAR((x - (-y)).ToDouble() / sum, 1.0, 1e-12);
        }
        ASSERT_EQ(x < y, a < b);
        ASSERT_EQ(x == y, a == b);
    }
}

TEST(BigDouble, ArithmeticBeyondDoubleRange) {
    const BigDouble huge(1, 400);
    EXPECT_EQ(BigDouble(1e300) * BigDouble(1e300), BigDouble(1, 600));
    EXPECT_EQ(BigDouble(1, -400) / BigDouble(1, 400), BigDouble(1, -800));
    EXPECT_EQ(huge + BigDouble(1, 399), BigDouble(1.1, 400));
    EXPECT_EQ(huge + 1, huge);                    // far below the mantissa's precision
    EXPECT_EQ(huge - huge, BigDouble::Zero);
    // 1e400 - 9.99e399 = 0.01e399 = 1e397. The leading digits cancel, which magnifies the rounding
    // in 9.99, so this needs a tolerance where the sums above are exact.
    EXPECT_TRUE(Near(huge - BigDouble(9.99, 399), BigDouble(1, 397), 1e-12));
    EXPECT_EQ(huge * 2, BigDouble(2, 400));
    EXPECT_EQ(3 * huge, BigDouble(3, 400));
    EXPECT_EQ(huge / 4, BigDouble(2.5, 399));
    // 2 / 4e500 = 0.5e-500, which normalises to 5e-501.
    EXPECT_EQ(2.0 / BigDouble(4, 500), BigDouble(5, -501));

    BigDouble total = 0;
    for (int i = 0; i < 1000; ++i) total += BigDouble(1.5, 300);
    EXPECT_TRUE(Near(total, BigDouble(1.5, 303), 1e-13));
    total *= huge;
    total /= BigDouble(1.5, 703);
    total -= 1;
    // The total went from 1.5e303 to 1.5e703, then to about 1, so after subtracting 1 only the
    // accumulated rounding is left.
    EXPECT_LT(BigDouble::Abs(total), BigDouble(1, -12));

    // Division by zero and exponent overflow follow double's rules.
    EXPECT_TRUE((huge / 0).IsInfinity());
    EXPECT_TRUE((BigDouble(0) / 0).IsNaN());
    // The exponents add up to more than int64_t can hold. The result has to saturate to infinity,
    // or to zero at the low end, because a wrapped exponent would turn a huge product into a tiny
    // one.
    EXPECT_TRUE((BigDouble(1, INT64_MAX - 1) * BigDouble(1, 10)).IsInfinity());
    EXPECT_TRUE((BigDouble(1, INT64_MIN + 1) * BigDouble(1, -10)).IsZero());
}

TEST(BigDouble, ComparesAcrossSignsExponentsAndSpecials) {
    const BigDouble big(1, 400), tiny(1, -400), negBig(-1, 400), negTiny(-1, -400);
    EXPECT_GT(big, 1);
    EXPECT_GT(big, BigDouble(9.99, 399));
    EXPECT_GT(tiny, 0);
    EXPECT_LT(tiny, 1);
    // Sign decides before exponent, and between two negatives the larger exponent means the
    // smaller number.
    EXPECT_LT(negBig, 0);
    EXPECT_LT(negBig, negTiny);  // -1e400 < -1e-400
    EXPECT_GT(negTiny, negBig);
    EXPECT_LT(negTiny, tiny);
    EXPECT_EQ(BigDouble(10), BigDouble(1, 1));
    EXPECT_NE(BigDouble(10), BigDouble(1, 2));
    EXPECT_GE(BigDouble(1), 1);
    EXPECT_LE(BigDouble::Zero, 0);
    EXPECT_TRUE(0 < big);  // plain number on the left

    const BigDouble inf(kInf), nan(kNaN);
    // Infinity ranks above even a finite value with the largest possible exponent, so no exponent
    // can stand in for it.
    EXPECT_GT(inf, BigDouble(9, INT64_MAX));
    EXPECT_LT(-inf, BigDouble(-9, INT64_MAX));
    // NaN is unordered as in double: each comparison with it is false except !=.
    EXPECT_FALSE(nan < 1);
    EXPECT_FALSE(nan > 1);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);

    EXPECT_EQ(BigDouble::Max(big, tiny), big);
    EXPECT_EQ(BigDouble::Min(big, negTiny), negTiny);
    EXPECT_EQ(BigDouble::Abs(negBig), big);
    EXPECT_EQ(-negBig, big);
}

TEST(BigDouble, FloorCeilingAndRound) {
    // Round sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, 12.5 gives 12. Floor and
    // Ceiling must still notice a tiny fraction, so -1e-300 floors to -1 and 1e-400 has ceiling 1
    // even though it is too small for a double.
    const struct {
        BigDouble value;
        double floor, ceiling, round;
    } cases[] = {
        {2.5, 2, 3, 2},     {3.5, 3, 4, 4},     {12.5, 12, 13, 12},  {13.5, 13, 14, 14},
        {-2.5, -3, -2, -2}, {0.3, 0, 1, 0},     {-0.3, -1, 0, 0},    {0.7, 0, 1, 1},
        {0.5, 0, 1, 0},     {0.0007, 0, 1, 0},  {-1e-300, -1, 0, 0}, {1234567.89, 1234567, 1234568, 1234568},
        {BigDouble(1, -400), 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(BigDouble::Floor(c.value), c.floor);
        EXPECT_EQ(BigDouble::Ceiling(c.value), c.ceiling);
        EXPECT_EQ(BigDouble::Round(c.value), c.round);
    }
    // At this size a value has no fractional digits left, so it must come back unchanged; a detour
    // through double would clamp it to about 1.8e308.
    const BigDouble huge(1.2345, 400);
    EXPECT_EQ(BigDouble::Floor(huge), huge);
    EXPECT_EQ(BigDouble::Ceiling(-huge), -huge);
    EXPECT_EQ(BigDouble::Round(huge), huge);
}

TEST(BigDouble, PowStaysFiniteForHugeExponents) {
    EXPECT_EQ(BigDouble::Pow(2, 10).ToDouble(), 1024.0);
    EXPECT_EQ(BigDouble::Pow(BigDouble(3), 4), 81);
    EXPECT_EQ(BigDouble::Pow(10, 357), BigDouble(1, 357));
    // 20000 * log10(1.15) is about 1213.957, so the result is 10^0.957, or 9.05, times 1e1213. An
    // error in the logarithm is multiplied by the power, which is why large powers get looser
    // bounds than the square root of 2.
    EXPECT_TRUE(Near(BigDouble::Pow(1.15, 20000), BigDouble(9.05330334306296680, 1213), 1e-11));
    EXPECT_TRUE(Near(BigDouble::Pow(0.5, 2000), BigDouble(8.70980981621721668, -603), 1e-12));
    EXPECT_TRUE(Near(BigDouble::Pow(1.07, 12345.5), BigDouble(5.72041336641789353, 362), 1e-11));
    EXPECT_TRUE(Near(BigDouble::Pow(BigDouble(1.5, 100), 3.5), BigDouble(4.13351394094661304, 350), 1e-12));
    EXPECT_TRUE(Near(BigDouble::Pow(3, -700), BigDouble(1.03543227065814320, -334), 1e-12));
    EXPECT_TRUE(Near(BigDouble::Pow(2, 0.5), std::sqrt(2.0), 1e-15));
    // 1.0 / 3 is not exactly a third, and over an exponent of 300 that alone shifts the result by
    // about 1e-14, so the tolerance must stay above that.
    EXPECT_TRUE(Near(BigDouble::Pow(BigDouble(1, 300), 1.0 / 3), BigDouble(1, 100), 1e-13));

    EXPECT_EQ(BigDouble::Pow(BigDouble(5, 999), 0), 1);
    EXPECT_EQ(BigDouble::Pow(0, 2), 0);
    EXPECT_TRUE(BigDouble::Pow(0, -1).IsInfinity());
    // A negative base works only with a whole power, whose parity sets the sign; a fractional
    // power has no real result and gives NaN.
    EXPECT_EQ(BigDouble::Pow(-2, 3), -8);
    EXPECT_EQ(BigDouble::Pow(-2, 2), 4);
    EXPECT_TRUE(BigDouble::Pow(-2, 0.5).IsNaN());
    // Tripling 4e18 gives 1.2e19, past int64_t's limit of about 9.2e18, so the exponent product
    // must saturate before it is stored as an integer.
    EXPECT_TRUE(BigDouble::Pow(BigDouble(1, 4'000'000'000'000'000'000), 3).IsInfinity());
    EXPECT_TRUE(BigDouble::Pow(BigDouble(1, -4'000'000'000'000'000'000), 3).IsZero());
    EXPECT_TRUE(BigDouble::Pow(2, 1e300).IsInfinity());
    EXPECT_TRUE(BigDouble::Pow(2, -1e300).IsZero());
}

TEST(BigDouble, Log10) {
    // The logarithm is the exponent plus log10 of the mantissa; for a mantissa of 1 the second
    // part is 0, so the answer is exact.
    EXPECT_EQ(BigDouble::Log10(BigDouble(1, 357)), 357.0);
    EXPECT_DOUBLE_EQ(BigDouble::Log10(BigDouble(2.5, -7)), -7 + std::log10(2.5));
    EXPECT_EQ(BigDouble::Log10(BigDouble::Zero), -kInf);
    EXPECT_TRUE(std::isnan(BigDouble::Log10(-1)));
}

TEST(BigDouble, ConversionsSaturate) {
    // A finite value too large for the target clamps to the largest finite number of its sign;
    // infinity is the input that yields infinity. Values too small become 0.
    constexpr double dmax = std::numeric_limits<double>::max();
    constexpr float fmax = std::numeric_limits<float>::max();
    EXPECT_EQ(BigDouble(1, 400).ToDouble(), dmax);
    EXPECT_EQ(BigDouble(-1, 400).ToDouble(), -dmax);
    // The exponent 308 also occurs in valid doubles, so the exponent alone cannot decide this
    // case: 9.99e308 exceeds the maximum of about 1.8e308.
    EXPECT_EQ(BigDouble(9.99, 308).ToDouble(), dmax);
    EXPECT_EQ(BigDouble(1, -400).ToDouble(), 0.0);
    EXPECT_EQ(BigDouble(1, 308).ToDouble(), 1e308);
    EXPECT_EQ(BigDouble(5e-324).ToDouble(), 5e-324);
    EXPECT_EQ(BigDouble(1e39).ToFloat(), fmax);
    EXPECT_EQ(BigDouble(-1, 50).ToFloat(), -fmax);
    EXPECT_EQ(BigDouble(3.5).ToFloat(), 3.5f);
    EXPECT_EQ(BigDouble(1, -60).ToFloat(), 0.0f);
    EXPECT_EQ(BigDouble(kInf).ToDouble(), kInf);
    EXPECT_TRUE(std::isnan(BigDouble(kNaN).ToFloat()));
}

TEST(BigDouble, KeepsEveryPlainDoubleExactly) {
    for (int i = -1000; i <= 100000; ++i) ASSERT_EQ(BigDouble(i).ToDouble(), i);
    EXPECT_EQ(BigDouble(INT64_MAX).ToDouble(), 9223372036854775807.0);
    EXPECT_EQ(BigDouble(997).ToString(), "997");
    EXPECT_EQ(BigDouble::Parse("123.45")->ToDouble(), 123.45);
    // Any double of up to 15 significant digits comes back bit for bit...
    std::mt19937_64 rng(3);
    // Fifteen digits scaled by at most 1e290 stay below 1e305, and the smallest value is 1e-300,
    // so the samples avoid both overflow and subnormals.
    std::uniform_int_distribution<int> digitCount(1, 15), scale(-300, 290);
    for (int i = 0; i < 50000; ++i) {
        std::string text;
        for (int n = digitCount(rng); n > 0; --n) text.push_back(static_cast<char>('1' + rng() % 9));
        text.push_back('e');
        text.append(std::to_string(scale(rng)));
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        ASSERT_EQ(BigDouble(value).ToDouble(), value) << text;
        ASSERT_EQ(BigDouble(-value).ToDouble(), -value) << text;
    }
    // ...and every other one to within a unit in the last place: a [1, 10) mantissa cannot
    // hold every 17-digit double.
    for (int i = 0; i < 50000; ++i) {
        // Random bits reach the whole range of double exponents, but also produce NaN, infinities
        // and tiny values. Those are skipped, since subnormals have fewer significant bits and the
        // relative bound would not apply to them.
        const double value = std::bit_cast<double>(rng());
        if (!std::isfinite(value) || std::fabs(value) < 1e-300) continue;
        // The bound sits just above 2^-52, about 2.22e-16, the spacing of doubles relative to a
        // power of two.
        ASSERT_LE(std::fabs(BigDouble(value).ToDouble() / value - 1), 2.3e-16) << value;
    }
}

TEST(BigDouble, TextFormSwitchesToExponentOutsideMinusSixToTwenty) {
    // The pairs 1e20 and 1e21, and 0.000001 and 1e-7, straddle the two switch points. The exponent
    // decides, not the digit count: 1.5e-6 stays plain, and a 17-digit mantissa at exponent 20 is
    // padded with four zeros.
    const struct {
        BigDouble value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {123.45, "123.45"},
        {0.1, "0.1"},
        {1e20, "100000000000000000000"},
        {BigDouble(1.2345678901234567, 20), "123456789012345670000"},
        {1e21, "1E+21"},
        {1.5e21, "1.5E+21"},
        {0.000001, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1E-7"},
        {BigDouble(1.5, 357), "1.5E+357"},
        {BigDouble(-2.25, -400), "-2.25E-400"},
        {BigDouble(1.2345678901234567, 1000), "1.2345678901234567E+1000"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToString(), c.text);
        const auto parsed = BigDouble::Parse(c.text);
        if (!c.value.IsFinite()) {
            EXPECT_FALSE(parsed.has_value());  // written, but never read back as a number
            continue;
        }
        // A failed ASSERT leaves the test here, so the empty optional is not dereferenced below.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.value);
    }
}

TEST(BigDouble, StrictParserAcceptsOnlyNumbers) {
    // Input need not be normalised: 0.00015E-5 is 1.5e-4 * 1e-5 = 1.5e-9. Leading zeros, a plus
    // sign and a bare point on either side of the digits are all accepted.
    const struct {
        const char* text;
        BigDouble value;
    } accepted[] = {
        {"0", 0},
        {"-0", 0},
        {"+2", 2},
        {"1.5E+357", BigDouble(1.5, 357)},
        {"1.5e357", BigDouble(1.5, 357)},
        {"15E+356", BigDouble(1.5, 357)},
        {"0.00015E-5", BigDouble(1.5, -9)},
        {"0000123.4500", 123.45},
        {".5", 0.5},
        {"5.", 5},
        {"1e-400", BigDouble(1, -400)},
        {"99999999999999999999", BigDouble(1, 20)},  // rounds up into the next power
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        const auto parsed = BigDouble::Parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.value);
    }
    // The whole string must be a number, so stray spaces and trailing characters are refused. In
    // 10e9223372036854775807 the written exponent still fits int64_t, but normalising 10 to 1
    // would add one more and overflow it.
    for (const char* bad : {"", " 1", "1 ", "abc", "1e", "1e+", "1.2.3", "1e5.5", "--1", "1,5", "e5", ".", "-",
                            "0x10", "inf", "1e99999999999999999999", "10e9223372036854775807", "NaN",
                            "-NaN", "Infinity", "-Infinity", "+Infinity"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BigDouble::Parse(bad).has_value());
        EXPECT_EQ(BigDouble::ParseOrZero(bad), BigDouble::Zero);
    }
    EXPECT_EQ(BigDouble::ParseOrZero("2E+5"), 200000);
}

TEST(BigDouble, TextRoundTripIsExact) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int64_t> wide(-1'000'000, 1'000'000);
    // This range crosses both switch points of the text form, so the loop alternates between
    // mostly plain notation and, through the wide range, mostly exponent notation.
    std::uniform_int_distribution<int64_t> plain(-8, 22);
    for (int i = 0; i < 20000; ++i) {
        const int64_t exponent = i % 2 ? wide(rng) : plain(rng);
        const BigDouble value(i % 3 ? mantissa(rng) : -mantissa(rng), exponent);
        const std::string text = value.ToString();
        const auto back = BigDouble::Parse(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Mantissa and exponent are compared separately and exactly, so the text must carry every
        // bit of the mantissa.
        ASSERT_EQ(back->Mantissa(), value.Mantissa()) << text;
        ASSERT_EQ(back->Exponent(), value.Exponent()) << text;
    }
}

TEST(BigDouble, JsonFormIsMantissaAndExponent) {
    // ordered_json keeps the order in which keys were added, while the plain json type below sorts
    // them, so the same value prints its fields in a different order.
    nlohmann::ordered_json j = BigDouble(1.5, 357);
    EXPECT_EQ(j.dump(), R"({"mantissa":1.5,"exponent":357})");
    EXPECT_EQ(nlohmann::json(BigDouble(-2, -3)).dump(), R"({"exponent":-3,"mantissa":-2.0})");

    // A missing field reads as 0, so an empty object is zero. An exponent written as 3.0 is
    // accepted because it is whole.
    const struct {
        const char* json;
        BigDouble value;
    } cases[] = {
        {R"({"mantissa":1.5,"exponent":357})", BigDouble(1.5, 357)},
        {R"({"exponent":356,"mantissa":15})", BigDouble(1.5, 357)},  // unnormalised, any order
        {R"({"mantissa":2.5})", 2.5},
        {R"({"mantissa":1,"exponent":3.0})", 1000},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(nlohmann::ordered_json::parse(c.json).get<BigDouble>(), c.value);
    }
    // Refused are non-objects, null or text in a numeric field, and exponents that are fractional
    // or beyond int64_t, such as 2^64 - 1. Each must raise the library's own exception type, so a
    // caller can handle them with one catch.
    for (const char* bad : {R"(5)", R"({"mantissa":null,"exponent":0})", R"({"mantissa":"1"})", R"({"mantissa":1,"exponent":2.5})",
                            R"({"mantissa":1,"exponent":"3"})", R"({"mantissa":1,"exponent":1e300})",
                            R"({"mantissa":1,"exponent":18446744073709551615})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(nlohmann::ordered_json::parse(bad).get<BigDouble>(), nlohmann::json::exception);
    }
}

TEST(BigDouble, TextIgnoresTheLocale) {
    // Text that followed a decimal comma would come out as 1234,5, a form Parse refuses, so
    // numbers written under one locale could not be read back.
    testing::CommaCppLocale cpp;
    testing::CommaCLocale c;  // may not be installed; the C++ one always is
    EXPECT_EQ(BigDouble(1234.5).ToString(), "1234.5");
    EXPECT_EQ(BigDouble(1.5, 357).ToString(), "1.5E+357");
    EXPECT_EQ(BigDouble::Parse("2.5E+400"), BigDouble(2.5, 400));
    EXPECT_EQ(nlohmann::ordered_json(BigDouble(2.5)).dump(), R"({"mantissa":2.5,"exponent":0})");
}


// Whole amounts within double's exact range add, take away, multiply and compare as
// the integers they are; nothing drifts to 21.999999999999996.
TEST(BigDouble, WholeNumbersStayExactInTheExactRange) {
    BigDouble gold = 0;
    for (int i = 0; i < 11; ++i) gold += 2;
    EXPECT_EQ(gold.ToString(), "22");
    EXPECT_EQ(gold, BigDouble(22));
    EXPECT_TRUE(gold >= BigDouble(22));
    EXPECT_EQ(gold - 22, BigDouble::Zero);

    const struct {
        int64_t step;
        int count;
    } sums[] = {{1, 1000}, {3, 777}, {7, 10'000}, {13, 12'345}, {999'999, 1000}};
    for (const auto& c : sums) {
        SCOPED_TRACE(c.step);
        // Counting up and down by the same step exposes drift in both directions: down has to end
        // on exactly zero, not on a tiny remainder.
        BigDouble sum = 0, down = c.step * c.count;
        for (int i = 0; i < c.count; ++i) {
            sum += c.step;
            down -= c.step;
        }
        EXPECT_EQ(sum, BigDouble(c.step * c.count));
        EXPECT_EQ(sum.ToString(), std::to_string(c.step * c.count));
        EXPECT_TRUE(down.IsZero());
    }
    EXPECT_EQ((BigDouble(3) * 11).ToString(), "33");
    EXPECT_EQ((BigDouble(33) / 3).ToString(), "11");
    // The expected value is double's own sum, slightly above 0.3, so comparing with BigDouble(0.3)
    // would be a different test.
    EXPECT_EQ(BigDouble(0.1) + BigDouble(0.2), BigDouble(0.1 + 0.2));  // as double does it

    // Random whole numbers below 10^15 agree with integer arithmetic.
    std::mt19937_64 rng(7);
    // Two operands of at most 499'999'999'999'999 sum to less than 10^15, so the sum stays in the
    // range where exactness is promised.
    std::uniform_int_distribution<int64_t> n(0, 499'999'999'999'999);
    for (int i = 0; i < 20000; ++i) {
        const int64_t x = n(rng), y = n(rng);
        ASSERT_EQ(BigDouble(x) + BigDouble(y), BigDouble(x + y)) << x << " + " << y;
        ASSERT_EQ(BigDouble(x) - BigDouble(y), BigDouble(x - y)) << x << " - " << y;
        ASSERT_EQ(BigDouble(x) < BigDouble(y), x < y);
        // Factors below 3e7 keep the product below 9e14, inside the same limit.
        const int64_t s = x % 30'000'000, t = y % 30'000'000;
        ASSERT_EQ(BigDouble(s) * BigDouble(t), BigDouble(s * t)) << s << " * " << t;
    }
    // Beyond the exact range the mantissa path still carries the magnitude.
    EXPECT_EQ(BigDouble(1, 30) + BigDouble(1, 30), BigDouble(2, 30));
    // 5e14 + 5e14 gives a mantissa of 10, which must be carried into the exponent to give 1e15.
    EXPECT_EQ(BigDouble(5, 14) + BigDouble(5, 14), BigDouble(1, 15));
}

}  // namespace
}  // namespace engine
