#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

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
