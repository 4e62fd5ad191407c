/*
 * Pins the exact texts NumberFormatter makes from big and small numbers. Most tests walk a table
 * of inputs and expected strings, and stream the input into a failed check so that the bad row can
 * be found. The forms for big numbers share a pattern: plain digits for small values, then one
 * suffix per power of a thousand, then scientific notation from 1e123 on, where the suffixes run
 * out. They differ mainly in how many decimals they keep, which is what the separate tables hold
 * apart.
 */
#include "app/format/NumberFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/CommaLocale.h"

using engine::BigDouble;

namespace {

// The decimals are what the caller asks for, and rows may go outside the accepted range to show
// the clamping.
struct Case {
    BigDouble value;
    int decimals;
    const char* expected;
};

// Mantissa and decimal exponent: 1.0 x 10^6.
const BigDouble kMillion = BigDouble(1.0, 6);

}  // namespace

TEST(NumberFormatter, SuffixTableHasFortyOneShortScaleEntries) {
    // The size is asserted first, because reading entry 40 of a shorter table would be out of
    // range.
    ASSERT_EQ(NumberFormatter::suffixes.size(), 41u);
    EXPECT_EQ(NumberFormatter::suffixes[0], "");
    EXPECT_EQ(NumberFormatter::suffixes[1], "K");
    EXPECT_EQ(NumberFormatter::suffixes[5], "Qa");
    EXPECT_EQ(NumberFormatter::suffixes[11], "Dc");
    EXPECT_EQ(NumberFormatter::suffixes[21], "Vg");
    EXPECT_EQ(NumberFormatter::suffixes[31], "Tg");
    EXPECT_EQ(NumberFormatter::suffixes[39], "Octg");
    EXPECT_EQ(NumberFormatter::suffixes[40], "Nontg");
}

TEST(NumberFormatter, SuffixIndexCountsPowersOfThousandAndStopsAtForty) {
    // The index is the exponent divided by three and rounded down, with the sign ignored: 1e119
    // gives 39 and 1e120 gives 40. 5e200 would give 66 but stops at the last entry.
    const std::pair<BigDouble, int> cases[] = {
        {0, 0},          {999.999, 0},   {1000, 1},           {-1000, 1},          {999999, 1},
        {kMillion, 2},   {BigDouble(1.0, 120), 40},           {BigDouble(5.0, 200), 40},
        {BigDouble(1.0, 119), 39},       {0.5, 0},
    };
    for (const auto& [value, index] : cases) EXPECT_EQ(NumberFormatter::GetSuffixIndex(value), index) << value;
}

TEST(NumberFormatter, CurrencyTable) {
    // With the index held at 40, the scaled part grows past a single digit: 1e122 / 1e120 =
    // 100.00Nontg. At 1e123 it would reach 1000, and there the scientific form takes over.
    const std::pair<BigDouble, const char*> cases[] = {
        {999, "999"},
        {999.6, "1000"},  // below 1000 before rounding: no suffix
        {1234, "1.23K"},
        {1500000, "1.50M"},
        {-2500, "-2.50K"},
        {999999, "1000.00K"},  // rounds up inside its own suffix step
        {0, "0"},
        {BigDouble(1.0, 123), "1.000E+123"},
        {BigDouble(-2.5, 150), "-2.500E+150"},
        {BigDouble(1.0, 122), "100.00Nontg"},
        {BigDouble(1.0, 120), "1.00Nontg"},
        {BigDouble(9.99996, 200), "1.000E+201"},  // the mantissa carry moves into the exponent
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(NumberFormatter::FormatCurrency(value), expected) << value;
}

TEST(NumberFormatter, MainCurrencyDropsDecimalsAsTheScaledPartGrows) {
    // Three significant digits are kept once a suffix applies: 1.23, then 12.3, then 123.
    const std::pair<BigDouble, const char*> cases[] = {
        {1234, "1.23K"}, {12340, "12.3K"}, {123400, "123K"}, {-45600000, "-45.6M"}, {512, "512"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(NumberFormatter::FormatMainCurrency(value), expected) << value;
}

TEST(NumberFormatter, StatTable) {
    // Suffixed texts balance the request against the scaled size. 1234 with 0 decimals still shows
    // one (1.2K), 56789 with 2 is cut to one (56.8K), and from 100 upward none remain, so 999.999
    // rounds to 1000K and keeps its K.
    const Case cases[] = {
        {12.345, 1, "12.3"},   {1234, 0, "1.2K"},      {56789, 2, "56.8K"},  {999999, 2, "1000K"},
        {1.23456789, 9, "1.234568"},                    // 9 decimals act as 6
        {2.5, -1, "3"},                                 // -1 acts as 0
        {1234, 3, "1.234K"},   {123456, 4, "123K"},    {BigDouble(1.0, 130), 2, "1.000E+130"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormatter::FormatStat(c.value, c.decimals), c.expected) << c.value;
}

TEST(NumberFormatter, UpgradeStatIgnoresCallerDecimalsOnceSuffixed) {
    // Suffixed values keep four significant digits although 0 decimals are asked for; 12.5 and 7
    // carry no suffix, so there the request counts.
    const Case cases[] = {
        {1234, 0, "1.234K"}, {12340, 0, "12.34K"}, {123400, 0, "123.4K"}, {12.5, 2, "12.50"}, {7, 0, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormatter::FormatUpgradeStat(c.value, c.decimals), c.expected) << c.value;
}

TEST(NumberFormatter, UpgradeDeltaTable) {
    // Below 0.001 the text turns scientific so that a tiny gain does not vanish, while 0.001
    // itself takes the fixed form and rounds to 0. 99.96 rounds to 100.0 at one decimal and is
    // then trimmed to 100.
    const std::pair<BigDouble, const char*> cases[] = {
        {0, "0"},       {-0.0, "0"},     {0.0005, "5.00E-4"}, {0.5, "0.5"},   {2, "2"},
        {12.5, "12.5"}, {150, "150"},    {1500, "1.500K"},    {-3, "-3"},     {0.001, "0"},
        {2.25, "2.25"}, {99.96, "100"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(NumberFormatter::FormatUpgradeDelta(value), expected) << value;
}

TEST(NumberFormatter, CombatTextKeepsFourDigitsBeforeSuffixing) {
    // Combat text shows whole numbers only, so 12345 becomes 12K and loses its 345.
    const std::pair<BigDouble, const char*> cases[] = {
        {9999, "9999"}, {12345, "12K"}, {-12345, "-12K"}, {kMillion, "1M"}, {BigDouble(1.0, 123), "1.000E+123"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(NumberFormatter::FormatCombatText(value), expected) << value;
}

TEST(NumberFormatter, PercentForms) {
    // The fraction is multiplied by 100 before rounding: 0.1234 becomes 12.34 and shows as 12.3%.
    EXPECT_EQ(NumberFormatter::FormatPercentFraction(0.1234f, 1), "12.3%");
    EXPECT_EQ(NumberFormatter::FormatPercentFraction(0.25f, 0), "25%");
    EXPECT_EQ(NumberFormatter::FormatPercentValue(1500.0f, 0), "1.5K%");
    EXPECT_EQ(NumberFormatter::FormatPercentValue(-12.5f, 2), "-12.50%");
    // Nine decimals are cut to six, the same upper limit as in the stat form.
    EXPECT_EQ(NumberFormatter::FormatPercentValue(12.5f, 9), "12.500000%");
    // Non-finite values become words, and the percent sign is still added.
    EXPECT_EQ(NumberFormatter::FormatPercentValue(std::numeric_limits<float>::quiet_NaN(), 1), "NaN%");
    EXPECT_EQ(NumberFormatter::FormatPercentValue(std::numeric_limits<float>::infinity(), 1), "Infinity%");
    EXPECT_EQ(NumberFormatter::FormatPercentValue(-std::numeric_limits<float>::infinity(), 1), "-Infinity%");
}

TEST(NumberFormatter, TrimTrailingZeroesOnlyTouchesDecimals) {
    // The zero of 150 must stay because no decimal point comes before it, and 1.500K ends in a
    // letter, so it has no trailing zero to trim.
    const std::pair<const char*, const char*> cases[] = {
        {"2.50", "2.5"}, {"2.00", "2"}, {"150", "150"}, {"", ""}, {"100.", "100"}, {"1.500K", "1.500K"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NumberFormatter::TrimTrailingZeroes(in), out) << in;
}

TEST(NumberFormatter, WithSuffixUsesTheGivenFixedForm) {
    // The number after F sets the decimals with or without a suffix, but from 1e123 on the
    // scientific form ignores it.
    EXPECT_EQ(NumberFormatter::FormatWithSuffix(1234, "F0"), "1K");
    EXPECT_EQ(NumberFormatter::FormatWithSuffix(1234, "F3"), "1.234K");
    EXPECT_EQ(NumberFormatter::FormatWithSuffix(12, "F1"), "12.0");
    EXPECT_EQ(NumberFormatter::FormatWithSuffix(BigDouble(3.0, 125), "F1"), "3.000E+125");
}

TEST(NumberFormatter, NonFiniteBigNumbersDoNotCrash) {
    // NaN compares false with every number, so range checks alone cannot choose a form for it.
    BigDouble nan(std::numeric_limits<double>::quiet_NaN());
    BigDouble inf(std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberFormatter::FormatCurrency(nan), "NaN");
    EXPECT_EQ(NumberFormatter::FormatCurrency(inf), "Infinity");
    EXPECT_EQ(NumberFormatter::FormatCurrency(-inf), "-Infinity");
    EXPECT_EQ(NumberFormatter::FormatStat(nan, 2), "NaN");
}

TEST(NumberFormatter, TextsIgnoreACommaDecimalLocale) {
    // C++ streams and the printf family take their decimal point from different locales, so both
    // are switched. The two objects must stay in scope until the last check.
    engine::testing::CommaCppLocale cpp;
    engine::testing::CommaCLocale c;
    EXPECT_EQ(NumberFormatter::FormatCurrency(1234), "1.23K");
    EXPECT_EQ(NumberFormatter::FormatStat(12.345, 1), "12.3");
    EXPECT_EQ(NumberFormatter::FormatStat(1234567.0, 0), "1.2M");
    EXPECT_EQ(NumberFormatter::FormatUpgradeDelta(0.0005), "5.00E-4");
    EXPECT_EQ(NumberFormatter::FormatPercentFraction(0.1234f, 1), "12.3%");
    EXPECT_EQ(NumberFormatter::FormatCurrency(123456789), "123.46M");
}
