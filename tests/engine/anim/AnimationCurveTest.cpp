#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

using engine::AnimationCurve;
using engine::CurveWrap;
using engine::Keyframe;

namespace {

// Keys (0, 0, out 2) and (2, 1, in -1): at t = 0.5, s = 0.25 and
// h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875, so
// v = 0.140625 * 2 * 2 + 0.15625 * 1 + (-0.046875) * 2 * (-1) = 0.8125.
TEST(AnimationCurve, EvaluatesCubicHermiteWithTangentsScaledBySpan) {
    AnimationCurve c({{0, 0, 0, 2}, {2, 1, -1, 0}, {3, 4, 0, 0}});
    struct Case {
        float t, v;
    };
    const Case cases[] = {
        {0.0f, 0.0f}, {0.5f, 0.8125f}, {1.0f, 1.25f}, {2.0f, 1.0f},
        // Second span: flat tangents, s = 0.5 -> halfway.
        {2.5f, 2.5f}, {3.0f, 4.0f},
    };
    for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5f) << "t=" << k.t;
}

TEST(AnimationCurve, WrapsBeforeAndAfterItsKeys) {
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 10);
    EXPECT_EQ(c.Evaluate(0), 0);
    EXPECT_EQ(c.Evaluate(9), 10);
    c.postWrapMode = CurveWrap::Loop;
    c.preWrapMode = CurveWrap::PingPong;
    EXPECT_NEAR(c.Evaluate(3.5f), 2.5f, 1e-4f);  // loops back to t = 1.5
    EXPECT_NEAR(c.Evaluate(5.5f), 2.5f, 1e-4f);
    EXPECT_NEAR(c.Evaluate(0.5f), 2.5f, 1e-4f);  // ping-pong mirrors at the start
    EXPECT_NEAR(c.Evaluate(-0.5f), 7.5f, 1e-4f);
}

TEST(AnimationCurve, HandlesFewKeysStepsAndUnsortedInput) {
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve({{5, 7, 0, 0}}).Evaluate(-1), 7);
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({{1, 3, 0, inf}, {0, 1, 0, 0}});
    EXPECT_EQ(step.keys().front().time, 0);
    EXPECT_NEAR(step.Evaluate(0.5f), 2, 1e-6f) << "keys are sorted";
    step.AddKey({2, 9, inf, 0});
    EXPECT_EQ(step.Evaluate(1.5f), 3) << "an infinite tangent holds the value";
    EXPECT_EQ(step.Evaluate(2.0f), 9);
    EXPECT_NEAR(AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f), 0.15625f, 1e-6f);
}

// A NaN time once made the key search run past the last key.
TEST(AnimationCurve, NonFiniteTimesAndKeysStayInsideTheKeys) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CurveWrap modes[] = {CurveWrap::Clamp, CurveWrap::Loop, CurveWrap::PingPong};
    for (CurveWrap mode : modes) {
        AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 10);
        c.preWrapMode = c.postWrapMode = mode;
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(c.Evaluate(nan), 0);
        EXPECT_EQ(c.Evaluate(inf), mode == CurveWrap::Clamp ? 10 : 0);
        EXPECT_EQ(c.Evaluate(-inf), 0);
        // Huge but finite: the wrap loses all precision, the answer stays a key's value or between.
        for (float t : {3.4e38f, -3.4e38f, 1e30f}) {
            float v = c.Evaluate(t);
            EXPECT_TRUE(v >= 0 && v <= 10) << t << " -> " << v;
        }
    }
    AnimationCurve c({{nan, 5, 0, 0}, {0, 1, 0, 0}, {inf, 7, 0, 0}, {1, 2, 0, 0}});
    EXPECT_EQ(c.length(), 2);
    c.AddKey({nan, 9, 0, 0});
    EXPECT_EQ(c.length(), 2);
}

}  // namespace
