/*
 * Drives the speed component through its toggle, sliders and named bonuses, and reads the outcome
 * from the global time scale and from the collision modes of the bodies in the scene. The scale is
 * the manual factor times one plus the sum of the bonuses, with a floor of 0.05. While the speed
 * is above normal, bodies are switched to continuous collision and get their own mode back
 * afterwards. Pauses go through the arbiter, which overrides the scale without losing the speed
 * behind it.
 */
#include "app/time/FastForward.h"

#include <gtest/gtest.h>

#include "app/time/TimeScaleArbiter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace {

using Mode = engine::CollisionDetectionMode2D;

class Speed : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        auto* go = engine::GameObject::Create("FastForward");
        // The object stays inactive until collectBodies is set, so the component is enabled with
        // its source of bodies already in place.
        go->SetActive(false);
        speed = go->AddComponent<FastForward>();
        speed->collectBodies = [](std::vector<engine::Rigidbody2D*>& out) {
            // The true argument brings in bodies on inactive objects as well; the test with the
            // sleeping body depends on it.
            for (auto* body : engine::FindObjectsOfType<engine::Rigidbody2D>(true)) out.push_back(body);
        };
        go->SetActive(true);
    }
    engine::Rigidbody2D* Body(const char* name, Mode mode, bool active = true) {
        auto* go = engine::GameObject::Create(name);
        auto* body = go->AddComponent<engine::Rigidbody2D>();
        body->collisionDetectionMode = mode;
        go->SetActive(active);
        return body;
    }
    static float Scale() { return engine::Time::timeScale(); }
    FastForward* speed = nullptr;
};

TEST_F(Speed, FactorsFollowTheToggleTheBonusesAndTheSlider) {
    struct Case {
        const char* name;
        void (*act)(FastForward&);
        float scale;
    };
    // Slider input outside 0..1 gives the same result as the nearer end, 0.25 or 4. A factor set
    // directly can go lower than the slider, down to 0.05, and a negative one ends there too.
    const Case cases[] = {
        {"starts at normal speed", [](FastForward&) {}, 1.0f},
        {"fast toggle", [](FastForward& f) { f.Toggle(); }, 2.0f},
        {"fast toggle, buff level 20 and the timed buff",
         [](FastForward& f) {
             f.Toggle();
             // Bonuses are summed first and then multiply the manual factor: 2 * (1 + 0.2 + 0.5) =
             // 3.4. Adding them to the factor would give 2.7.
             f.SetAdditiveBonus("FlaskBuff_GameSpeed_Permanent", 0.01f * 20);
             f.SetAdditiveBonus("FlaskBuff_GameSpeed_Temporary", 0.5f);
         },
         3.4f},
        {"timed buff ends",
         [](FastForward& f) {
             f.Toggle();
             f.SetAdditiveBonus("FlaskBuff_GameSpeed_Temporary", 0.5f);
             f.RemoveAdditiveBonus("FlaskBuff_GameSpeed_Temporary");
         },
         2.0f},
        {"a negative bonus counts as none", [](FastForward& f) { f.SetAdditiveBonus("x", -3.0f); }, 1.0f},
        {"slider at 0", [](FastForward& f) { f.UI_SetSpeedNormalized(0.0f); }, 0.25f},
        {"slider below 0", [](FastForward& f) { f.UI_SetSpeedNormalized(-2.0f); }, 0.25f},
        {"slider at 1", [](FastForward& f) { f.UI_SetSpeedNormalized(1.0f); }, 4.0f},
        {"slider above 1", [](FastForward& f) { f.UI_SetSpeedNormalized(7.0f); }, 4.0f},
        {"never below 0.05", [](FastForward& f) { f.SetSpeed(0.001f); }, 0.05f},
        {"a negative factor", [](FastForward& f) { f.UI_SetSpeed(-4.0f); }, 0.05f},
    };
    for (const Case& c : cases) {
        // SetUp runs again by hand for each case and points speed at a new component; otherwise
        // the toggle or a bonus of the case before would carry over.
        SetUp();
        c.act(*speed);
        EXPECT_NEAR(Scale(), c.scale, 1e-5f) << c.name;
    }
}

TEST_F(Speed, ToggleFlipsBetweenTheFastFactorAndOne) {
    speed->Toggle();
    EXPECT_TRUE(speed->IsToggledOn());
    EXPECT_EQ(speed->GetManualFactor(), 2.0f);
    speed->Toggle();
    EXPECT_FALSE(speed->IsToggledOn());
    EXPECT_EQ(Scale(), 1.0f);
    speed->SetManualFactor(1.5f);  // a slider past 1 counts as the toggle on
    EXPECT_TRUE(speed->IsToggledOn());
}

TEST_F(Speed, DoubleSpeedRunsGameTimeTwiceAsFastAndKeepsThePhysicsStep) {
    const float step = engine::Time::fixedDeltaTime();
    speed->Toggle();
    const double start = engine::Time::timeAsDouble();
    // Sixty frames stand for one second of unscaled time, so the factor of 2 must give 2 seconds
    // of game time.
    Frames(60);
    EXPECT_NEAR(engine::Time::timeAsDouble() - start, 2.0, 1e-3);
    EXPECT_EQ(engine::Time::fixedDeltaTime(), step);
}

TEST_F(Speed, TogglingTwiceGivesEveryBodyItsOwnModeBack) {
    auto* plain = Body("Plain", Mode::Discrete);
    // A restore that simply set every body to Discrete would satisfy the other two bodies and fail
    // on this one.
    auto* own = Body("AlreadyContinuous", Mode::Continuous);
    auto* sleeping = Body("Inactive", Mode::Discrete, false);
    speed->Toggle();
    for (auto* body : {plain, own, sleeping}) EXPECT_EQ(body->collisionDetectionMode, Mode::Continuous);
    speed->Toggle();
    EXPECT_EQ(plain->collisionDetectionMode, Mode::Discrete);
    EXPECT_EQ(own->collisionDetectionMode, Mode::Continuous);
    EXPECT_EQ(sleeping->collisionDetectionMode, Mode::Discrete);
}

// A change between two fast factors must not record the continuous mode as the body's own.
TEST_F(Speed, ABonusWhileFastDoesNotLoseTheBodiesOwnModes) {
    auto* plain = Body("Plain", Mode::Discrete);
    speed->Toggle();
    speed->SetAdditiveBonus("FlaskBuff_GameSpeed_Temporary", 0.5f);  // 3
    speed->RemoveAdditiveBonus("FlaskBuff_GameSpeed_Temporary");      // 2
    speed->Toggle();
    EXPECT_EQ(plain->collisionDetectionMode, Mode::Discrete);
}

TEST_F(Speed, SlowSpeedsLeaveTheModesAlone) {
    auto* plain = Body("Plain", Mode::Discrete);
    speed->UI_SetSpeedNormalized(0.0f);
    EXPECT_EQ(plain->collisionDetectionMode, Mode::Discrete);
    // The first half stays Discrete because 0.25 is not a fast speed. Here the factor of 2 is
    // fast, and the flag alone keeps the body unchanged; it is cleared before the toggle so that
    // the change of speed already sees it.
    speed->boostCCD = false;
    speed->Toggle();
    EXPECT_EQ(plain->collisionDetectionMode, Mode::Discrete);
}

TEST_F(Speed, ClearingABonusNeverSetChangesNothing) {
    int changes = 0;
    auto sub = speed->OnSpeedChanged.Subscribe([&] { ++changes; });
    // A zero bonus under a new name and the removal of an unknown name both leave the total at 0,
    // so neither may raise the event.
    speed->SetAdditiveBonus("never", 0.0f);
    speed->RemoveAdditiveBonus("never");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(speed->GetTotalAdditiveBonus(), 0.0f);
}

// Pauses hold the scale at 0 through the arbiter; the speed and its bonuses come back after.
TEST_F(Speed, APauseHoldsTheScaleAndTheSpeedComesBackWhenItEnds) {
    speed->Toggle();
    TimeScaleArbiter::Hold("EternalWavePanel");
    EXPECT_EQ(Scale(), 0.0f);
    // A bonus set during a pause does not show yet, but it is kept: once the last hold ends the
    // scale is 2 * (1 + 0.5) = 3, not the 2 from before the pause.
    speed->SetAdditiveBonus("FlaskBuff_GameSpeed_Temporary", 0.5f);
    EXPECT_EQ(Scale(), 0.0f);
    // The two holds overlap and the older one is released first, so a single on/off flag in place
    // of separate names would resume time too early.
    TimeScaleArbiter::Hold("InternetConnectionGuard");
    TimeScaleArbiter::Release("EternalWavePanel");
    EXPECT_EQ(Scale(), 0.0f);  // still blocked
    TimeScaleArbiter::Release("InternetConnectionGuard");
    EXPECT_FLOAT_EQ(Scale(), 3.0f);
}

TEST_F(Speed, DisablingGoesBackToNormalAndForgetsTheBonuses) {
    auto* plain = Body("Plain", Mode::Discrete);
    speed->Toggle();
    speed->SetAdditiveBonus("FlaskBuff_GameSpeed_Permanent", 0.3f);
    // Disabling undoes the scale and the body modes at once, with no frame in between. Enabling
    // again starts from 1 and does not bring back the earlier 2 * 1.3 = 2.6.
    speed->gameObject()->SetActive(false);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(plain->collisionDetectionMode, Mode::Discrete);
    EXPECT_FALSE(speed->IsToggledOn());
    speed->gameObject()->SetActive(true);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(speed->GetTotalAdditiveBonus(), 0.0f);
}

TEST_F(Speed, ASecondComponentRemovesItself) {
    auto* other = engine::GameObject::Create("Second")->AddComponent<FastForward>();
    (void)other;
    // The lookup waits for a frame, since an object's removal need not be complete when the
    // component is added. The fixture's component was enabled first and therefore stays the
    // Instance.
    Frame();
    EXPECT_EQ(FastForward::Instance, speed);
    EXPECT_EQ(engine::GameObject::Find("Second"), nullptr);
}

}  // namespace
