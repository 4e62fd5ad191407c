/*
 * Checks the tooltip's sizing, placement, timing and dismissal on a built canvas. Tests call Show
 * with a text and an anchor from the Hud canvas, or click a widget that leads to it, then advance
 * frames by hand and read the box rectangle, alpha and text. Show restarts the timer, game time
 * runs it down into a fade, and a tap can end it early. The tooltip sits on a canvas of its own
 * that is activated only after its references are set.
 */
#include "app/ui/TooltipSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiTestDriver.h"

namespace {

using engine::UiTestDriver;
using engine::Vector2;

class Tooltip : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::Input::SetSimulateMouseWithTouches(false);
        hud = PixelCanvas("Hud");
        auto* layer = PixelCanvas("TooltipLayer", 5);
        layer->gameObject()->SetActive(false);
        auto* group = layer->gameObject()->AddComponent<engine::PanelGroup>();
        auto* box = engine::UiFactory::CreateImage("Background", &layer->transform());
        auto* label = engine::UiFactory::CreateLabel("Text", &box->transform(), "", 20);
        tip = layer->gameObject()->AddComponent<TooltipSystem>();
        tip->canvasGroup = group;
        tip->background = box;
        tip->tooltipText = label;
        layer->gameObject()->SetActive(true);
        anchor = Node("Anchor", &hud->transform(), {40, 40});
    }
    engine::Rect BoxRect() const { return Screen(tip->background->rectTransform()); }
    float Alpha() const { return tip->canvasGroup->alpha; }

    engine::Canvas* hud = nullptr;
    TooltipSystem* tip = nullptr;
    engine::RectTransform* anchor = nullptr;
};

TEST(TooltipWidth, WrapsAtTheMaximumOrTheSafeWidthLessPaddingNeverBelowEighty) {
    struct Case {
        float max, override, safe, want;
    };
    // An override above zero replaces the maximum, then the safe width less 16 on both sides caps
    // it, and 80 is the floor. Safe 300 gives 300 - 32 = 268; safe 100 gives 68, raised to 80. A
    // safe width of 0 means no cap, so 320 stays.
    for (Case c : {Case{320, 0, 1080, 320}, Case{320, 0, 300, 268}, Case{320, 500, 1080, 500}, Case{320, 500, 400, 368},
                   Case{320, 0, 100, 80}, Case{320, 0, 0, 320}, Case{40, 0, 1080, 80}})
        EXPECT_FLOAT_EQ(TooltipSystem::AvailableTextWidth(c.max, c.override, c.safe, 16), c.want)
            << c.max << " " << c.override << " " << c.safe;
}

TEST_F(Tooltip, ALongTextWrapsAtTheMaximumAndAShortOneKeepsItsWidth) {
    tip->Show("Hi", &anchor->transform());
    const float shortWidth = tip->tooltipText->rectTransform()->sizeDelta.x;
    EXPECT_LT(shortWidth, 100);
    EXPECT_NEAR(shortWidth, tip->tooltipText->preferredWidth(), 0.01f);
    tip->Show(std::string(200, 'w'), &anchor->transform());
    EXPECT_FLOAT_EQ(tip->tooltipText->rectTransform()->sizeDelta.x, 320);
    EXPECT_GT(tip->tooltipText->rectTransform()->sizeDelta.y, 40);  // several lines
}

TEST_F(Tooltip, AnchoredAtTheEdgeItStaysSixteenInsideTheSafeArea) {
    engine::Screen::SetSafeArea({20, 10, 760, 580});
    anchor->anchoredPosition = {-400, 300};  // the top-left corner of the screen
    tip->Show("Locked slot", &anchor->transform());
    // Screen y grows upwards here. The area spans x 20 to 780 and y 10 to 590, so 16 inside it
    // gives left 36 and top 574, and for the opposite corner right 764 and bottom 26.
    engine::Rect r = BoxRect();
    EXPECT_NEAR(r.x, 36, 0.01f);
    EXPECT_NEAR(r.y + r.height, 574, 0.01f);
    anchor->anchoredPosition = {400, -300};
    tip->Show("Locked slot", &anchor->transform());
    r = BoxRect();
    EXPECT_NEAR(r.x + r.width, 764, 0.01f);
    EXPECT_NEAR(r.y, 26, 0.01f);
}

TEST_F(Tooltip, HidesAfterItsGameTimeThenFadesAndAShowDuringTheFadeStartsAfresh) {
    tip->Show("Note", &anchor->transform(), 1.0f, false);
    Frames(50, 0.02f);  // 1 s
    EXPECT_FLOAT_EQ(Alpha(), 1);
    // 13 frames of 0.02 s are 0.26 s, about half of the fade, so alpha must lie strictly between 0
    // and 1.
    Frames(13, 0.02f);  // into the 0.5 s fade
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    tip->Show("Note", &anchor->transform(), 1.0f, false);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    // This is 0.9 s into the new hold. The interrupted fade had only 0.24 s left, so a leftover of
    // it would have reached 0 by now. The next 40 frames bring the total to 1.7 s, past hold and
    // fade together.
    Frames(45, 0.02f);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    Frames(40, 0.02f);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FALSE(tip->IsVisible());
}

TEST_F(Tooltip, AtTimeScaleZeroItStaysUntilATapDismissesIt) {
    engine::Time::SetTimeScale(0);
    tip->Show("Paused", &anchor->transform(), 0.5f, true);
    // No game time passes in these frames, so the 0.5 s duration never runs out; the tap does not
    // depend on that clock.
    Frames(120);
    EXPECT_TRUE(tip->IsVisible());
    UiTestDriver::ClickAt({10, 10});
    EXPECT_FALSE(tip->IsVisible());
}

TEST_F(Tooltip, TheOpeningTapDoesNotCloseItAndWithoutDismissTapsAreIgnored) {
    engine::Button* button = engine::UiFactory::CreateButton("Info", &hud->transform(), "i");
    auto sub = button->onClick.Subscribe([&] { tip->Show("Info text", &button->transform()); });
    ASSERT_TRUE(UiTestDriver::Click(button->gameObject()));
    // The handler calls Show while the click is being handled; this frame would reveal that same
    // tap being taken for a dismissal.
    Frame();
    EXPECT_TRUE(tip->IsVisible());
    UiTestDriver::ClickAt({10, 10});
    EXPECT_FALSE(tip->IsVisible());

    tip->Show("Stays", &anchor->transform(), 1.0f, false);
    UiTestDriver::ClickAt({10, 10});
    EXPECT_TRUE(tip->IsVisible());
}

TEST_F(Tooltip, TryUpdateOnlyForTheShownAnchor) {
    auto* other = Node("Other", &hud->transform(), {40, 40}, {100, 0});
    EXPECT_FALSE(tip->TryUpdate("x", &anchor->transform(), {}));  // hidden
    tip->Show("First", &anchor->transform());
    EXPECT_FALSE(tip->TryUpdate("Second", &other->transform(), {}));
    EXPECT_EQ(tip->tooltipText->text(), "First");
    // The anchor decides, not the offset: Show was called without {0, 50}, yet the update is
    // taken.
    EXPECT_TRUE(tip->TryUpdate("Second", &anchor->transform(), {0, 50}));
    EXPECT_EQ(tip->tooltipText->text(), "Second");
}

TEST_F(Tooltip, ATriggerShowsItsTextWithItsColoursAndABlankOneShowsNothing) {
    auto* widget = engine::UiFactory::CreateImage("Slot", &hud->transform());
    auto* trigger = widget->gameObject()->AddComponent<TooltipTrigger>();
    trigger->tooltipText = "  ";
    // The click must land, or the missing tooltip would prove nothing about blank text. Two spaces
    // count as blank.
    ASSERT_TRUE(UiTestDriver::Click(widget->gameObject()));
    EXPECT_FALSE(tip->IsVisible());
    trigger->tooltipText = "Slot locked";
    ASSERT_TRUE(UiTestDriver::Click(widget->gameObject()));
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->tooltipText->text(), "Slot locked");
    // The test sets no colour on the trigger, so this is the trigger's own default reaching the
    // box.
    EXPECT_EQ(tip->background->color, (engine::Color{0.1f, 0.1f, 0.1f, 0.85f}));
}

}  // namespace
