/*
 * Drives a vertical scroll view with simulated drags, wheel turns and frames, and reads back where
 * its content lies. The shared set-up gives 1800 units of content in a 600 tall view, so the
 * content's anchored y runs from 0 at the top to 1200 at the bottom. Input and motion need frames,
 * which UiTestDriver supplies; positions set in code can be read at once. Later checks in a test
 * often start from where the earlier ones left the content.
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class ScrollViewTest : public vtest::UiTest {
protected:
    void SetUp() override {
        // The base set-up goes first, as the canvas below is built on it.
        UiTest::SetUp();
        auto* canvas = PixelCanvas();
        sv = UiFactory::CreateScrollView("List", &canvas->transform());  // 400 x 600 view at the centre
        sv->content()->sizeDelta = {0, 1800};
        sv->horizontal = false;
        // One frame passes so that the tests start from a view that is laid out.
        UiTestDriver::Step();
    }
    ScrollView* sv = nullptr;
};

TEST_F(ScrollViewTest, NormalisedPositionMapsToTheContentOffset) {
    EXPECT_NEAR(sv->normalizedPosition().y, 1, 1e-4) << "starts at the top";
    sv->SetVerticalNormalizedPosition(0);
    // Normalised y counts from the bottom while the offset counts from the top: offset = (1 - y) x
    // 1200, so 0 gives 1200 and 0.5 gives 600.
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 1200, 1e-3);
    sv->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 600, 1e-3);
    EXPECT_NEAR(sv->normalizedPosition().y, 0.5f, 1e-4);
}

TEST_F(ScrollViewTest, DragThenGlideThenStopAtTheEdge) {
    UiTestDriver::Drag({400, 300}, {400, 500}, 4);  // fling upwards: content moves up
    float afterDrag = sv->content()->anchoredPosition.y;
    // The pointer travels 200; the bound leaves room for a part of it not to count.
    EXPECT_GT(afterDrag, 150);
    EXPECT_GT(sv->velocity.y, 0) << "it keeps going";
    UiTestDriver::Step(10);
    EXPECT_GT(sv->content()->anchoredPosition.y, afterDrag);
    UiTestDriver::Step(600);
    // Exactly zero, not merely small: the glide must come to an end and not fade forever.
    EXPECT_EQ(sv->velocity.y, 0) << "decelerated to a stop";
    EXPECT_LE(sv->content()->anchoredPosition.y, 1200 + 0.5f);
}

TEST_F(ScrollViewTest, PulledPastTheTopItSpringsBack) {
    UiTestDriver::Drag({400, 300}, {400, 100}, 2);  // pull down past the top
    EXPECT_LT(sv->content()->anchoredPosition.y, 0);
    // The pointer went down 200 past the edge, and the content follows by less than that.
    EXPECT_GT(sv->content()->anchoredPosition.y, -200) << "rubber band resists";
    UiTestDriver::Step(120);
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 0, 0.5f);

    sv->movementType = ScrollView::MovementType::Clamped;
    UiTestDriver::Drag({400, 300}, {400, 100}, 2);
    // The same pull with clamping gives no overshoot, so no frames are needed to settle.
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 0, 1e-3);
}

// A content a hair past its edge (what float bounds leave) is at rest: it must not
// creep or swing about the edge, marking its tree for layout every frame.
TEST_F(ScrollViewTest, AContentAHairPastItsEdgeStaysAtRest) {
    // Two values lie before the top edge and one past the bottom. Near 1200, floats are about
    // 0.00012 apart, so the last is only two steps beyond the edge.
    for (const float hair : {-1e-4f, -6e-5f, 1200.00024f}) {
        SCOPED_TRACE(hair);
        sv->content()->anchoredPosition = {0, hair};
        // The content may still settle in these frames; the count and position taken after them
        // must then hold for 60 more.
        UiTestDriver::Step(2);
        const float settled = sv->content()->anchoredPosition.y;
        const uint64_t trees = UiLayout::treeCount();
        UiTestDriver::Step(60);
        // Compared exactly, since even a tiny creep would mark the tree again.
        EXPECT_EQ(sv->content()->anchoredPosition.y, settled);
        EXPECT_EQ(UiLayout::treeCount(), trees) << "nothing to lay out while it rests";
    }
}

TEST_F(ScrollViewTest, WheelScrollsAndADisabledViewIgnoresInput) {
    UiTestDriver::Scroll({400, 300}, {0, -30});
    // A wheel delta of -30 moves the content up by 30, one unit for each unit of the wheel.
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 30, 1e-3) << "wheel down shows what is below";
    sv->SetEnabled(false);
    UiTestDriver::Scroll({400, 300}, {0, -30});
    EXPECT_NEAR(sv->content()->anchoredPosition.y, 30, 1e-3);
}

TEST_F(ScrollViewTest, CopiesScrollTheirOwnContent) {
    GameObject* copy = Instantiate(sv->gameObject(), sv->transform().parent());
    auto* csv = copy->GetComponent<ScrollView>();
    // Compares against the objects found by path under the copy: a reference still pointing into
    // the original would scroll the wrong list.
    EXPECT_EQ(csv->content()->gameObject(), copy->transform().Find("Viewport/Content")->gameObject());
    EXPECT_EQ(csv->viewport()->gameObject(), copy->transform().Find("Viewport")->gameObject());
}

}  // namespace
