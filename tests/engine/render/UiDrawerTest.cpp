/*
 * Draws canvases and sprites into a real image without a window and checks single pixels of it.
 * The fixture sets up a 200 x 200 screen and a main camera, the tests place canvases and widgets,
 * and Shot lays the UI out, saves a PNG and loads it back. Pixel (100, 100) is the centre and y
 * runs upward, so a widget at (-70, 70) on an overlay canvas has its centre at pixel (30, 170).
 */
#include "engine/render/UiDrawer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiLayout.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class UiDrawerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(200, 200);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        auto* c = cam->AddComponent<Camera>();
        // This is half the view's height: 20 units over 200 pixels.
        c->orthographicSize = 10;  // 10 pixels a unit
        c->backgroundColor = Color::Black();
    }

    Canvas* MakeCanvas(const char* name, int order, RenderMode mode = RenderMode::ScreenSpaceOverlay) {
        GameObject* g = GameObject::Create(name);
        auto* c = g->AddComponent<Canvas>();
        c->renderMode = mode;
        c->sortingOrder = order;
        // An overlay canvas gets the size of the screen, so widget sizes on it are pixels. A
        // world-space canvas is left for the caller to size, in world units.
        if (mode == RenderMode::ScreenSpaceOverlay) c->rectTransform()->sizeDelta = {200, 200};
        return c;
    }

    // A widget of a size at a position from its parent's centre.
    template <class G>
    G* Widget(GameObject* parent, Vector2 at, Vector2 size) {
        GameObject* g = GameObject::Create("w", &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return g->AddComponent<G>();
    }

    std::shared_ptr<Texture> Shot() {
        // The tests place widgets and shoot without running a frame first, so the layout has to be
        // brought up to date here.
        UiLayout::Run();
        // The process id keeps test programs that run at the same time from writing over each
        // other's picture.
        std::string path = (fs::temp_directory_path() / ("vellisk-ui-" + std::to_string(::getpid()) + ".png")).string();
        std::string err;
        // A fatal ASSERT can't be used in a function that returns a value, so a failed save only
        // records the error. Callers therefore check the returned texture before reading pixels.
        EXPECT_TRUE(SaveScreenshotHeadless(path, 200, 200, &err)) << err;
        auto t = LoadPngTexture(path, &err);
        fs::remove(path);
        return t;
    }
};

// Alpha is not compared, only the colour that ended up in the picture.
bool Near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

TEST_F(UiDrawerTest, OverlayCanvasesDrawAboveTheWorldInSortingOrderWithPanelAlpha) {
    auto* sprite = GameObject::Create("ground")->AddComponent<SpriteRenderer>();
    sprite->SetSprite("square");
    // 20 units are 200 pixels, so green fills the whole view and shows wherever no widget covers
    // it.
    sprite->transform().SetLocalScale({20, 20, 1});
    sprite->color = Color::Green();
    // Made before the canvas that goes beneath it, so sortingOrder and not creation has to put it
    // on top.
    Canvas* top = MakeCanvas("top", 5);
    Canvas* under = MakeCanvas("under", 1);
    Widget<Image>(top->gameObject(), {0, 0}, {40, 40})->color = Color::Red();
    Widget<Image>(under->gameObject(), {0, 0}, {80, 80})->color = Color::Blue();
    auto* faded = Widget<Image>(under->gameObject(), {-70, 70}, {40, 40});
    faded->color = Color::White();
    faded->gameObject()->AddComponent<PanelGroup>()->alpha = 0.5f;
    auto shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel(100, 100), Color::Red()));
    // 30 pixels below the centre is outside the red square, which reaches 20, but inside the blue
    // one, which reaches 40. At y = 20 both have ended.
    EXPECT_TRUE(Near(shot->GetPixel(100, 70), Color::Blue()));
    EXPECT_TRUE(Near(shot->GetPixel(100, 20), Color::Green()));
    EXPECT_TRUE(Near(shot->GetPixel(30, 170), Color(0.5f, 1.0f, 0.5f))) << "half white over green";
}

TEST_F(UiDrawerTest, FilledImagesShowTheirShareAndMasksClipChildren) {
    Canvas* c = MakeCanvas("hud", 0);
    auto* bar = Widget<Image>(c->gameObject(), {0, 50}, {100, 20});
    bar->color = Color::Yellow();
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    // The bar spans x = 50 to 150, so a quarter fills 50 to 75: pixel 60 is yellow and pixel 80 is
    // not.
    bar->fillAmount = 0.25f;
    auto* frame = Widget<Image>(c->gameObject(), {0, -40}, {40, 40});
    frame->color = Color(0.2f, 0.2f, 0.2f);
    frame->gameObject()->AddComponent<RectMask>();
    // This child would span x = 20 to 180, but its parent's mask covers only 80 to 120. Pixel (30,
    // 60) is therefore black only if the clipping works.
    Widget<Image>(frame->gameObject(), {0, 0}, {160, 10})->color = Color::White();
    auto shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel(60, 150), Color::Yellow()));
    EXPECT_TRUE(Near(shot->GetPixel(80, 150), Color::Black())) << "past a quarter of the bar";
    EXPECT_TRUE(Near(shot->GetPixel(100, 60), Color::White()));
    EXPECT_TRUE(Near(shot->GetPixel(30, 60), Color::Black())) << "clipped outside the frame";
}

TEST_F(UiDrawerTest, LabelsDrawTheirTextInTheirColourWithAShadow) {
    Canvas* c = MakeCanvas("hud", 0);
    auto* label = Widget<Label>(c->gameObject(), {0, 0}, {180, 60});
    label->SetText("<b>HELLO</b>");
    label->fontSize = 40;
    label->color = Color::White();
    auto* shadow = label->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color::Red();
    // The shadow lies 3 to the right and 3 down, so red shows only where the white text doesn't
    // cover it.
    shadow->effectDistance = {3, -3};
    auto shot = Shot();
    ASSERT_TRUE(shot);
    int white = 0, red = 0;
    // The loops cover the label's own box: 180 x 60 around the centre.
    for (int y = 70; y < 130; ++y)
        for (int x = 10; x < 190; ++x) {
            Color p = shot->GetPixel(x, y);
            // A match adds 1. Edge pixels that blend into the background fall outside the
            // tolerance and count for neither colour.
            white += Near(p, Color::White(), 0.1f);
            red += Near(p, Color::Red(), 0.1f);
        }
    EXPECT_GT(white, 150) << "text pixels";
    EXPECT_GT(red, 30) << "shadow pixels";
}

TEST_F(UiDrawerTest, WorldSpaceCanvasSortsAmongSprites) {
    auto* back = GameObject::Create("back")->AddComponent<SpriteRenderer>();
    back->SetSprite("square");
    back->transform().SetLocalScale({6, 6, 1});
    back->color = Color::Blue();
    back->sortingOrder = 0;
    auto* front = GameObject::Create("front")->AddComponent<SpriteRenderer>();
    front->SetSprite("square");
    front->transform().SetLocalScale({2, 2, 1});
    front->color = Color::Red();
    front->sortingOrder = 10;
    // Order 5 lies between the sprites' 0 and 10, so the canvas has to be drawn between them and
    // not on top like an overlay.
    Canvas* bar = MakeCanvas("health", 5, RenderMode::WorldSpace);
    bar->rectTransform()->sizeDelta = {4, 4};  // world units
    Widget<Image>(bar->gameObject(), {0, 0}, {4, 4})->color = Color::Green();
    auto shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel(100, 100), Color::Red())) << "the sprite above the canvas";
    // At 10 pixels a unit the red square reaches 10 pixels from the centre, the canvas 20 and the
    // blue square 30. The samples at 0, 15 and 25 below the centre each hit a different one.
    EXPECT_TRUE(Near(shot->GetPixel(100, 85), Color::Green())) << "the canvas above the back sprite";
    EXPECT_TRUE(Near(shot->GetPixel(100, 75), Color::Blue()));
}

}  // namespace

// Each coloured run stays inside its box, so the space between two runs shows
// as a gap whichever side of a tag it sits on.
TEST_F(UiDrawerTest, SpacesBesideColourTagsStayVisible) {
    // The same gap written three ways: between the tags, at the end of the red run and at the
    // start of the green one.
    const char* cases[] = {
        "<color=#FF0000>WWWW</color> <color=#00FF00>WWWW</color>",
        "<color=#FF0000>WWWW </color><color=#00FF00>WWWW</color>",
        "<color=#FF0000>WWWW</color><color=#00FF00> WWWW</color>",
    };
    for (const char* markup : cases) {
        Canvas* c = MakeCanvas("hud", 0);
        auto* label = Widget<Label>(c->gameObject(), {0, 0}, {190, 60});
        label->SetText(markup);
        label->fontSize = 20;
        label->alignment = TextAnchor::MiddleCenter;
        auto shot = Shot();
        ASSERT_TRUE(shot);
        // Both start values lie outside the picture's 0 to 199, so the asserts after the scan can
        // tell when a colour was never found.
        int redRight = -1, greenLeft = 1000;
        for (int y = 80; y < 120; ++y)
            for (int x = 0; x < 200; ++x) {
                Color p = shot->GetPixel(x, y);
                if (p.r > 0.5f && p.g < 0.3f) redRight = std::max(redRight, x);
                if (p.g > 0.5f && p.r < 0.3f) greenLeft = std::min(greenLeft, x);
            }
        ASSERT_GE(redRight, 0) << markup;
        ASSERT_LT(greenLeft, 1000) << markup;
        // A difference of 4 leaves three columns between the last red pixel and the first green
        // one.
        EXPECT_GE(greenLeft - redRight, 4) << markup << ": the space between the runs is gone";
        // The canvas must be gone before the next round, or its text would show in the next
        // picture too. The frame lets the destroy take effect.
        Destroy(c->gameObject());
        Frames(1);
    }
}
