/*
 * Checks the small fading gain text shown after a stat. Color turns the time left into an alpha
 * byte, Append wraps a non-empty delta in rich text tags until its end time, and FloatDelta makes
 * the delta string, which is empty for zero or negative changes.
 */
#include "app/format/UpgradeDeltaText.h"

#include <gtest/gtest.h>

namespace {

TEST(UpgradeDeltaText, AlphaFadesOverTheVisibleStretch) {
    // Alpha is the time left / 0.85 x 255, rounded up and clamped to 0..255, so 0.001 s still
    // gives 01.
    struct Case {
        float left;  // seconds still visible
        const char* color;
    } cases[] = {
        {0.85f, "#77F58BFF"}, {2.0f, "#77F58BFF"},   // clamped at opaque
        {0.425f, "#77F58B80"},                       // ceil(127.5)
        {0.001f, "#77F58B01"}, {0, "#77F58B00"}, {-1, "#77F58B00"},
    };
    for (const Case& c : cases) EXPECT_EQ(UpgradeDeltaText::Color(10 + c.left, 10), c.color) << c.left;
}

TEST(UpgradeDeltaText, AppendsOnlyWhileVisibleAndNonEmpty) {
    EXPECT_EQ(UpgradeDeltaText::Append("1.50", "0.1", 10.85f, 10),
              "1.50 <color=#77F58BFF><size=80%>+0.1</size></color>");
    EXPECT_EQ(UpgradeDeltaText::Append("1.50", "0.1", 10, 10), "1.50");  // the until moment itself is gone
    EXPECT_EQ(UpgradeDeltaText::Append("1.50", "", 11, 10), "1.50");
}

TEST(UpgradeDeltaText, FloatDeltasTrimOrTurnScientific) {
    // A delta that would round to zero at the given decimals turns scientific, with trailing zeros
    // trimmed.
    struct Case {
        float delta;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5f, 3, "0.5"},       {0.05f, 2, "0.05"},     {2, 2, "2"},         {0.125f, 3, "0.125"},
        {0.0001f, 3, "1E-4"},   {0.00012346f, 3, "1.235E-4"},
        {0.004f, 2, "4E-3"},    // rounds to 0.00 with two places
        {0, 3, ""},             {-0.5f, 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UpgradeDeltaText::FloatDelta(c.delta, c.decimals), c.text) << c.delta;
}

}  // namespace
