/*
 * Checks that a trail stops emitting at once, stays until its points have died out, and then goes
 * back to its pool cleared. The fixture builds a pool over a template whose trail points live 0.4
 * s, and the tests spawn from it and count frames of 1/60 s. The wait is that lifetime plus an
 * extra, measured in game time or in real time by the fader's own flag.
 */
#include "combat/feedback/TrailFader.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/TrailRenderer.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

class TrailFaderTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
        auto* t = GameObject::CreateTemplate("Trail");
        t->AddComponent<PooledId>()->tag = "Trail";
        t->AddComponent<engine::TrailRenderer>()->time = 0.4f;
        t->AddComponent<TrailFader>();
        pools->EnsurePool("Trail", t, 1, true);
    }
    TrailFader* Spawn() { return pools->SpawnFromPool("Trail", {}, 0)->GetComponent<TrailFader>(); }
    PoolManager* pools = nullptr;
};

TEST_F(TrailFaderTest, WaitsThePointLifetimePlusTheExtraThenClearsAndReturns) {
    struct Case {
        float extra;
        int framesKept;  // at 60 frames a second
    };
    // A negative extra selects the default. For it 0.7 s is 42 frames, so the trail must still be
    // there after 41 and gone after 43.
    for (Case k : {Case{-1, 41}, Case{0, 23}, Case{1, 83}}) {  // 0.4 + 0.3 (the default), 0.4, 1.4 s
        SCOPED_TRACE(k.extra);
        TrailFader* fader = Spawn();
        auto* trail = fader->GetComponent<engine::TrailRenderer>();
        EXPECT_TRUE(trail->emitting);
        fader->BeginFadeAndReturn(k.extra);
        EXPECT_FALSE(trail->emitting);
        Frames(k.framesKept);
        EXPECT_TRUE(fader->gameObject()->activeSelf());
        Frames(2);
        EXPECT_FALSE(fader->gameObject()->activeSelf());
        EXPECT_EQ(trail->positionCount(), 0);
    }
}

TEST_F(TrailFaderTest, ARealTimeFaderReturnsWhileTheGameIsPaused) {
    TrailFader* scaled = Spawn();
    TrailFader* unscaled = Spawn();
    unscaled->useUnscaledTime = true;
    engine::Time::SetTimeScale(0);
    scaled->BeginFadeAndReturn(0);
    unscaled->BeginFadeAndReturn(0);
    // 40 frames outlast the 24 that 0.4 s takes, so the real-time fader is done while the other
    // has not advanced.
    Frames(40);
    EXPECT_TRUE(scaled->gameObject()->activeSelf());
    EXPECT_FALSE(unscaled->gameObject()->activeSelf());
    engine::Time::SetTimeScale(1);
    // Half a second, because the scaled fader still has its whole 0.4 s to wait.
    Frames(30);
    EXPECT_FALSE(scaled->gameObject()->activeSelf());
}

}  // namespace
