/*
 * Ties a scrollbar to a scroll view and checks that each follows the other. The view tells the bar
 * its position and visible share, which the handle shows through its anchors; setting or dragging
 * the bar moves the view's content. Both use the same scale, 1 at the top and 0 at the bottom.
 * Changes made on the view are read from the bar after a frame, while a value set on the bar shows
 * in the view at once.
 */
#include "engine/ui/Scrollbar.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

// A 400 x 600 list of 1800 units with a bar along its right edge.
class ScrollbarTest : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* canvas = PixelCanvas();
        sv = UiFactory::CreateScrollView("List", &canvas->transform());
        sv->content()->sizeDelta = {0, 1800};
        sv->horizontal = false;
        // Clamping keeps the content inside its range, so no spring moves the bar's value during a
        // test.
        sv->movementType = ScrollView::MovementType::Clamped;
        auto* barNode = UiFactory::CreateImage("Bar", &sv->transform());
        auto* barRect = RectTransform::Of(barNode->gameObject());
        barRect->anchorMin = {1, 0};
        barRect->anchorMax = {1, 1};
        barRect->pivot = {1, 0.5f};
        // The anchors span the full height at the right edge, so only the width is given: 20,
        // growing inwards from the pivot on that edge.
        barRect->sizeDelta = {20, 0};
        auto* handleNode = UiFactory::CreateImage("Handle", &barNode->transform());
        handle = RectTransform::Of(handleNode->gameObject());
        bar = barNode->gameObject()->AddComponent<Scrollbar>();
        bar->direction = Scrollbar::Direction::BottomToTop;
        bar->SetHandleRect(handle);
        // Connected last, when the bar already has its direction and handle.
        sv->SetVerticalScrollbar(bar);
        UiTestDriver::Step(2);
    }
    ScrollView* sv = nullptr;
    Scrollbar* bar = nullptr;
    RectTransform* handle = nullptr;
};

TEST_F(ScrollbarTest, TheHandleShowsTheVisibleShareAndPosition) {
    // The share of the content in view, one third.
    EXPECT_NEAR(bar->size(), 600.0f / 1800.0f, 1e-4);
    EXPECT_NEAR(bar->value(), 1, 1e-4) << "at the top";
    // Value 1 puts the handle's upper end at the top of the bar; at 0 its lower end sits at the
    // bottom and its upper end at the size, one third.
    EXPECT_NEAR(handle->anchorMax.y, 1, 1e-4);
    sv->SetVerticalNormalizedPosition(0);
    UiTestDriver::Step();
    EXPECT_NEAR(bar->value(), 0, 1e-4);
    EXPECT_NEAR(handle->anchorMin.y, 0, 1e-4);
    EXPECT_NEAR(handle->anchorMax.y, bar->size(), 1e-4);
}

TEST_F(ScrollbarTest, DraggingTheBarScrollsTheList) {
    bar->SetValue(0.5f);
    EXPECT_NEAR(sv->normalizedPosition().y, 0.5f, 1e-3);
    // Taken after the value is set, as the handle has moved and the drag must start on it.
    Vector2 grab = UiTestDriver::ScreenCenterOf(handle->gameObject());
    UiTestDriver::Drag(grab, {grab.x, grab.y - 100}, 4);
    // The handle is 200 of 600 tall, leaving 400 to travel, so 100 px down is a marked move
    // towards the bottom. Only the direction is checked, then that both sides agree.
    EXPECT_LT(sv->normalizedPosition().y, 0.5f);
    EXPECT_NEAR(sv->normalizedPosition().y, bar->value(), 1e-3);
}

TEST_F(ScrollbarTest, ValuesStayInRangeAndQuietSetsStayQuiet) {
    int heard = 0;
    auto sub = bar->onValueChanged.Subscribe([&](float) { ++heard; });
    // Clamped to 1, which the bar already holds.
    bar->SetValue(3);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    EXPECT_EQ(heard, 0) << "already at the top: no change to tell";
    bar->SetValue(-1);
    EXPECT_FLOAT_EQ(bar->value(), 0);
    bar->SetValueWithoutNotify(0.3f);
    // The one call came from the drop to 0; the quiet set to 0.3 changed the value without adding
    // another.
    EXPECT_EQ(heard, 1);
    bar->SetSize(2);
    // The size is clamped too, as a share cannot exceed the whole.
    EXPECT_FLOAT_EQ(bar->size(), 1);
}

}  // namespace
