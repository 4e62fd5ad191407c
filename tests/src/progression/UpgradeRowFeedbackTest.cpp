/*
 * Drives the purchase feedback of an upgrade row by calling Play with a number of bought levels,
 * then stepping frames of a fixed length and reading the border alpha and the flying wisps. Time
 * matters in nearly every test, because the burst cooldown, the border hold and the fade are all
 * measured against the 0.016 s steps.
 */
#include "progression/UpgradeRowFeedback.h"

#include <gtest/gtest.h>

#include "app/perf/PerformanceRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class RowFeedback : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        row = engine::UiFactory::CreateNode("Row", &canvas->transform());
        row->sizeDelta = {130, 22};
        feedback = row->gameObject()->AddComponent<UpgradeRowFeedback>();
        Frame();
    }
    void TearDown() override {
        // Clears the made-up device facts so that a low-end phone set by one test does not reach
        // the next.
        engine::DeviceInfo::SetFacts(std::nullopt);
        EngineTest::TearDown();
    }
    float TopAlpha() const {
        // Before any border has been built there are no segments, and that counts as unlit.
        return feedback->borderSegments.empty() ? 0 : feedback->borderSegments[0]->color.a;
    }
    engine::RectTransform* row = nullptr;
    UpgradeRowFeedback* feedback = nullptr;
};

TEST_F(RowFeedback, BiggerPurchasesSendMoreWisps) {
    struct Case {
        int levels, wisps;
    };
    // The steps lie at 10 and 100 levels: 9 still gives 2 wisps, 10 gives 3 and 100 gives 4, with
    // no further growth at 5000. Zero levels is treated like the smallest purchase.
    for (Case c : {Case{1, 2}, Case{9, 2}, Case{10, 3}, Case{50, 3}, Case{100, 4}, Case{5000, 4}, Case{0, 2}})
        EXPECT_EQ(feedback->WispCountFor(c.levels), c.wisps) << c.levels << " levels";

    feedback->Play(100);
    EXPECT_EQ(feedback->FlyingWisps(), 4);
    feedback->Play(1);
    EXPECT_EQ(feedback->FlyingWisps(), 4) << "a second volley waits for the burst cooldown";
    // Seven frames are 0.112 s, past the cooldown but before the first four wisps land, so two
    // more make six in flight and the pool has to grow to six.
    Frames(7, 0.016f);
    feedback->Play(1);
    EXPECT_EQ(feedback->FlyingWisps(), 6);
    EXPECT_EQ(feedback->wispPool.size(), 6u);
    Frames(80, 0.016f);
    EXPECT_EQ(feedback->FlyingWisps(), 0) << "every wisp lands back in the pool";
    feedback->Play(10);
    EXPECT_EQ(feedback->wispPool.size(), 6u) << "pooled wisps are reused";
}

TEST_F(RowFeedback, TheBorderStaysLitWhilePurchasesGoOnAndFadesAfter) {
    feedback->Play(1);
    for (int i = 0; i < 40; ++i) {  // a hold buying every 0.05 s for 0.64 s
        if (i % 3 == 0) feedback->Play(1);
        Frame(0.016f);
    }
    EXPECT_FLOAT_EQ(TopAlpha(), feedback->borderMaxAlpha);
    EXPECT_NEAR(feedback->borderGlowSegments[0]->color.a, feedback->borderMaxAlpha * 0.34f, 1e-6f);
    // The last Play came on the final loop pass, one frame before its end, so 13 frames or 0.208 s
    // have gone by here.
    Frames(12, 0.016f);  // under the 0.24 s hold
    EXPECT_FLOAT_EQ(TopAlpha(), feedback->borderMaxAlpha);
    Frames(30, 0.016f);
    EXPECT_FLOAT_EQ(TopAlpha(), 0);
    EXPECT_FALSE(feedback->borderRoutine);
}

TEST_F(RowFeedback, ItNeverCatchesATouch) {
    feedback->Play(1);
    row->gameObject()->ForEachInSubtree([&](engine::GameObject* g) {
        // The row itself is left out, since only the graphics added for the feedback must let
        // touches through.
        if (g == row->gameObject()) return;
        if (auto* graphic = g->GetComponent<engine::Graphic>()) {
            EXPECT_FALSE(graphic->raycastTarget) << g->name();
        }
    });
    engine::Transform& t = row->gameObject()->transform();
    EXPECT_EQ(t.GetChild(t.childCount() - 1)->gameObject()->name(), UpgradeRowFeedback::WispRootName);
    EXPECT_EQ(t.Find(UpgradeRowFeedback::BorderRootName)->childCount(), 8);
}

TEST_F(RowFeedback, WithoutWispsOnlyTheBorderShows) {
    engine::DeviceFacts weak;
    weak.processorCount = 2;  // a low-end phone: its safety profile drops the wisps
    engine::DeviceInfo::SetFacts(weak);
    // The tier has to be refreshed after the facts change, and the ASSERT confirms that the
    // profile really forbids wisps before Play is tried.
    PerformanceRuntime::RefreshDeviceTier();
    ASSERT_FALSE(PerformanceRuntime::ActiveProfile().allowUpgradeFeedbackWisps);
    feedback->Play(50);
    Frame();
    EXPECT_EQ(feedback->FlyingWisps(), 0);
    EXPECT_GT(TopAlpha(), 0);
}

TEST_F(RowFeedback, ANarrowRowStillSpreadsWispsEighteenUnitsWide) {
    row->sizeDelta = {20, 22};
    Frame();
    float widest = 0;
    for (int i = 0; i < 30; ++i) {
        // One volley need not start far out, so the widest start of thirty is taken, with enough
        // frames between them to clear the cooldown.
        feedback->Play(1);
        for (auto& w : feedback->wispPool) widest = std::max(widest, std::fabs(w.start.x));
        Frames(7, 0.016f);
    }
    // Half of this row is only 10 units, so a start beyond that shows the spread has a minimum of
    // its own.
    EXPECT_GT(widest, 10.0f);
    EXPECT_LE(widest, 18.0f);
}

TEST_F(RowFeedback, HidingThePanelMidAnimationLeavesNothingBehind) {
    feedback->Play(100);
    Frames(5, 0.016f);
    row->gameObject()->SetActive(false);
    // No frame runs between hiding and checking, so the clean-up must happen in the switch itself
    // and not in a later update.
    row->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(TopAlpha(), 0);
    EXPECT_EQ(feedback->FlyingWisps(), 0);
}

}  // namespace
