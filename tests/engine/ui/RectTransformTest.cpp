/*
 * Checks how anchors, pivots, offsets and the canvas scaler turn into boxes on screen, and how a
 * widget's transform and its anchored position are kept in step. Layout passes carry values
 * between the two: a new anchored position reaches the transform, and a moved transform is read
 * back into the anchored position. Tests therefore change one side, run a pass and read the other.
 * Most use a pixel canvas whose centre lies at (400, 300), while the scaler tests set their own
 * screen sizes and the last test goes through a camera.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"

using namespace engine;
using vtest::ExpectRect;

namespace {

class RectTransformTest : public vtest::UiTest {};

// A panel anchored to the top-right corner with its pivot there, a bar
// stretched across the bottom with insets, and a centred badge inside the
// panel: laid out at two screen sizes and two match factors.
TEST_F(RectTransformTest, AnchorsAndPivotsFollowScreenSizeAndScalerMatch) {
    struct Case {
        int w, h;
        float match;
        float scale;  // expected canvas scale
    };
    // At match 0.5 the two ratios combine as a geometric mean. Ratios 2 and 1 give the square root
    // of 2, not 1.5, and 0.5 and 2 give exactly 1 where a plain average would give 1.25.
    const Case cases[] = {
        {720, 1280, 0, 1.0f},    // the reference itself
        {1440, 1280, 0, 2.0f},   // twice as wide, follow width
        {1440, 1280, 1, 1.0f},   // twice as wide, follow height
        {1440, 1280, 0.5f, 1.41421356f},
        {360, 2560, 0.5f, 1.0f},  // half as wide, twice as tall: they cancel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        // The loop builds a whole new canvas each turn within a single test, so it resets the
        // application itself.
        Application::ResetForTests();
        Screen::SetSize(c.w, c.h);
        Canvas* canvas = UiFactory::CreateCanvas("Canvas", 0, {720, 1280}, c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);

        auto* panel = Node("Panel", &canvas->transform(), {200, 100}, {-10, -20});
        panel->anchorMin = panel->anchorMax = {1, 1};
        panel->pivot = {1, 1};
        auto* bar = Node("Bar", &canvas->transform(), {});
        bar->anchorMin = {0, 0};
        bar->anchorMax = {1, 0};
        bar->pivot = {0.5f, 0};
        // Offsets are stored as size and anchored position, which mean another box under another
        // pivot, so anchors and pivot are set before them.
        bar->SetOffsetMin({16, 8});
        bar->SetOffsetMax({-16, 88});
        auto* badge = Node("Badge", &panel->transform(), {40, 40}, {5, 0});

        const float k = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
        // For 1440 x 1280 at scale 2 the panel's left edge is 1440 - 210 x 2 = 1020 and its bottom
        // 1280 - 120 x 2 = 1040. Insets and sizes both grow with the scale; the screen edge does
        // not.
        ExpectRect(Screen(panel), {W - (10 + 200) * k, H - (20 + 100) * k, 200 * k, 100 * k}, "panel");
        // Insets of 16 at both sides take 32 units off the width; the height is 88 - 8 = 80.
        ExpectRect(Screen(bar), {16 * k, 8 * k, W - 32 * k, 80 * k}, "bar");
        // The badge is anchored to the panel's centre, so its place derives from there: 5 right of
        // it, less half its own 40.
        float panelCenterX = W - (10 + 100) * k, panelCenterY = H - (20 + 50) * k;
        ExpectRect(Screen(badge), {panelCenterX + (5 - 20) * k, panelCenterY - 20 * k, 40 * k, 40 * k}, "badge");
        // At 1440 wide and scale 2 this is 720 - 32 = 688 units.
        EXPECT_NEAR(bar->rect().width, W / k - 32, 1e-3) << "local units are reference pixels";
        // After a pass, transforms agree: a widget's transform position is its pivot on screen.
        EXPECT_NEAR(panel->transform().position().x, W - 10 * k, 0.01f);
        EXPECT_NEAR(panel->transform().position().y, H - 20 * k, 0.01f);
    }
}

// The scaler keeps its last answer: one canvas must follow every change of what it came from.
TEST_F(RectTransformTest, OneCanvasFollowsTheScreenAndItsScalerSettings) {
    Screen::SetSize(720, 1280);
    Canvas* canvas = UiFactory::CreateCanvas("Canvas", 0, {720, 1280}, 0);
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    struct Step {
        const char* what;
        std::function<void()> change;
        float scale;
    };
    // Steps add up: each keeps what earlier ones set. Going back to the screen gives 4 again
    // because the match is still 1 and the reference still 640 tall: 2560 / 640. No layout pass
    // runs in between, so scaleFactor() itself must notice the change.
    const Step steps[] = {
        {"the reference", [] {}, 1.0f},
        {"a wider screen", [] { Screen::SetSize(1440, 1280); }, 2.0f},
        {"following height", [&] { scaler->matchWidthOrHeight = 1; }, 1.0f},
        {"a taller screen", [] { Screen::SetSize(1440, 2560); }, 2.0f},
        {"a smaller reference", [&] { scaler->referenceResolution = {720, 640}; }, 4.0f},
        {"constant pixels", [&] { scaler->uiScaleMode = ScaleMode::ConstantPixelSize; scaler->scaleFactor = 3; }, 3.0f},
        {"back to the screen", [&] { scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize; }, 4.0f},
        // Expand: the smaller ratio, whatever the match says, so the reference box fits.
        {"expanding", [&] { scaler->referenceResolution = {1080, 1920}; scaler->screenMatchMode = ScreenMatchMode::Expand; },
         1440.0f / 1080.0f},
        {"a taller phone", [] { Screen::SetSize(1080, 2400); }, 1.0f},
        {"a wider tablet", [] { Screen::SetSize(1536, 2048); }, 2048.0f / 1920.0f},
        {"matching again", [&] { scaler->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight; scaler->matchWidthOrHeight = 0; },
         1536.0f / 1080.0f},
    };
    for (const Step& s : steps) {
        s.change();
        // For the tablet the ratios are 1536 / 1080 = 1.42 and 2048 / 1920 = 1.07. Expand takes
        // the smaller; matching width in the last step takes the other on the same screen.
        EXPECT_NEAR(canvas->scaleFactor(), s.scale, 1e-4) << s.what;
    }
}

TEST_F(RectTransformTest, OffsetsSizesAndScreenPointConversions) {
    auto* canvas = PixelCanvas();
    auto* rt = Node("Box", &canvas->transform(), {100, 50}, {10, 0});
    // Moves the box so that its lower left corner, not its centre, lies at (10, 0). With a centred
    // pivot offsetMin would be (-40, -25).
    rt->pivot = {0, 0};
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 0}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{110, 50}));
    // Only the upper right corner moves: 130 - 10 = 120 wide and 60 tall, with the pivot corner
    // staying put.
    rt->SetOffsetMax({130, 60});
    EXPECT_EQ(rt->sizeDelta, (Vector2{120, 60}));
    EXPECT_EQ(rt->anchoredPosition, (Vector2{10, 0}));

    rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 80);
    EXPECT_FLOAT_EQ(rt->rect().width, 80);

    Vector2 local;
    // The pivot lies at (410, 300) on screen, so the local point is what remains, (5, 7).
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({400 + 10 + 5, 300 + 7}, local));
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 7, 1e-4);
    EXPECT_TRUE(rt->ContainsScreenPoint({415, 307}));
    // Five pixels left of the box, which spans x from 410 to 490 after the resize.
    EXPECT_FALSE(rt->ContainsScreenPoint({405, 307}));

    // Scale and rotation come from the transform.
    rt->transform().SetLocalScale({2, 2, 1});
    rt->transform().SetLocalRotationZ(90);
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // Corner 3 is (80, 0) from the pivot. Doubled and turned by 90 degrees it becomes (0, 160),
    // which lands on (410, 460).
    EXPECT_NEAR(corners[3].x, 410, 1e-3) << "bottom-right turned up onto the y axis";
    EXPECT_NEAR(corners[3].y, 300 + 160, 1e-3);
}

TEST_F(RectTransformTest, MovingAWidgetsTransformMovesItsAnchoredPosition) {
    auto* canvas = PixelCanvas();
    auto* rt = Node("Coin", &canvas->transform(), {10, 10}, {0, 0});
    // The first pass places the transform at the canvas centre, so the move that follows is a
    // change from a known place.
    UiLayout::Run();
    EXPECT_NEAR(rt->transform().position().x, 400, 1e-3);
    rt->transform().SetPosition({450, 320, 0});
    UiLayout::Run();
    // The move from (400, 300) to (450, 320) comes back as an anchored position of (50, 20).
    EXPECT_NEAR(rt->anchoredPosition.x, 50, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.y, 20, 1e-3);
    EXPECT_NEAR(rt->ScreenCenter().x, 450, 1e-3);
}

// A widget moved by its transform and then placed by its anchored position: the place
// holds, life after life.
TEST_F(RectTransformTest, AWidgetPlacedAfterItsTransformMovedStaysPlaced) {
    auto* canvas = PixelCanvas();
    auto* rt = Node("Card", &canvas->transform(), {10, 10}, {0, 200});
    for (int life = 0; life < 4; ++life) {
        UiLayout::Run();
        rt->transform().SetLocalPosition({0, 0, 0});
        // The side alternates, so the slot differs from the one the last life ended in and a
        // leftover value would fail the check.
        const Vector2 slot{life % 2 ? 165.0f : -165.0f, -205};
        // Both sides have changed since the last pass. The anchored position, set last, must win
        // over the transform's zero.
        rt->anchoredPosition = slot;
        UiLayout::Run();
        EXPECT_NEAR(rt->anchoredPosition.x, slot.x, 1e-3) << life;
        EXPECT_NEAR(rt->anchoredPosition.y, slot.y, 1e-3) << life;
        // Transform and anchored position agree because the card is anchored to its parent's
        // centre.
        EXPECT_NEAR(rt->transform().localPosition().x, slot.x, 1e-3) << life;
    }
}

TEST_F(RectTransformTest, WorldSpaceCanvasMovesAndScalesWithItsObject) {
    MainCamera({0, 0}, 3);  // 600 px tall: 100 px per unit
    auto* enemy = GameObject::Create("Enemy");
    enemy->transform().SetPosition({2, 1});
    Canvas* bar = UiFactory::CreateWorldCanvas("HealthBar", &enemy->transform(), {100, 20}, 0.01f);
    bar->transform().SetLocalPosition({0, 0.5f, 0});
    auto* fill = Node("Fill", &bar->transform(), {});
    fill->StretchToParent();

    Vector3 c[4];
    UiLayout::Run();
    fill->GetWorldCorners(c);
    // The canvas centre is at (2, 1 + 0.5) and its 100 x 20 units at 0.01 measure 1 x 0.2, so x
    // runs from 1.5 to 2.5 and y starts at 1.4.
    EXPECT_NEAR(c[0].x, 1.5f, 1e-4);
    EXPECT_NEAR(c[0].y, 1.4f, 1e-4);
    EXPECT_NEAR(c[2].x, 2.5f, 1e-4);
    ExpectRect(fill->ScreenRect(), {400 + 150, 300 + 140, 100, 20}, "on screen");

    enemy->transform().SetPosition({-1, 0});
    enemy->transform().SetLocalScale({2, 2, 1});
    UiLayout::Run();
    // The enemy's scale also doubles the bar's offset, from 0.5 to 1, putting its centre at (-1,
    // 1). It is 2 x 0.4 units there, so its left edge is at -2, or 200 px, and its bottom at 0.8,
    // or 380 px.
    ExpectRect(fill->ScreenRect(), {400 - 100 - 100, 300 + 100 - 20, 200, 40}, "moved and grown");
    EXPECT_TRUE(fill->IsWorldSpace());
}

}  // namespace
