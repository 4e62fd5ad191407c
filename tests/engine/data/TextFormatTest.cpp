/*
 * Pins down the exact text that the number formatters produce and the input that the parsers
 * accept or refuse. Most tests walk a table of inputs and expected results, with a scoped trace
 * naming the row that failed. The formatters deliberately disagree on rounding, so the same value
 * can have different correct answers in different tables. Parsers report bad text as an empty
 * optional. The last two tests run one shared set of checks while a comma-decimal locale is in
 * force, to show that the results do not depend on it.
 */
#include "engine/data/TextFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "engine/data/CommaLocale.h"

namespace engine::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so it can appear in a table only where the expected result
// is text; the parse of "NaN" is checked with isnan instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TextFormat, IntegersParseWithWhiteSpaceAndSignOnly) {
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-123), "-123");
    // The magnitude of INT64_MIN does not fit in an int64_t, so a formatter that simply negates
    // the value and prints the digits would overflow here.
    EXPECT_EQ(FormatInt(INT64_MIN), "-9223372036854775808");

    const struct {
        const char* text;
        // An empty optional means the text is refused. That covers values one past either limit,
        // which must not clamp or wrap: "9223372036854775807" parses, while "9223372036854775808"
        // does not. White space is allowed around the number but not inside it.
        std::optional<int64_t> value;
    } cases[] = {
        {"42", 42},
        {"  -17\t", -17},
        {"+7", 7},
        {"\n0009\r", 9},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt(c.text), c.value);
    }
    EXPECT_EQ(ParseInt32("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseInt32(" -2147483648 "), INT32_MIN);
    // This value fits easily in 64 bits, so the narrower range has to be checked separately from
    // the int64 one.
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ParseInt32("-2147483649"), std::nullopt);
}

// The digits are the fewest that still identify the double, and the size picks the layout. In
// these rows 0.0001 and 1e16 are written out in full, while 0.00001 and 1e17 switch to an exponent
// with a sign and at least two digits, as in "1E-05". Negative zero keeps its sign.
TEST(TextFormat, RoundTripTextMatchesDotNetLayout) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {12345.678, "12345.678"},
        {1e15, "1000000000000000"},
        {1e16, "10000000000000000"},
        {1e17, "1E+17"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {1e300, "1E+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatRoundTrip(c.value), c.text);
    }
}

TEST(TextFormat, RoundTripTextReadsBackToTheSameBits) {
    // The fixed seed gives the same values on each run, so a failure can be repeated. Random bit
    // patterns spread over the whole exponent range, unlike random numbers from an interval.
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        double value = std::bit_cast<double>(rng());
        // A pattern whose exponent bits are all ones is an infinity or a NaN, about one in 2048,
        // and NaN payload bits could not survive a trip through text.
        if (!std::isfinite(value)) continue;
        const std::string text = FormatRoundTrip(value);
        const auto back = ParseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(value)) << text;
    }
}

// Digits must be chosen at float precision: widened to double, 0.1f would need
// "0.10000000149011612". The float nearest 123456789 is 123456792, but eight digits are enough to
// identify it, so the text is "123456790". The exponent form already appears at 1e9, far earlier
// than for doubles.
TEST(TextFormat, FloatDefaultTextUsesShortestFloatDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
        {123456789.0f, "123456790"},
        {1e9f, "1E+09"},
        {1e-5f, "1E-05"},
        {-2.5f, "-2.5"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFloatDefault(c.value), c.text);
        if (std::isfinite(c.value)) {
            EXPECT_EQ(ParseFloat(c.text), c.value);
        }
    }
}

// Out-of-range numbers are still valid text: too large gives a signed infinity and too small gives
// zero, not an empty optional. A zero mantissa stays zero whatever the exponent. Hex, digit
// separators, "inf" and a comma are refused.
TEST(TextFormat, ParseDoubleAcceptsInvariantFloatText) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},
        {"  -2.5e3 ", -2500.0},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1E-3", 0.001},
        {"1e+2", 100.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0e99999999999", 0.0},
        {"1e99999999999999999999", kInf},  // an exponent past int64 keeps its sign
        {"-0.001e99999999999999999999", -kInf},
        {"1000e-99999999999999999999", 0.0},
        {"Infinity", kInf},
        {"-infinity", -kInf},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"inf", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1 2", std::nullopt},
        {"1_000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDouble(c.text), c.value);
    }
    const auto nan = ParseDouble("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    // Floats round once, straight from the text.
    EXPECT_EQ(ParseFloat("0.1"), 0.1f);
    // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so the float
    // range decides the overflow.
    EXPECT_EQ(ParseFloat("1e39"), std::numeric_limits<float>::infinity());
}

// Ties on the exact value round away from zero; everything else rounds to nearest.
TEST(TextFormat, FixedRoundsHalfAwayFromZeroOnTheExactValue) {
    // Only values that binary can hold exactly, such as 0.125, are true ties. A result that rounds
    // to zero keeps its minus sign, and large values print every stored digit, so 1e23 shows the
    // double nearest to it.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 0, "3"},
        {3.5, 0, "4"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {0.125, 2, "0.13"},
        {0.375, 2, "0.38"},
        {0.0625, 3, "0.063"},
        {-0.0625, 3, "-0.063"},
        {1.005, 2, "1.00"},    // really 1.00499999999999989...
        {2.675, 2, "2.67"},    // really 2.67499999999999982...
        {999.9995, 3, "1000.000"},  // really 999.99950000000001...
        {9.995, 2, "9.99"},
        {123.456, 1, "123.5"},
        {-1234.5678, 3, "-1234.568"},
        {1.0, 3, "1.000"},
        {0.0, 2, "0.00"},
        {-0.001, 2, "-0.00"},
        {0.9999, 0, "1"},
        {0.49999999999999994, 0, "0"},  // adding a half first would round it up
        {-0.3, 0, "-0"},
        {1e-300, 0, "0"},
        {4503599627370495.5, 0, "4503599627370496"},
        {9007199254740991.0, 0, "9007199254740991"},
        {9007199254740992.0, 0, "9007199254740992"},
        {1e21, 0, "1000000000000000000000"},
        {1e23, 0, "99999999999999991611392"},
        {kNaN, 2, "NaN"},
        {-kInf, 1, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text);
    }
    // The C library rounds those ties to even, which is why none of this uses printf.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", 2.5);
    EXPECT_STREQ(buf, "2");
    std::snprintf(buf, sizeof buf, "%.2f", 0.125);
    EXPECT_STREQ(buf, "0.12");
}

// Rounding happens twice here, so 1.005 gives "1.01" although FormatFixed gives "1.00". In a
// pattern, 0 forces a digit and # shows one only when needed, so 0.0 under "#.##" is empty text.
TEST(TextFormat, PatternsSeeFifteenDigitsThenRoundHalfAway) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {1.5, "0.#", "1.5"},
        {1.25, "0.#", "1.3"},
        {1.0, "0.##", "1"},
        {1.2, "0.##", "1.2"},
        {1.005, "0.##", "1.01"},   // 15 digits make it 1.00500000000000
        {2.675, "0.##", "2.68"},
        {123.4567, "0.###", "123.457"},
        {0.1 + 0.2, "0.##############", "0.3"},
        {0.5, "#.##", ".5"},
        {0.0, "#.##", ""},
        {0.0, "0.##", "0"},
        {5.0, "00.00", "05.00"},
        {12345.6789, "0", "12346"},
        {-1.25, "0.#", "-1.3"},
        {-0.001, "0.##", "-0"},
        {0.04, "0.#", "0"},
        {9.96, "0.#", "10"},
        {1e20, "0.#", "100000000000000000000"},
    };
    for (const auto& c : cases) {
        // The expected text alone would not identify a row, since "0" occurs twice and one entry
        // is empty.
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.text);
    }
    EXPECT_EQ(FormatPattern(1.5, "0.#x"), "1.5");  // not a digit pattern: round-trip text
}

// Rounding follows the exact value with ties away from zero, as in FormatFixed. A carry must move
// the exponent: 9.9996 becomes 10.000 and then "1.000E+1". The smallest double is really about
// 4.94E-324, hence "4.9E-324" here but "5E-324" from FormatRoundTrip.
TEST(TextFormat, ScientificHasUnpaddedSignedExponent) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0001235, 3, "1.235E-4"},
        {0.00012345, 3, "1.234E-4"},  // really 1.23449999...E-4
        {12345.0, 3, "1.235E+4"},     // an exact tie
        {-1234.5, 1, "-1.2E+3"},
        {1.0, 0, "1E+0"},
        {0.0, 2, "0.00E+0"},
        {9.9996, 3, "1.000E+1"},
        {1e300, 2, "1.00E+300"},
        {5e-324, 1, "4.9E-324"},
        {kInf, 3, "Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatScientific(c.value, c.decimals), c.text);
    }
}

// At 4503599627370497, which is 2^52 + 1, doubles are one apart, so adding a half and flooring
// would give 4503599627370498. Integers of this size must come back unchanged.
TEST(TextFormat, RoundHalfToEvenIsBankersRounding) {
    const struct {
        double value;
        double rounded;
    } cases[] = {
        {12.5, 12.0},  {13.5, 14.0},  {0.5, 0.0},  {1.5, 2.0},   {2.5, 2.0},
        {-2.5, -2.0},  {-3.5, -4.0},  {2.6, 3.0},  {-2.4, -2.0}, {2.4999999999999996, 2.0},
        {4503599627370497.0, 4503599627370497.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfToEven(c.value), c.rounded);
    }
    // Equality treats -0.0 and 0.0 as the same, so the sign bit has to be tested directly.
    EXPECT_TRUE(std::signbit(RoundHalfToEven(-0.5)));

    // With digits, like Math.Round(value, digits): the scaled value decides.
    const struct {
        double value;
        int digits;
        double rounded;
    } scaled[] = {
        {0.125, 2, 0.12},   // 12.5 -> 12
        {0.135, 2, 0.14},   // 13.5 -> 14
        {2.675, 2, 2.68},   // 2.675 * 100 is exactly 267.5
        {1.005, 2, 1.0},    // 100.49999999999999
        {12.345, 1, 12.3},
        {12.5, 0, 12.0},
        {1e17 + 0.0, 2, 1e17},
    };
    for (const auto& c : scaled) {
        SCOPED_TRACE(c.value);
        // Unlike FormatFixed, ties are judged after multiplying by the power of ten, so 2.675
        // becomes 267.5, then 268, then 2.68.
        EXPECT_EQ(RoundHalfToEven(c.value, c.digits), c.rounded);
    }
}

// Shared by both locale tests. The values have a fraction or enough digits for grouping, so a
// locale's decimal comma or thousands separator would show up, and "1,5" must stay refused even
// where a comma is the local decimal mark.
void ExpectInvariantText() {
    EXPECT_EQ(FormatRoundTrip(1234.5), "1234.5");
    EXPECT_EQ(FormatFloatDefault(0.25f), "0.25");
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatPattern(1234.5678, "0.##"), "1234.57");
    EXPECT_EQ(FormatScientific(1234.5, 2), "1.23E+3");
    EXPECT_EQ(FormatInt(1234567), "1234567");
    EXPECT_EQ(ParseDouble("1234.5"), 1234.5);
    EXPECT_EQ(ParseDouble("1,5"), std::nullopt);
    EXPECT_EQ(ParseFloat("0.75"), 0.75f);
}

TEST(TextFormat, IgnoresCommaDecimalCLocale) {
    testing::CommaCLocale locale;
    // Locales are installed per machine, so a missing one skips the test instead of failing it.
    if (!locale.Active()) GTEST_SKIP() << "no comma-decimal C locale installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in force
    ExpectInvariantText();
}

// Newly built C++ streams take their locale from the global std::locale, not from the C locale, so
// stream-based formatting could pass the previous test and still fail this one.
TEST(TextFormat, IgnoresCommaDecimalGlobalLocale) {
    testing::CommaCppLocale locale;
    ExpectInvariantText();
}

}  // namespace
}  // namespace engine::text
