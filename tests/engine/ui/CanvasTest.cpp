#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"

using namespace engine;

namespace {

class CanvasTest : public vtest::UiTest {};

// A canvas's parent canvas is asked many times a frame and kept between changes: a
// canvas switched on, off, added or gone above it, and the canvas moved, all show at
// the next ask, also for a canvas under objects that are no widgets (a bar over an enemy).
TEST_F(CanvasTest, RootAndBatchFollowTheCanvasesAboveThroughEveryChange) {
    Canvas* screen = PixelCanvas("Screen");
    RectTransform* panel = Node("Panel", &screen->transform(), {200, 200});
    RectTransform* box = Node("Box", &panel->transform(), {100, 100});
    Canvas* popup = box->gameObject()->AddComponent<Canvas>();
    GameObject* enemy = GameObject::Create("Enemy");
    GameObject* bar = GameObject::Create("Bar");
    bar->transform().SetParent(&enemy->transform(), false);
    Canvas* barCanvas = bar->AddComponent<Canvas>();
    barCanvas->renderMode = RenderMode::WorldSpace;
    Canvas* panelCanvas = nullptr;
    Canvas* enemyCanvas = nullptr;

    auto expectRoots = [&](const char* what, Canvas* popupRoot, bool popupIsRoot, bool barIsRoot) {
        EXPECT_EQ(popup->rootCanvas(), popupRoot) << what;
        EXPECT_EQ(popup->isRootCanvas(), popupIsRoot) << what;
        EXPECT_EQ(popup->isSortingRoot(), popupIsRoot) << what;
        EXPECT_EQ(barCanvas->isRootCanvas(), barIsRoot) << what;
    };
    expectRoots("as built", screen, false, true);
    screen->SetEnabled(false);
    expectRoots("the screen's canvas switched off", popup, true, true);
    screen->SetEnabled(true);
    expectRoots("switched on again", screen, false, true);
    panelCanvas = panel->gameObject()->AddComponent<Canvas>();
    expectRoots("a canvas added between", screen, false, true);
    EXPECT_EQ(popup->rootCanvas(), screen);
    box->transform().SetParent(nullptr, false);
    expectRoots("moved out to the top", popup, true, true);
    box->transform().SetParent(&panel->transform(), false);
    DestroyImmediate(panelCanvas);
    expectRoots("moved back, the canvas between gone", screen, false, true);
    enemyCanvas = enemy->AddComponent<Canvas>();
    expectRoots("a canvas on the enemy", screen, false, false);
    EXPECT_EQ(barCanvas->rootCanvas(), enemyCanvas);
    enemyCanvas->SetEnabled(false);
    expectRoots("the enemy's canvas off", screen, false, true);
    enemy->SetActive(false);
    enemyCanvas->SetEnabled(true);  // switched while hidden: no call reports it
    EXPECT_FALSE(barCanvas->isRootCanvas()) << "asked while hidden";
    enemy->SetActive(true);
    EXPECT_FALSE(barCanvas->isRootCanvas()) << "shown again";
}

}  // namespace

namespace {

// The enabled canvases stay listed in the order they came on, whichever of them goes
// off (first, middle, last) and however many come and go (a field of enemies' bars).
TEST_F(CanvasTest, AllListsTheEnabledCanvasesInTheOrderTheyCameOn) {
    std::vector<Canvas*> bars;
    for (int i = 0; i < 40; ++i) bars.push_back(PixelCanvas("Bar" + std::to_string(i)));
    const size_t before = Canvas::All().size() - bars.size();
    auto listed = [&] {
        return std::vector<Canvas*>(Canvas::All().begin() + static_cast<std::ptrdiff_t>(before), Canvas::All().end());
    };
    EXPECT_EQ(listed(), bars);
    for (size_t i : {39u, 0u, 17u, 18u, 5u}) bars[i]->gameObject()->SetActive(false);
    std::vector<Canvas*> expected;
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i]->gameObject()->activeSelf()) expected.push_back(bars[i]);
    EXPECT_EQ(listed(), expected) << "first, middle, neighbours and last off";
    bars[17]->gameObject()->SetActive(true);
    bars[0]->SetEnabled(true);  // already enabled, its object off: no change
    expected.push_back(bars[17]);
    EXPECT_EQ(listed(), expected) << "one back on goes last";
    bars[17]->SetEnabled(false);
    expected.pop_back();
    EXPECT_EQ(listed(), expected) << "the latest off again";
    DestroyImmediate(bars[1]->gameObject());
    expected.erase(expected.begin());
    EXPECT_EQ(listed(), expected) << "one destroyed";
}

}  // namespace
