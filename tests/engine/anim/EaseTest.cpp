/*
 * Checks the easing functions in three ways: against a table of midpoint values, against each
 * other by symmetry, and against their parameters. The functions are called with plain numbers, so
 * no engine set-up or order of tests is needed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Ease.h"

using engine::Ease;

namespace {

// An ease with its expected value at t = 0.5. That value may lie outside 0 to 1, as the back and
// elastic eases overshoot.
struct EaseCase {
    Ease ease;
    float atHalf;
};

// Hand-computed values at t = 0.5 with the default parameters.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},
    {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},       {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},     {Ease::InOutCubic, 0.5f},
    {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},    {Ease::InOutQuart, 0.5f},
    {Ease::InQuint, 0.03125f},    {Ease::OutQuint, 0.96875f},   {Ease::InOutQuint, 0.5f},
    {Ease::InSine, 0.2928932f},   {Ease::OutSine, 0.7071068f},  {Ease::InOutSine, 0.5f},
    {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},    {Ease::InOutExpo, 0.5f},
    {Ease::InCirc, 0.1339746f},   {Ease::OutCirc, 0.8660254f},  {Ease::InOutCirc, 0.5f},
    {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},  {Ease::InOutBack, 0.5f},
    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f}, {Ease::InOutElastic, 0.5f},
    {Ease::InBounce, 0.234375f},  {Ease::OutBounce, 0.765625f}, {Ease::InOutBounce, 0.5f},
};

// The ends are compared exactly, since whoever eases a value counts on landing on the target
// itself; the midpoint gets a small tolerance for the computed curves.
TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndMatchesItsMidpoint) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(engine::EaseName(c.ease));
        EXPECT_EQ(engine::Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(engine::Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
        // Outside [0, 1] the ends hold.
        EXPECT_EQ(engine::Evaluate(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(engine::Evaluate(c.ease, 1.5f), 1.0f);
    }
}

// An Out ease is its In ease turned by half a turn: out(t) = 1 - in(1 - t). For the quadratic pair
// at 0.3 that is 1 - 0.7 * 0.7 = 0.51.
TEST(Ease, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InQuad, Ease::OutQuad},     {Ease::InCubic, Ease::OutCubic},
                             {Ease::InQuart, Ease::OutQuart},   {Ease::InQuint, Ease::OutQuint},
                             {Ease::InSine, Ease::OutSine},     {Ease::InExpo, Ease::OutExpo},
                             {Ease::InCirc, Ease::OutCirc},     {Ease::InBack, Ease::OutBack},
                             {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
    for (auto& p : pairs) {
        SCOPED_TRACE(engine::EaseName(p[0]));
        for (float t : {0.1f, 0.3f, 0.7f, 0.9f})
            EXPECT_NEAR(engine::Evaluate(p[1], t), 1.0f - engine::Evaluate(p[0], 1.0f - t), 1e-5f);
    }
}

TEST(Ease, BackOvershootAndElasticShapeFollowTheirParameters) {
    engine::EaseParams noOvershoot;
    // Without overshoot the back formula shrinks to a plain cube, so the cubic eases serve as
    // reference.
    noOvershoot.overshoot = 0;
    for (float t : {0.2f, 0.5f, 0.8f}) {
        EXPECT_NEAR(engine::Evaluate(Ease::OutBack, t, noOvershoot), engine::Evaluate(Ease::OutCubic, t), 1e-6f);
        EXPECT_NEAR(engine::Evaluate(Ease::InBack, t, noOvershoot), engine::Evaluate(Ease::InCubic, t), 1e-6f);
    }
    engine::EaseParams bigOvershoot;
    bigOvershoot.overshoot = 4;
    // At 0.7 an overshoot of 4 gives 1 - 5 * 0.027 + 4 * 0.09 = 1.225, against about 1.08 with the
    // default.
    EXPECT_GT(engine::Evaluate(Ease::OutBack, 0.7f, bigOvershoot), engine::Evaluate(Ease::OutBack, 0.7f));

    // Amplitude 2, period 0.4: s = p / (2 pi) * asin(1 / a) = 0.4 / 12 ; hand value at t = 0.5.
    engine::EaseParams elastic;
    elastic.amplitude = 2;
    elastic.period = 0.4f;
    const float pi = 3.14159265f, s = 0.4f / (2 * pi) * std::asin(0.5f);
    // Comes to about 0.054: the amplitude times 2^-5 is 0.0625, and the sine is about -0.866.
    float expected = -(2 * std::pow(2.0f, -5.0f) * std::sin((-0.5f - s) * 2 * pi / 0.4f));
    EXPECT_NEAR(engine::Evaluate(Ease::InElastic, 0.5f, elastic), expected, 1e-5f);
    EXPECT_NE(engine::Evaluate(Ease::OutElastic, 0.3f, elastic), engine::Evaluate(Ease::OutElastic, 0.3f));
}

}  // namespace
