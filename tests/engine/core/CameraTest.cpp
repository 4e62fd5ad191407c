/*
 * Pins the camera's conversions between pixels and world units: a pixel is turned into a world
 * point and back, and the visible rectangle is measured in portrait and again in landscape.
 */
#include "engine/core/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class CameraTest : public vtest::EngineTest {};

TEST_F(CameraTest, ScreenAndWorldConvertBothWaysAroundTheCameraPosition) {
    Screen::SetSize(720, 1280);
    auto* g = GameObject::Create("Main Camera");
    g->SetTag("MainCamera");
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = 8;
    g->transform().SetPosition({3, -2, -10});
    ASSERT_EQ(Camera::main(), cam);

    // 1280 pixels of height over 2 * 8 world units gives 80 pixels per unit.
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 80);
    EXPECT_FLOAT_EQ(cam->aspect(), 720.0f / 1280.0f);
    Vector3 centre = cam->ScreenToWorldPoint({360, 640, 0});
    EXPECT_NEAR(centre.x, 3, 1e-5);
    EXPECT_NEAR(centre.y, -2, 1e-5);
    // Pixel x 0 lies 360 / 80 = 4.5 units left of the centre, and y 1280 lies 640 / 80 = 8 units
    // above it.
    Vector3 corner = cam->ScreenToWorldPoint({0, 1280, 0});
    EXPECT_NEAR(corner.x, 3 - 4.5f, 1e-5);
    EXPECT_NEAR(corner.y, -2 + 8, 1e-5);
    Vector3 back = cam->WorldToScreenPoint(corner);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 1280, 1e-3);
    Rect view = cam->WorldRect();
    EXPECT_NEAR(view.width, 9, 1e-4);
    EXPECT_NEAR(view.height, 16, 1e-4);

    Screen::SetSize(1280, 720);  // landscape: same height in world units, wider view
    EXPECT_NEAR(cam->WorldRect().height, 16, 1e-4);
    EXPECT_NEAR(cam->WorldRect().width, 16 * 1280.0f / 720.0f, 1e-3);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
