/*
 * Tests how a slider turns its value into fill anchors, an image fill amount and change events.
 * The cases build a slider on a pixel canvas, then drive it through setters or simulated drags and
 * read back the value or the fill rect.
 */
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class SliderTest : public vtest::UiTest {};

TEST_F(SliderTest, ValueClampsRoundsAndDrivesTheFill) {
    auto* canvas = PixelCanvas();
    auto* s = UiFactory::CreateSlider("Volume", &canvas->transform());
    s->minValue = 10;
    s->maxValue = 20;
    s->SetValue(15);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
    // 15 in 10..20 is (15 - 10) / 10 = 0.5, so the fill's right anchor sits halfway.
    EXPECT_EQ(s->fillRect()->anchorMax, (Vector2{0.5f, 1}));
    s->SetValue(99);
    EXPECT_FLOAT_EQ(s->value(), 20);
    s->wholeNumbers = true;
    s->SetValue(12.6f);
    EXPECT_FLOAT_EQ(s->value(), 13);

    s->direction = Slider::Direction::TopToBottom;
    // 0.25 maps to 12.5, which whole numbers round to 13, so the fill covers 0.3 and its lower
    // anchor is 1 - 0.3 = 0.7.
    s->SetNormalizedValue(0.25f);
    EXPECT_EQ(s->fillRect()->anchorMin, (Vector2{0, 0.7f})) << "13 of 10..20 after rounding: 0.3 from the top";

    auto* img = s->fillRect()->GetComponent<Image>();
    img->type = Image::Type::Filled;
    s->SetValue(20);
    EXPECT_FLOAT_EQ(img->fillAmount, 1) << "a filled image takes the value as its fill";
}

TEST_F(SliderTest, DraggingSetsTheValueAndInteractableGatesIt) {
    auto* canvas = PixelCanvas();
    auto* s = UiFactory::CreateSlider("Volume", &canvas->transform());
    std::vector<float> heard;
    auto sub = s->onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
    EXPECT_TRUE(UiTestDriver::DragSlider(s, 0.75f));
    EXPECT_NEAR(s->value(), 0.75f, 1e-3);
    EXPECT_FALSE(heard.empty());
    s->direction = Slider::Direction::RightToLeft;
    // The drag target is a normalized value, so 0.2 still gives 0.2 with the direction mirrored.
    UiTestDriver::DragSlider(s, 0.2f);
    EXPECT_NEAR(s->value(), 0.2f, 1e-3);
    s->interactable = false;
    UiTestDriver::DragSlider(s, 0.9f);
    EXPECT_NEAR(s->value(), 0.2f, 1e-3);
}

}  // namespace

namespace {

TEST_F(SliderTest, CopiesFillTheirOwnFillRect) {
    auto* canvas = PixelCanvas();
    auto* s = UiFactory::CreateSlider("Hp", &canvas->transform());
    GameObject* copy = Instantiate(s->gameObject(), &canvas->transform());
    auto* cs = copy->GetComponent<Slider>();
    ASSERT_NE(cs->fillRect(), nullptr);
    EXPECT_TRUE(cs->fillRect()->transform().IsChildOf(&copy->transform()));
    // Writing only to the copy shows whether its fill reference was remapped into its own tree.
    cs->SetValue(0.25f);
    EXPECT_FLOAT_EQ(cs->fillRect()->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(s->fillRect()->anchorMax.x, 0) << "the original's fill is untouched";
}

}  // namespace
