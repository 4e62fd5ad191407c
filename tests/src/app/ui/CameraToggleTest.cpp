/*
 * Checks a component that switches a camera and a panel between a normal view and a zoomed tower
 * view. The fixture builds the camera, canvas, panel and toggle afresh for each test, and the
 * tests set the screen size, call the toggle and step frames by hand. The panel's resting height
 * comes from the screen shape, while the zoomed framing uses fixed numbers. Camera changes are
 * spread over frames when toggled but immediate through SetInitialZoomState, so a test must step
 * enough frames before it reads the camera.
 */
#include "app/ui/CameraToggle.h"

#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/ui/UiFixture.h"

namespace {

class CameraToggleTest : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        cam = MainCamera({0, 0}, 5);
        canvas = PixelCanvas();
        panel = Node("UpgradePanel", &canvas->transform(), {400, 300});
        panel->anchorMin = panel->anchorMax = {0.5f, 0};
        auto* go = engine::GameObject::Create("CameraToggle");
        // The object stays inactive until cam and upgradePanel are assigned, so code that runs on
        // activation finds both in place.
        go->SetActive(false);
        toggle = go->AddComponent<CameraToggle>();
        toggle->cam = cam;
        toggle->upgradePanel = panel;
        go->SetActive(true);
    }
    engine::Camera* cam = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* panel = nullptr;
    CameraToggle* toggle = nullptr;
};

TEST_F(CameraToggleTest, RestingHeightFollowsTheScreenAspect) {
    struct Case {
        int w, h;
        float y;
    };
    // The ratio is the shorter side over the longer, which is why 650x1000 and 1000x650 agree. Up
    // to 0.6 the height is 589.9, from 0.7 it is 150, and between them it is blended: 0.65 lies
    // halfway, giving (589.9 + 150) / 2 = 369.95.
    for (Case c : {Case{600, 1000, 589.9f}, Case{540, 1200, 589.9f}, Case{700, 1000, 150}, Case{1000, 1000, 150},
                   Case{650, 1000, 369.95f}, Case{1000, 650, 369.95f}}) {
        engine::Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(toggle->GetCurrentDefaultPanelY(), c.y, 0.01f) << c.w << "x" << c.h;
    }
    // The screen is still 1000x650 from the last case, so 589.9 instead of 369.95 shows that the
    // flag switches the blending off.
    toggle->adaptUpgradePanelForWideScreens = false;
    EXPECT_FLOAT_EQ(toggle->GetCurrentDefaultPanelY(), 589.9f);
}

TEST_F(CameraToggleTest, AResizedWindowReplacesThePanelOnlyOutsideTowerFocus) {
    engine::Screen::SetSize(600, 1000);
    Frame();
    EXPECT_NEAR(panel->anchoredPosition.y, 589.9f, 0.01f);
    engine::Screen::SetSize(1000, 1000);
    Frame();
    EXPECT_NEAR(panel->anchoredPosition.y, 150, 0.01f);
    toggle->SetInitialZoomState(true);
    engine::Screen::SetSize(600, 1000);
    Frame();
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -195.06f);
}

TEST_F(CameraToggleTest, FramingsSetAtOnceOrTweenedOverTheZoomTime) {
    engine::Screen::SetSize(600, 1000);
    toggle->SetInitialZoomState(true);
    EXPECT_TRUE(toggle->IsZoomed());
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.9f);
    EXPECT_FLOAT_EQ(cam->transform().position().y, 1.92f);
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -195.06f);

    toggle->ToggleCameraView();
    EXPECT_FALSE(toggle->IsZoomed());
    EXPECT_NEAR(panel->anchoredPosition.y, 589.9f, 0.01f);  // the panel moves at once
    // 18 frames of 1/60 s make 0.3 s of a 0.6 s zoom, and the 40 frames further down make 0.67 s,
    // enough for the return to finish.
    Frames(18, 1.0f / 60);                                  // halfway
    EXPECT_GT(cam->orthographicSize, 6.9f);
    EXPECT_LT(cam->orthographicSize, 9.0f);
    toggle->ToggleCameraView();  // back again mid-way: new tweens from where it is
    EXPECT_TRUE(toggle->IsZoomed());
    Frames(40, 1.0f / 60);
    EXPECT_NEAR(cam->orthographicSize, 6.9f, 0.001f);
    EXPECT_NEAR(cam->transform().position().y, 1.92f, 0.001f);
}

TEST_F(CameraToggleTest, WithoutACameraNothingChanges) {
    toggle->cam = nullptr;
    toggle->SetInitialZoomState(true);
    toggle->ToggleCameraView();
    EXPECT_FALSE(toggle->IsZoomed());
}

TEST_F(CameraToggleTest, TheCollectorFollowsTheFlaskDisplayAfterTheZoom) {
    auto* flask = Node("Flask", &canvas->transform(), {50, 50}, {200, 300});
    auto* collector = engine::GameObject::Create("Collector");
    toggle->seelenkesselUI = flask->gameObject();
    toggle->collector = collector;
    toggle->SetInitialZoomState(false);
    // Evaluated anew at each use, because the zoom changes which world point lies behind the same
    // screen position.
    auto expected = [&] {
        engine::Vector2 s = Screen(flask).center();
        return cam->ScreenToWorldPoint({s.x, s.y, 10});
    };
    EXPECT_NEAR(collector->transform().position().x, expected().x, 0.01f);
    EXPECT_NEAR(collector->transform().position().y, expected().y, 0.01f);
    toggle->ToggleCameraView();
    Frames(80, 1.0f / 60);  // the zoom, then the collector's own glide
    EXPECT_NEAR(collector->transform().position().x, expected().x, 0.01f);
    EXPECT_NEAR(collector->transform().position().y, expected().y, 0.01f);
    EXPECT_FLOAT_EQ(collector->transform().position().z, 0);
}

}  // namespace
