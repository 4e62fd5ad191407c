// The flask's gauge: sliders per charge, glow, brightness lock, force field, tooltip text
// and the Spirit Moth's lock.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using flasktest::DefaultLevels;

class FlaskGauge : public flasktest::FlaskTest {
protected:
    // Capacity 10 per charge; three charges shown.
    void SetUp() override {
        FlaskTest::SetUp();
        bank = MakeBank();
        flask = MakeFlask(DefaultLevels({2}), 2, [](FlaskManagerBody& f) {
            f.useDynamicSoulChargeCapacity = false;
            f.levelConfigs[0].sliderMaxValue = 10;
            auto* canvas = engine::UiFactory::CreateCanvas("Gauge", 0);
            f.globeFullEffect = engine::UiFactory::CreateNode("Glow", &canvas->transform())->gameObject();
            f.soulForceField = engine::UiFactory::CreateNode("Field", &canvas->transform())->gameObject();
            f.brightnessFeedbackImage = engine::UiFactory::CreateImage("Bright", &canvas->transform());
            f.sliderButton = engine::UiFactory::CreateButton("Tap", &canvas->transform(), "");
        });
    }
    float Value(size_t side) const { return flask->sideSliders[side]->value(); }
    SoulBank* bank = nullptr;
    FlaskManagerBody* flask = nullptr;
};

TEST_F(FlaskGauge, TheTotalSpreadsOverTheChargeSliders) {
    ASSERT_EQ(bank->CapacityPerSlider, 10);
    ASSERT_EQ(bank->MaxSlots, 3);
    bank->SetTotal(25);
    EXPECT_FLOAT_EQ(flask->soulSlider->value(), 10);
    EXPECT_FLOAT_EQ(Value(0), 10);
    EXPECT_FLOAT_EQ(Value(1), 5);
    EXPECT_FLOAT_EQ(flask->soulSlider->maxValue, 10);
    EXPECT_TRUE(flask->globeFullEffect->activeSelf()) << "a charge is ready";
    EXPECT_TRUE(flask->_isBrightnessLockedWhite);
    EXPECT_EQ(flask->brightnessFeedbackImage->color, flask->_targetFullBrightnessColor);

    ASSERT_TRUE(bank->TrySpendForSpawn());
    ASSERT_TRUE(bank->TrySpendForSpawn());
    EXPECT_FLOAT_EQ(flask->soulSlider->value(), 5);
    EXPECT_FALSE(flask->_isBrightnessLockedWhite) << "a draw that leaves 5 unlocks it";
    EXPECT_EQ(flask->brightnessFeedbackImage->color, flask->baseBrightnessColor);
    EXPECT_FALSE(flask->globeFullEffect->activeSelf());
}

TEST_F(FlaskGauge, TheTooltipReadsTheFirstChargesFill) {
    struct Case {
        int total;
        const char* text;
    } cases[] = {{0, "0%"}, {7, "70%"}, {9, "90%"}, {10, "100%"}, {27, "100%"}};
    for (const Case& c : cases) {
        bank->SetTotal(c.total);
        EXPECT_EQ(flask->GetSoulsTooltipText(), c.text) << c.total;
    }
}

TEST_F(FlaskGauge, AnUnsetCapacityCountsAChargeFromOneSoul) {
    bank->CapacityPerSlider = 0;
    EXPECT_FALSE(flask->CanAffordCardSpawn(0));
    EXPECT_TRUE(flask->CanAffordCardSpawn(1));
    flask->ApplySliderMaxValues();
    EXPECT_FLOAT_EQ(flask->soulSlider->maxValue, 1);
}

TEST_F(FlaskGauge, TheForceFieldIsUpUntilTheLastChargeFills) {
    bank->SetTotal(29);
    flask->UpdateForceFieldState();
    EXPECT_TRUE(flask->soulForceField->activeSelf());
    bank->SetTotal(30);
    flask->UpdateForceFieldState();
    EXPECT_FALSE(flask->soulForceField->activeSelf());
    ASSERT_TRUE(bank->TrySpendForSpawn());
    flask->UpdateForceFieldState();
    EXPECT_TRUE(flask->soulForceField->activeSelf()) << "a draw puts it up again";
}

TEST_F(FlaskGauge, AMothLockTakenTwiceNeedsTwoReleases) {
    bank->SetTotal(3);
    ASSERT_FALSE(flask->globeFullEffect->activeSelf());
    ASSERT_TRUE(flask->sliderButton->interactable);
    flask->BeginSpiritMothAnimationLock();
    flask->BeginSpiritMothAnimationLock();
    EXPECT_TRUE(flask->IsBusy());
    flask->EndSpiritMothAnimationLock();
    EXPECT_TRUE(flask->globeFullEffect->activeSelf()) << "one lock still held";
    EXPECT_FALSE(flask->sliderButton->interactable);
    flask->EndSpiritMothAnimationLock();
    EXPECT_FALSE(flask->globeFullEffect->activeSelf()) << "the glow follows the souls again";
    EXPECT_TRUE(flask->sliderButton->interactable);
    EXPECT_FALSE(flask->IsBusy());
    flask->EndSpiritMothAnimationLock();
    EXPECT_EQ(flask->spiritMothAnimationLockDepth, 0);
    EXPECT_TRUE(flask->sliderButton->interactable);
}

TEST_F(FlaskGauge, FlashesStackToTheirCapAndFadeBack) {
    auto* canvas = engine::UiFactory::CreateCanvas("Flash", 0);
    flask->soulFeedbackImage = engine::UiFactory::CreateImage("Feedback", &canvas->transform());
    flask->soulFeedbackImage->color.a = flask->baseAlpha;
    flask->FlashSoulFeedback();
    Frames(6, 0.02f);
    flask->FlashSoulFeedback();  // 0.1 s later: starts again from where the first one was
    EXPECT_LE(flask->currentAddedAlpha, 2.0f / 255.0f - flask->baseAlpha + 1e-7f);
    Frames(120, 0.02f);
    EXPECT_NEAR(flask->soulFeedbackImage->color.a, flask->baseAlpha, 1e-6f);
    EXPECT_FLOAT_EQ(flask->currentAddedAlpha, 0);
}

}  // namespace
