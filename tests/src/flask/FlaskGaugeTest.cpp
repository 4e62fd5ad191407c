// The flask's gauge: sliders per charge, glow, brightness lock, force field, tooltip text
// and the Spirit Moth's lock, through the flask and on its own.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskGauge.h"
#include "flask/FlaskManagerBody.h"
#include "flask/FlaskTuning.h"
#include "flask/SoulBank.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using flasktest::DefaultLevels;

// Checks what the flask shows for a given number of souls. Most tests set the bank's total and
// then read the bound sliders, glow, brightness and force field, which follow the bank or are
// refreshed by an explicit call. SetUp binds extra views to a flask with three charges of 10
// souls, and View reads whatever is bound at that moment. The last test does without flask and
// bank: it binds its own sliders to a bare gauge and passes the totals in by hand.
class FlaskGaugeTest : public flasktest::FlaskTest {
protected:
    // Capacity 10 per charge; three charges shown.
    void SetUp() override {
        FlaskTest::SetUp();
        bank = MakeBank();
        flask = MakeFlask(DefaultLevels({2}), 2, [](FlaskManagerBody& f) {
            Retune(f, [&](FlaskTuning& t) {
                // With dynamic capacity on, the charge size would not simply be the configured 10,
                // and the totals in these tests would no longer fit.
                t.useDynamicSoulChargeCapacity = false;
                t.levelConfigs[0].sliderMaxValue = 10;
            });
            auto* canvas = engine::UiFactory::CreateCanvas("Gauge", 0);
            // Starts from the views already bound, adds three and binds the whole set again.
            // Binding a fresh set would lose the sliders.
            FlaskGauge::Views views = f.gauge.Bound();
            views.globeFullEffect = engine::UiFactory::CreateNode("Glow", &canvas->transform())->gameObject();
            views.soulForceField = engine::UiFactory::CreateNode("Field", &canvas->transform())->gameObject();
            views.brightnessFeedbackImage = engine::UiFactory::CreateImage("Bright", &canvas->transform());
            f.gauge.Bind(std::move(views));
            f.links.SetTapTarget(engine::UiFactory::CreateButton("Tap", &canvas->transform(), ""));
        });
    }
    // Side bar 0 is the second charge, as the first one is the soul slider.
    float Value(size_t side) const { return View().sideSliders[side]->value(); }
    const FlaskGauge::Views& View() const { return flask->gauge.Bound(); }
    SoulBank* bank = nullptr;
    FlaskManagerBody* flask = nullptr;
};

TEST_F(FlaskGaugeTest, TheTotalSpreadsOverTheChargeSliders) {
    ASSERT_EQ(bank->CapacityPerSlider, 10);
    ASSERT_EQ(bank->MaxSlots, 3);
    // The charges fill in order: 10 in the first, 10 in the second and the remaining 5 in the
    // third.
    bank->SetTotal(25);
    EXPECT_FLOAT_EQ(View().soulSlider->value(), 10);
    EXPECT_FLOAT_EQ(Value(0), 10);
    EXPECT_FLOAT_EQ(Value(1), 5);
    EXPECT_FLOAT_EQ(View().soulSlider->maxValue, 10);
    EXPECT_TRUE(View().globeFullEffect->activeSelf()) << "a charge is ready";
    EXPECT_TRUE(flask->gauge.BrightnessLockedWhite());
    EXPECT_EQ(View().brightnessFeedbackImage->color, flask->Tuning()._targetFullBrightnessColor);

    // Each spend takes a whole charge of 10, so 25 goes to 15 and then to 5. Less than one charge
    // is left, which ends both the glow and the brightness lock.
    ASSERT_TRUE(bank->TrySpendForSpawn());
    ASSERT_TRUE(bank->TrySpendForSpawn());
    EXPECT_FLOAT_EQ(View().soulSlider->value(), 5);
    EXPECT_FALSE(flask->gauge.BrightnessLockedWhite()) << "a draw that leaves 5 unlocks it";
    EXPECT_EQ(View().brightnessFeedbackImage->color, flask->Tuning().baseBrightnessColor);
    EXPECT_FALSE(View().globeFullEffect->activeSelf());
}

TEST_F(FlaskGaugeTest, TheTooltipReadsTheFirstChargesFill) {
    struct Case {
        // The percentage is the total over the 10 souls of one charge and stops at 100, so 27
        // souls read the same as 10.
        int total;
        const char* text;
    } cases[] = {{0, "0%"}, {7, "70%"}, {9, "90%"}, {10, "100%"}, {27, "100%"}};
    for (const Case& c : cases) {
        bank->SetTotal(c.total);
        EXPECT_EQ(flask->GetSoulsTooltipText(), c.text) << c.total;
    }
}

TEST_F(FlaskGaugeTest, AnUnsetCapacityCountsAChargeFromOneSoul) {
    // A capacity of 0 is treated as 1. Compared as it stands, 0 souls would already pay for a
    // card, and the slider would get a range of zero.
    bank->CapacityPerSlider = 0;
    EXPECT_FALSE(flask->CanAffordCardSpawn(0));
    EXPECT_TRUE(flask->CanAffordCardSpawn(1));
    flask->ApplySliderMaxValues();
    EXPECT_FLOAT_EQ(View().soulSlider->maxValue, 1);
}

TEST_F(FlaskGaugeTest, TheForceFieldIsUpUntilTheLastChargeFills) {
    // Three charges of 10 make 30, so 29 is one soul short of the full flask and 30 is the first
    // total that lowers the field.
    bank->SetTotal(29);
    flask->UpdateForceFieldState();
    EXPECT_TRUE(View().soulForceField->activeSelf());
    bank->SetTotal(30);
    flask->UpdateForceFieldState();
    EXPECT_FALSE(View().soulForceField->activeSelf());
    ASSERT_TRUE(bank->TrySpendForSpawn());
    flask->UpdateForceFieldState();
    EXPECT_TRUE(View().soulForceField->activeSelf()) << "a draw puts it up again";
}

TEST_F(FlaskGaugeTest, AMothLockTakenTwiceNeedsTwoReleases) {
    // 3 souls are less than a charge, so the glow is off and the button works. Both change below
    // because of the lock alone.
    bank->SetTotal(3);
    ASSERT_FALSE(View().globeFullEffect->activeSelf());
    ASSERT_TRUE(flask->SliderButton()->interactable);
    flask->BeginSpiritMothAnimationLock();
    flask->BeginSpiritMothAnimationLock();
    EXPECT_TRUE(flask->IsBusy());
    // Locks are counted, not just switched: after one of two releases the glow stays forced on and
    // the button stays off.
    flask->EndSpiritMothAnimationLock();
    EXPECT_TRUE(View().globeFullEffect->activeSelf()) << "one lock still held";
    EXPECT_FALSE(flask->SliderButton()->interactable);
    flask->EndSpiritMothAnimationLock();
    EXPECT_FALSE(View().globeFullEffect->activeSelf()) << "the glow follows the souls again";
    EXPECT_TRUE(flask->SliderButton()->interactable);
    EXPECT_FALSE(flask->IsBusy());
    // One release too many. The depth stays at 0; at -1 the next lock would only bring it back to
    // 0 and hold nothing.
    flask->EndSpiritMothAnimationLock();
    EXPECT_EQ(flask->openDraw.MothHoldDepth(), 0);
    EXPECT_TRUE(flask->SliderButton()->interactable);
}

TEST_F(FlaskGaugeTest, FlashesStackToTheirCapAndFadeBack) {
    auto* canvas = engine::UiFactory::CreateCanvas("Flash", 0);
    FlaskGauge::Views views = flask->gauge.Bound();
    views.soulFeedbackImage = engine::UiFactory::CreateImage("Feedback", &canvas->transform());
    flask->gauge.Bind(std::move(views));
    // Starts the image at its resting alpha, the level the flash adds to and should fade back to.
    View().soulFeedbackImage->color.a = flask->Tuning().baseAlpha;
    flask->FlashSoulFeedback();
    Frames(6, 0.02f);
    flask->FlashSoulFeedback();  // 0.1 s later: starts again from where the first one was
    // Resting and added alpha together may reach at most 2/255, so the added part is that cap less
    // the resting alpha. The 1e-7 allows for float rounding.
    EXPECT_LE(flask->gauge.AddedAlpha(), 2.0f / 255.0f - flask->Tuning().baseAlpha + 1e-7f);
    // 120 frames of 0.02 s are 2.4 s, enough for the flash to fade out completely.
    Frames(120, 0.02f);
    EXPECT_NEAR(View().soulFeedbackImage->color.a, flask->Tuning().baseAlpha, 1e-6f);
    EXPECT_FLOAT_EQ(flask->gauge.AddedAlpha(), 0);
}

}  // namespace

namespace {

// The gauge on its own: only shown holders take souls, and the ring counts shown bars.
class FlaskGaugePart : public vtest::EngineTest {};

TEST_F(FlaskGaugePart, OnlyShownHoldersTakeSoulsAndTheRingCountsTheShownBars) {
    auto* canvas = engine::UiFactory::CreateCanvas("Gauge", 0);
    FlaskGauge::Views views;
    views.soulSlider = engine::UiFactory::CreateSlider("Soul", &canvas->transform());
    for (int i = 0; i < 3; ++i) {
        // Each side bar gets a holder of its own, because the gauge shows and hides the holder and
        // not the slider itself.
        auto* holder = engine::UiFactory::CreateNode("Side" + std::to_string(i), &canvas->transform());
        views.sideSliders.emplace_back(engine::UiFactory::CreateSlider("Side", &holder->transform()));
    }
    views.soulForceField = engine::UiFactory::CreateNode("Field", &canvas->transform())->gameObject();
    FlaskGauge gauge;
    // Binds a copy, so the test can go on reading the sliders through its own views.
    gauge.Bind(views);
    EXPECT_EQ(gauge.SliderCount(), 4);
    gauge.ShowSideHolders(2, true);  // the first charge and one side bar
    const FlaskTuning tuning;
    // The two shown bars take 10 each. The last 5 souls have no shown bar to go to and are not
    // drawn, though the hidden bar still gets its maximum of 10.
    gauge.ShowTotal(25, 10, true, tuning);
    EXPECT_FLOAT_EQ(views.soulSlider->value(), 10);
    EXPECT_FLOAT_EQ(views.sideSliders[0]->value(), 10);
    EXPECT_FLOAT_EQ(views.sideSliders[1]->value(), 0) << "a hidden holder takes none";
    EXPECT_FLOAT_EQ(views.sideSliders[1]->maxValue, 10);
    EXPECT_FALSE(gauge.BrightnessLockedWhite()) << "no bottle bound: nothing locked";
    // Two shown bars of 10 are full at 20, so the field is down at 20 and up at 19. The hidden
    // bars don't raise that limit.
    gauge.UpdateForceField(20, 10, 1);
    EXPECT_FALSE(views.soulForceField->activeSelf()) << "both shown bars are full";
    gauge.UpdateForceField(19, 10, 1);
    EXPECT_TRUE(views.soulForceField->activeSelf());
    gauge.EmptySide(0);
    gauge.EmptySide(7);  // past the bars: nothing
    EXPECT_FLOAT_EQ(views.sideSliders[0]->value(), 0);
}

}  // namespace
