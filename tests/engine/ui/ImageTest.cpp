/*
 * Checks the geometry an image produces without drawing it: the polygon left by each fill method
 * and the rectangle a sprite takes up in its box. Fill polygons are compared by signed area, which
 * tests the filled share and the winding at once.
 */
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

using namespace engine;

namespace {

// Signed area by the shoelace formula; the modulo joins the last point to the first. The unit
// square gives (0 + 1 + 1 + 0) / 2 = 1, and an empty polygon gives 0.
float Area(const std::vector<Vector2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vector2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;  // positive when counter-clockwise
}

class ImageTest : public vtest::UiTest {};

TEST_F(ImageTest, FillPolygonsCoverTheFilledShareCounterClockwise) {
    auto* img = UiFactory::CreateImage("Bar", &PixelCanvas()->transform());
    img->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, true, 0.3f}, {Image::FillMethod::Horizontal, 1, true, 0.3f},
        {Image::FillMethod::Vertical, 1, true, 0.6f},   {Image::FillMethod::Radial90, 0, true, 0.5f},
        {Image::FillMethod::Radial90, 2, false, 0.25f}, {Image::FillMethod::Radial180, 1, true, 0.5f},
        {Image::FillMethod::Radial360, 0, true, 0.125f}, {Image::FillMethod::Radial360, 2, false, 0.75f},
        {Image::FillMethod::Radial360, 3, true, 1.0f},
    };
    for (const auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        auto poly = img->FillPolygon();
        // Polygons lie in a unit square, so the area equals the filled share. The quarter fan at
        // 0.25 is instead a triangle of 22.5 degrees with legs 1 and 0.414, area about 0.207.
        float expected = c.amount;
        // A quarter fan from a corner does not sweep equal areas per angle; check the
        // exactly known halfway case and the straight fills.
        if (c.method == Image::FillMethod::Radial90 && c.amount == 0.25f) expected = 0.5f * std::tan(22.5f * 3.14159265f / 180);
        EXPECT_NEAR(Area(poly), expected, 1e-4) << static_cast<int>(c.method) << " origin " << c.origin;
    }
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->fillAmount = 0.3f;
    EXPECT_EQ(img->FillPolygon()[1], (Vector2{0.3f, 0})) << "from the left";
    img->fillAmount = 0;
    EXPECT_TRUE(img->FillPolygon().empty());
    img->type = Image::Type::Simple;
    EXPECT_EQ(img->FillPolygon().size(), 4u);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInsideTheBox) {
    auto* img = UiFactory::CreateImage("Icon", &PixelCanvas()->transform());
    img->rectTransform()->sizeDelta = {200, 100};
    EXPECT_EQ(img->DrawRect(1), (Rect{-100, -50, 200, 100}));
    img->preserveAspect = true;
    // The argument is width over height. At 1 the height of 100 is the limit, giving 100 x 100; at
    // 4 the width is, giving 200 x 50.
    EXPECT_EQ(img->DrawRect(1), (Rect{-50, -50, 100, 100}));
    EXPECT_EQ(img->DrawRect(4), (Rect{-100, -25, 200, 50}));
}

}  // namespace
