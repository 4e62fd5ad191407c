#include "app/ui/ScrollRectPinchZoom.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;

// A 400 x 400 view in the middle of the 800 x 600 screen (x 200..600, y 100..500)
// over 600 x 600 content.
class Zoom : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* canvas = PixelCanvas();
        view = engine::UiFactory::CreateScrollView("Tree", &canvas->transform());
        view->GetComponent<engine::RectTransform>()->sizeDelta = {400, 400};
        view->content()->sizeDelta = {600, 600};
        zoomIn = engine::UiFactory::CreateButton("ZoomIn", &canvas->transform(), "+");
        engine::RectTransform::Of(zoomIn->gameObject())->anchoredPosition = {350, 250};
        engine::RectTransform::Of(zoomIn->gameObject())->sizeDelta = {60, 60};
        view->gameObject()->SetActive(false);
        zoom = view->gameObject()->AddComponent<ScrollRectPinchZoom>();
        zoom->zoomInButton = zoomIn;
        view->gameObject()->SetActive(true);
        engine::UiLayout::Run();
    }
    void Pinch(Vector2 a0, Vector2 b0, Vector2 a1, Vector2 b1, int steps = 6) {
        Input::QueueTouch(0, a0, TouchPhase::Began);
        Input::QueueTouch(1, b0, TouchPhase::Began);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            Input::QueueTouch(0, a0 + (a1 - a0) * t, TouchPhase::Moved);
            Input::QueueTouch(1, b0 + (b1 - b0) * t, TouchPhase::Moved);
            Frame();
        }
    }
    void Release(Vector2 a, Vector2 b) {
        Input::QueueTouch(0, a, TouchPhase::Ended);
        Input::QueueTouch(1, b, TouchPhase::Ended);
        Frame();  // ended touches still count in their last frame
        Frame();
    }
    float Scale() const { return zoom->CurrentScale(); }

    engine::ScrollView* view = nullptr;
    engine::Button* zoomIn = nullptr;
    ScrollRectPinchZoom* zoom = nullptr;
};

TEST_F(Zoom, APinchOverZoomsToTheElasticLimitsAndSpringsBackAtFivePerSecond) {
    struct Case {
        Vector2 from, to;  // half the finger spread, about the view's centre
        float reached, bound;
    } cases[] = {{{50, 0}, {390, 0}, 3.3f, 3.0f}, {{150, 0}, {5, 0}, 0.9f, 1.0f}};
    const Vector2 c{400, 300};
    for (const Case& k : cases) {
        zoom->zoomTarget->transform().SetLocalScale({1, 1, 1});
        Pinch(c - k.from, c + k.from, c - k.to, c + k.to);
        EXPECT_NEAR(Scale(), k.reached, 1e-4f);
        EXPECT_TRUE(zoom->IsPinching());
        EXPECT_FALSE(view->enabled());  // the fingers do not pan the content
        Release(c - k.to, c + k.to);
        EXPECT_TRUE(view->enabled());
        // One frame of spring-back: k = 5 / 60 of the way to the bound.
        EXPECT_NEAR(Scale(), k.reached + (k.bound - k.reached) * (5.0f / 60.0f), 1e-4f);
        Frames(120);
        EXPECT_EQ(Scale(), k.bound);  // snapped, not creeping
        EXPECT_FALSE(zoom->IsReturning());
    }
}

TEST_F(Zoom, TheZoomInButtonStepsIntoTheAllowanceAndTheSpringBackBringsItToTheMaximum) {
    zoom->zoomTarget->transform().SetLocalScale({2.95f, 2.95f, 2.95f});
    EXPECT_TRUE(engine::UiTestDriver::Click(zoomIn->gameObject()));
    EXPECT_GT(Scale(), 3.0f);  // wired to the step; already springing back
    zoom->zoomTarget->transform().SetLocalScale({2.95f, 2.95f, 2.95f});
    zoom->StepZoom(zoom->clickStep);
    EXPECT_NEAR(Scale(), 3.07f, 1e-5f);
    Frames(120);
    EXPECT_EQ(Scale(), 3.0f);
}

TEST_F(Zoom, APinchWhoseSecondFingerStartsInsideTheEdgePaddingIsIgnoredThroughout) {
    // The view's left edge is at x 200: 205 is inside the 8-unit inset.
    Pinch({205, 300}, {450, 300}, {205, 300}, {590, 300});
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(view->enabled());  // the scroll view keeps panning
}

TEST_F(Zoom, StepsKeepTheContentInsideTheView) {
    // Narrower than the view: centred.
    view->content()->sizeDelta = {200, 200};
    zoom->StepZoom(0);
    engine::Rect r = view->content()->ScreenRect();
    EXPECT_NEAR(r.center().x, 400, 0.01f);
    EXPECT_NEAR(r.center().y, 300, 0.01f);
    // Wider than the view: no gap at either edge after a step, wherever it was dragged.
    view->content()->sizeDelta = {600, 600};
    view->content()->anchoredPosition = {260, 0};
    zoom->StepZoom(0.3f);
    r = view->content()->ScreenRect();
    EXPECT_LE(r.xMin(), 200.01f);
    EXPECT_GE(r.xMax(), 599.99f);
    view->content()->anchoredPosition = {-900, 0};
    zoom->StepZoom(0.1f);
    r = view->content()->ScreenRect();
    EXPECT_LE(r.xMin(), 200.01f);
    EXPECT_GE(r.xMax(), 599.99f);
}

TEST_F(Zoom, TheWheelZoomsOnlyOverTheView) {
    Input::QueueMouseMove({100, 300});  // left of the view
    Input::QueueScroll({0, 1});
    Frame();
    EXPECT_EQ(Scale(), 1.0f);
    Input::QueueMouseMove({400, 300});
    Input::QueueScroll({0, 1});
    Frame();
    EXPECT_NEAR(Scale(), 1.5f, 1e-5f);
}

TEST_F(Zoom, TheObserverHearsThePressAndEveryDragStep) {
    auto* observer = view->gameObject()->AddComponent<ScrollUserInteractionObserver>();
    int heard = 0;
    auto sub = observer->UserInteracted.Subscribe([&] { ++heard; });
    engine::UiTestDriver::ClickAt({400, 300});
    EXPECT_EQ(heard, 1);
    heard = 0;
    engine::UiTestDriver::Drag({400, 300}, {400, 200}, 5);
    EXPECT_GE(heard, 5);  // the press, the drag's start and its steps
}

}  // namespace
