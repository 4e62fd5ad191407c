// The level-up flash's pacing: fast taps shorten the wait, a hold keeps one flash back for
// its release, and the hold's sound scale.
#include <gtest/gtest.h>

#include <memory>

#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"
#include "cards/UpgradeFxPacing.h"

namespace {

TEST(UpgradeFxPacingTest, TapsInsideTheRapidWindowWaitTheShortDelay) {
    SoulArmoryTuning tuning;
    tuning.upgradeAnimationDelay = 0.5f;
    tuning.rapidUpgradeFxWindow = 0.2f;
    tuning.rapidUpgradeFxDelay = 0.08f;
    UpgradeFxPacing pacing;
    struct Case {
        float now, waitOverride, wait;
        const char* why;
    };
    // The rows share one pacing object and must run in this order, since each time is compared
    // with an earlier flash. 10.6 comes 0.1 s after 10.5 and would wait 0.08, but the override of
    // 0.045 replaces that.
    const Case cases[] = {{10.0f, -1, 0.5f, "the first flash waits the plain delay"},
                          {10.2f, -1, 0.08f, "the window's edge is still rapid"},
                          {10.5f, -1, 0.5f, "0.3 s after the last is not"},
                          {10.6f, 0.045f, 0.045f, "an override wins"},
                          {10.7f, -3, 0.08f, "a negative override is none"}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(pacing.BeginFlash(c.now, c.waitOverride, tuning), c.wait) << c.why;
        EXPECT_FLOAT_EQ(pacing.LastWait(), c.wait) << c.why;
    }

    // Only 0.01 s after the last flash, which the old window of 0.2 would have counted as rapid.
    tuning.rapidUpgradeFxWindow = 0;
    EXPECT_FLOAT_EQ(pacing.BeginFlash(10.71f, -1, tuning), 0.5f) << "no window, never rapid";
    tuning.upgradeAnimationDelay = -1;
    EXPECT_FLOAT_EQ(pacing.BeginFlash(20, -1, tuning), 0.0f) << "never below 0";
}

TEST(UpgradeFxPacingTest, AHoldKeepsTheLastFlashBackForItsRelease) {
    UpgradeFxPacing pacing;
    EXPECT_FALSE(pacing.SetSuppressed(false)) << "not held: nothing changes";
    // The return value tells whether the state changed, so repeating true gives false.
    EXPECT_TRUE(pacing.SetSuppressed(true));
    EXPECT_FALSE(pacing.SetSuppressed(true));
    auto first = std::make_shared<Item>(), second = std::make_shared<Item>();
    pacing.HoldBack(first);
    // There is room for one card only, so the second replaces the first.
    pacing.HoldBack(second);
    EXPECT_TRUE(pacing.HasHeldBack());
    // Ending the hold does not drop the card kept back; it stays until TakeHeldBack hands it over
    // and empties the place.
    EXPECT_TRUE(pacing.SetSuppressed(false));
    // Compares pointers, so two default cards still count as different.
    EXPECT_EQ(pacing.TakeHeldBack(), second) << "the latest level-up only";
    EXPECT_FALSE(pacing.HasHeldBack());
    EXPECT_EQ(pacing.TakeHeldBack(), nullptr) << "played once";
}

TEST(UpgradeFxPacingTest, TheHoldsSoundScaleStaysInRangeAndEndsAtOne) {
    UpgradeFxPacing pacing;
    EXPECT_FLOAT_EQ(pacing.SoundScale(), 1.0f);
    pacing.SetSoundScale(0.3f);
    EXPECT_FLOAT_EQ(pacing.SoundScale(), 0.3f);
    // The scale is kept between 0 and 1: 1.7 becomes 1 and -2 becomes 0.
    pacing.SetSoundScale(1.7f);
    EXPECT_FLOAT_EQ(pacing.SoundScale(), 1.0f);
    pacing.SetSoundScale(-2);
    EXPECT_FLOAT_EQ(pacing.SoundScale(), 0.0f) << "a silent hold is silent";
    // A scale of 0 still counts as set. Clearing is a separate step, after which the scale reads 1
    // again, as it did before the hold.
    EXPECT_TRUE(pacing.UsesSoundScale());
    pacing.ClearSoundScale();
    EXPECT_FALSE(pacing.UsesSoundScale());
    EXPECT_FLOAT_EQ(pacing.SoundScale(), 1.0f);
}

}  // namespace
