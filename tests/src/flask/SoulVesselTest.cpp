#include "flask/SoulVessel.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiFixture.h"

namespace {

// The vessel keeps its answer while nothing behind it moves; each case moves one thing
// and the vessel must stand at the widget's new centre on the next frame.
class SoulVesselTest : public vtest::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // The kept answer is what a headless step relies on; in a window the layout pass
        // touches the canvas often enough to hide a stale one.
        engine::Engine::SetHeadlessStep(true);
        cam = MainCamera({1, 2}, 5);
        canvas = PixelCanvas();
        panel = Node("Hud", &canvas->transform(), {400, 300}, {-100, 50});
        bottle = Node("Bottle", &panel->transform(), {80, 120}, {30, -20});
        auto* go = engine::GameObject::Create("SoulVessel");
        go->SetActive(false);
        vessel = go->AddComponent<SoulVessel>();
        vessel->follow = bottle;
        go->SetActive(true);
        Frame();
    }
    engine::Vector3 Expected(engine::RectTransform* widget) const {
        const engine::Vector2 c = widget->ScreenRect().center();
        engine::Vector3 w = cam->ScreenToWorldPoint({c.x, c.y, 0});
        w.z = 0;
        return w;
    }
    void ExpectAt(engine::RectTransform* widget, const char* what) const {
        const engine::Vector3 want = Expected(widget), got = vessel->Position();
        EXPECT_FLOAT_EQ(got.x, want.x) << what;
        EXPECT_FLOAT_EQ(got.y, want.y) << what;
        EXPECT_FLOAT_EQ(got.z, 0) << what;
    }
    engine::Camera* cam = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* panel = nullptr;
    engine::RectTransform* bottle = nullptr;
    SoulVessel* vessel = nullptr;
};

TEST_F(SoulVesselTest, FollowsEveryChangeBehindTheWidgetsPlace) {
    ExpectAt(bottle, "at start");
    struct Case {
        const char* what;
        std::function<void(SoulVesselTest&)> change;
    };
    const Case cases[] = {
        {"widget moved", [](SoulVesselTest& t) { t.bottle->anchoredPosition = {60, 10}; }},
        {"widget resized with an off-centre pivot",
         [](SoulVesselTest& t) {
             t.bottle->pivot = {0, 1};
             t.bottle->sizeDelta = {200, 40};
         }},
        {"widget anchors", [](SoulVesselTest& t) { t.bottle->anchorMin = t.bottle->anchorMax = {1, 0}; }},
        {"parent moved", [](SoulVesselTest& t) { t.panel->anchoredPosition = {120, -80}; }},
        {"parent resized", [](SoulVesselTest& t) { t.panel->sizeDelta = {700, 500}; }},
        {"parent scaled", [](SoulVesselTest& t) { t.panel->transform().SetLocalScale({1.5f, 0.5f, 1}); }},
        {"parent turned", [](SoulVesselTest& t) { t.panel->transform().SetLocalRotationZ(30); }},
        {"canvas scaled",
         [](SoulVesselTest& t) {
             auto* scaler = t.canvas->gameObject()->AddComponent<engine::CanvasScaler>();
             scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
             scaler->referenceResolution = {400, 300};
         }},
        {"screen resized", [](SoulVesselTest&) { engine::Screen::SetSize(1080, 1920); }},
        {"canvas scale's reference changed",
         [](SoulVesselTest& t) { t.canvas->GetComponent<engine::CanvasScaler>()->referenceResolution = {800, 500}; }},
        {"canvas scaler switched off", [](SoulVesselTest& t) { t.canvas->GetComponent<engine::CanvasScaler>()->SetEnabled(false); }},
        // Under a plain object the canvas's scale is found by the canvas's own walk.
        {"canvas put under an object, its scaler back on",
         [](SoulVesselTest& t) {
             t.canvas->transform().SetParent(&engine::GameObject::Create("UiRoot")->transform(), false);
             t.canvas->GetComponent<engine::CanvasScaler>()->SetEnabled(true);
         }},
        {"canvas scale's reference changed under the object",
         [](SoulVesselTest& t) { t.canvas->GetComponent<engine::CanvasScaler>()->referenceResolution = {500, 400}; }},
        // A box where there was none above the top: the chain grows past the canvas.
        {"the object above the canvas given a box",
         [](SoulVesselTest& t) {
             auto* root = t.canvas->transform().parent()->gameObject()->AddComponent<engine::RectTransform>();
             root->sizeDelta = {900, 700};
         }},
        {"that box gone again",
         [](SoulVesselTest& t) {
             engine::DestroyImmediate(t.canvas->transform().parent()->gameObject()->GetComponent<engine::RectTransform>());
         }},
        {"camera moved", [](SoulVesselTest& t) { t.cam->transform().SetPosition({-3, 4, 0}); }},
        {"camera zoomed", [](SoulVesselTest& t) { t.cam->orthographicSize = 9; }},
        // A chain one box shorter, then longer again: the readings differ in length.
        {"widget put straight on the canvas",
         [](SoulVesselTest& t) { t.bottle->transform().SetParent(&t.canvas->transform(), false); }},
        {"widget back in its panel",
         [](SoulVesselTest& t) { t.bottle->transform().SetParent(&t.panel->transform(), false); }},
    };
    for (const Case& c : cases) {
        const engine::Vector3 before = vessel->Position();
        c.change(*this);
        Frame();
        ExpectAt(bottle, c.what);
        EXPECT_NE(vessel->Position(), before) << c.what << ": the case moves the widget's place";
    }
}

TEST_F(SoulVesselTest, TakesANewWidgetAndStaysPutWhileItsWidgetIsHidden) {
    auto* other = Node("Other", &canvas->transform(), {50, 50}, {250, 200});
    vessel->follow = other;
    Frame();
    ExpectAt(other, "new widget");

    const engine::Vector3 shown = vessel->Position();
    other->gameObject()->SetActive(false);
    other->anchoredPosition = {-250, -200};
    Frame();
    EXPECT_EQ(vessel->Position(), shown) << "a hidden widget does not move it";
    other->gameObject()->SetActive(true);
    Frame();
    ExpectAt(other, "shown again");

    // Moved by something else while its widget stands still: it goes back.
    vessel->transform().SetPosition({40, 40, 0});
    Frame();
    ExpectAt(other, "put back");
}

}  // namespace
