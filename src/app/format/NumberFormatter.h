#pragma once
// Short on-screen texts for big numbers and percentages: values are divided
// down by powers of 1000 and get a short-scale suffix ("1.23K", "45.6Qa").
// Every text is invariant (dot decimals, no grouping) whatever the locale.
#include <array>
#include <string>
#include <string_view>

#include "engine/data/BigDouble.h"

class NumberFormatter {
public:
    static constexpr int MaxSuffixIndex = 40;
    static constexpr int MaxDecimalPlaces = 6;
    // 1000^41: values whose magnitude reaches it are written in exponential form.
    static const engine::BigDouble MaxFormattableValue;
    static const std::array<std::string_view, MaxSuffixIndex + 1> suffixes;

    static std::string FormatCurrency(const engine::BigDouble& value);
    static std::string FormatMainCurrency(const engine::BigDouble& value);
    static std::string FormatStat(const engine::BigDouble& value, int decimalsWhenSmall);
    static std::string FormatUpgradeStat(const engine::BigDouble& value, int decimalsWhenSmall);
    static std::string FormatUpgradeDelta(const engine::BigDouble& value);
    static std::string FormatCombatText(const engine::BigDouble& value);
    static std::string FormatPercentFraction(float fraction, int decimalsWhenSmall);
    static std::string FormatPercentValue(float percent, int decimalsWhenSmall);
    // `format` is a fixed-point form "F0".."F6"; anything else reads as "F2".
    static std::string FormatWithSuffix(const engine::BigDouble& value, std::string_view format);
    static int GetSuffixIndex(const engine::BigDouble& value);
    static std::string TrimTrailingZeroes(std::string text);
    static int ClampDecimals(int decimals);

    // The exponential form with the given decimals: "1.000E+123", "5.00E-4".
    static std::string FormatExponential(const engine::BigDouble& value, int decimals);
};
