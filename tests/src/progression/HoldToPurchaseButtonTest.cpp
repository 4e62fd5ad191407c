/*
 * Holds a buy button down over simulated frames and checks when its purchase ticks arrive. Each
 * tick is stored as the unscaled time since the press, so the tests read delays straight from the
 * list. The pointer events are called on the component directly, and the frames that follow drive
 * the repeats.
 */
#include "progression/HoldToPurchaseButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class HoldButton : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        button = engine::UiFactory::CreateButton("Buy", &canvas->transform(), "");
        hold = button->gameObject()->AddComponent<HoldToPurchaseButton>();
        sub = hold->onPurchaseTick.Subscribe([this] { ticks.push_back(engine::Time::unscaledTime() - pressedAt); });
        Frame();
    }
    void Press() {
        pressedAt = engine::Time::unscaledTime();
        hold->OnPointerDown(e);
    }
    engine::Button* button = nullptr;
    HoldToPurchaseButton* hold = nullptr;
    engine::PointerEventData e;
    std::vector<float> ticks;
    float pressedAt = 0;
    engine::Subscription sub;
};

TEST_F(HoldButton, AShortTapTicksOnce) {
    Press();
    Frame();
    hold->OnPointerUp(e);
    Frames(60);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(HoldButton, AHoldTicksAtOnceThenAfterHalfASecondThenFaster) {
    Press();
    Frames(200, 0.005f);  // 1 s
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_FLOAT_EQ(ticks[0], 0);
    EXPECT_NEAR(ticks[1], 0.5f, 0.011f);
    // Compares the gaps between ticks, which must shrink while the button is held.
    EXPECT_LT(ticks[3] - ticks[2], ticks[2] - ticks[1]);
}

TEST_F(HoldButton, AFasterGameShortensOnlyTheFirstWait) {
    engine::Time::SetTimeScale(2);
    Press();
    Frames(200, 0.005f);
    ASSERT_GE(ticks.size(), 2u);
    // At normal speed the second tick comes at 0.5 s, made of a 0.2 s delay and a 0.3 s interval.
    // At double speed the delay becomes 0.1 s, so it comes at 0.4 s.
    EXPECT_NEAR(ticks[1], 0.1f + 0.3f, 0.011f) << "the delay halves, the first interval does not";
}

TEST_F(HoldButton, TicksPauseWhileTheButtonIsOffAndLeavingStopsAtOnce) {
    Press();
    Frames(60, 0.01f);
    size_t before = ticks.size();
    // Switched off without releasing the pointer, so the hold survives and ticking resumes below
    // without a new press.
    button->interactable = false;
    Frames(60, 0.01f);
    EXPECT_EQ(ticks.size(), before);
    button->interactable = true;
    Frames(30, 0.01f);
    EXPECT_GT(ticks.size(), before);
    hold->OnPointerExit(e);
    size_t atExit = ticks.size();
    Frames(60, 0.01f);
    EXPECT_EQ(ticks.size(), atExit);
}

}  // namespace
