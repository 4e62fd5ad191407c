/*
 * Checks how SafeAreaFitter and NotchFill turn the engine's global screen size, safe area and
 * orientation into RectTransform anchors. Each test sets the screen first, then activates
 * components that were built inactive, and reads the anchors back as fractions of the screen.
 */
#include "app/ui/ScreenFitting.h"

#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"

namespace {

using Edge = NotchFill::Edge;

class ScreenFittingTest : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = PixelCanvas();
    }
    template <class T>
    T* Fitted(const char* name) {
        // The node is switched off before the component is added, so a test can set fields such as
        // `edge` before activating it.
        auto* rt = Node(name, &canvas->transform(), {10, 10});
        rt->gameObject()->SetActive(false);
        auto* c = rt->gameObject()->template AddComponent<T>();
        return c;
    }
    static engine::RectTransform* Rt(engine::Component* c) { return engine::RectTransform::Of(c->gameObject()); }
    engine::Canvas* canvas = nullptr;
};

TEST_F(ScreenFittingTest, ANotchedScreenGivesTheTopStripAndTheFitterTheRest) {
    engine::Screen::SetSize(1080, 2400);
    // 2280 of 2400 pixels are safe, so the split falls at 2280 / 2400 = 0.95 and leaves a
    // 120-pixel strip on top.
    engine::Screen::SetSafeArea({0, 0, 1080, 2280});
    auto* fitter = Fitted<SafeAreaFitter>("Safe");
    NotchFill* fills[4];
    for (int i = 0; i < 4; ++i) {
        fills[i] = Fitted<NotchFill>("Fill");
        fills[i]->edge = static_cast<Edge>(i);
    }
    fitter->gameObject()->SetActive(true);
    for (auto* f : fills) f->gameObject()->SetActive(true);
    EXPECT_EQ(Rt(fitter)->anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(Rt(fitter)->anchorMax, (engine::Vector2{1, 0.95f}));
    EXPECT_EQ(Rt(fills[0])->anchorMin, (engine::Vector2{0, 0.95f}));
    EXPECT_EQ(Rt(fills[0])->anchorMax, (engine::Vector2{1, 1}));
    EXPECT_NEAR(Screen(Rt(fills[0])).height, 120, 0.01f);
    // The other three edges have no inset; a zero product accepts a strip collapsed in either
    // direction.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(Screen(Rt(fills[i])).width * Screen(Rt(fills[i])).height, 0, 0.01f) << i;
}

TEST_F(ScreenFittingTest, AFullSafeAreaFillsTheScreenAndRotatingReappliesTheFitter) {
    engine::Screen::SetSize(800, 600);
    auto* fitter = Fitted<SafeAreaFitter>("Safe");
    fitter->gameObject()->SetActive(true);
    EXPECT_EQ(Rt(fitter)->anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(Rt(fitter)->anchorMax, (engine::Vector2{1, 1}));
    // Same pixels, other orientation: the fitter applies again (the anchors are moved to see it).
    Rt(fitter)->anchorMax = {0.5f, 0.5f};
    Frame();
    // An unchanged screen leaves the moved anchor alone, so the later return to 1 comes from the
    // orientation change.
    EXPECT_EQ(Rt(fitter)->anchorMax, (engine::Vector2{0.5f, 0.5f}));
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    Frame();
    EXPECT_EQ(Rt(fitter)->anchorMax, (engine::Vector2{1, 1}));
}

}  // namespace
