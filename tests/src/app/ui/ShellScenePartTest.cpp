// The shell as the game scene builds it: the bar, its frames and the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/CameraToggle.h"
#include "app/ui/TooltipSystem.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Camera.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"
#include "run/EnemySpawnerBody.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::UiTestDriver;
using engine::Vector2;

// Drives the built game scene's toggle bar through simulated clicks and checks the bar, its panel
// frames, the camera framing and the tooltip together. SetUp finds the bar through its singleton
// and takes the camera toggle from it. The tests then tap toggles by index, step frames with a
// fixed time step and read the state back. The same index addresses a toggle and its panel frame.
// Tests start in tower focus with toggle 0 selected but no panel open, so the first tap always
// leaves that state.
class ShellScene : public vtest::QuietGameScene {
protected:
    // The screen size is set before the base SetUp, so the scene is built for 720 x 1280 and the
    // framing numbers below hold. A failed ASSERT here is fatal, and gtest then skips the test
    // body, so tests can use bar and camera without null checks.
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        QuietGameScene::SetUp();
        engine::Audio::Record();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        bar = ButtonHighlightManager::Instance;
        ASSERT_NE(bar, nullptr);
        camera = bar->cameraToggle.get();
        ASSERT_NE(camera, nullptr);
        Frames(3);
    }
    engine::Toggle* Toggle(int i) const { return bar->mainToggles[static_cast<size_t>(i)].get(); }
    engine::PanelGroup* Panel(int i) const { return bar->mainPanelCanvasGroups[static_cast<size_t>(i)].get(); }
    // Needs both conditions because frames hide in different ways: frame 4 is deactivated, while
    // frame 3 stays active when hidden. Counting active frames alone would report frame 3 as
    // shown.
    int ShownPanels() const {
        int n = 0;
        for (auto& g : bar->mainPanelCanvasGroups)
            if (g && g->gameObject()->activeInHierarchy() && g->alpha > 0) ++n;
        return n;
    }
    // The count runs from the start of recording, so tests compare it with a value taken before
    // the tap. EXPECT_NE does not stop the function, hence the null check on return.
    static int Clicks() {
        auto* rec = engine::Audio::Recording();
        EXPECT_NE(rec, nullptr);
        return rec ? rec->Count(engine::RecordingAudioBackend::Kind::Play, "ButtonClickSound") : 0;
    }
    // ASSERT_TRUE leaves only this helper, not the calling test. The streamed index tells which
    // tap failed.
    void Tap(int i) { ASSERT_TRUE(UiTestDriver::Click(Toggle(i)->gameObject())) << i; }

    ButtonHighlightManager* bar = nullptr;
    CameraToggle* camera = nullptr;
};

// Selection and the toggles' on state are separate: index 0 is selected here although every toggle
// is off.
TEST_F(ShellScene, OpensInTowerFocusWithNoPanelAndTheSpellRowShowing) {
    EXPECT_TRUE(camera->IsZoomed());
    EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, 6.9f);
    EXPECT_EQ(ShownPanels(), 0);
    for (auto& t : bar->mainToggles) EXPECT_FALSE(t->isOn());
    EXPECT_EQ(bar->selectedMainToggleIndex(), 0);
    EXPECT_TRUE(bar->upgradeContainer->gameObject()->activeInHierarchy());
    EXPECT_FALSE(bar->highlightFrame->gameObject()->activeSelf());
    EXPECT_FALSE(Panel(4)->gameObject()->activeSelf());  // hard-disabled while hidden
    EXPECT_TRUE(Panel(3)->gameObject()->activeSelf());
}

TEST_F(ShellScene, EachToggleOpensItsPanelWithTheSlideAndThePunch) {
    // No index repeats, since a second tap on the open toggle would enter tower focus instead of
    // opening a panel. Index 0 comes last so that the upgrade panel is the open one when the spell
    // row is checked after the loop.
    for (int i : {3, 1, 6, 2, 5, 4, 0}) {
        const int before = Clicks();
        Tap(i);
        EXPECT_TRUE(bar->IsMainPanelOpen(i)) << i;
        EXPECT_EQ(ShownPanels(), 1) << i;
        EXPECT_FALSE(camera->IsZoomed()) << i;
        EXPECT_EQ(Clicks(), before + 1) << i;
        EXPECT_LT(Toggle(i)->transform().localScale().x, 1.0f) << i;  // the press punch
        Frames(20, 1.0f / 60);                                     // 0.33 s: slide and punch done
        auto* frame = bar->highlightFrame.get();
        auto* target = engine::RectTransform::Of(Toggle(i)->gameObject());
        // Anchored positions and sibling indices can be compared directly only while the frame and
        // the toggles share a parent, so moving the frame elsewhere would break these checks.
        EXPECT_NEAR(frame->anchoredPosition.x, target->anchoredPosition.x, 0.01f) << i;
        EXPECT_EQ(frame->sizeDelta, target->sizeDelta) << i;
        EXPECT_LT(frame->transform().GetSiblingIndex(), Toggle(i)->transform().GetSiblingIndex()) << i;
        EXPECT_FLOAT_EQ(Toggle(i)->transform().localScale().x, 1.0f) << i;
        // Exactly one toggle may be on: the tapped one. This also proves that the previous toggle
        // was switched off.
        for (int j = 0; j < 7; ++j) EXPECT_EQ(Toggle(j)->isOn(), i == j) << i << "/" << j;
    }
    // The spell row shows with the upgrade panel and not with the others.
    EXPECT_TRUE(bar->upgradeContainer->gameObject()->activeInHierarchy());
    Tap(2);
    EXPECT_FALSE(bar->upgradeContainer->gameObject()->activeInHierarchy());
}

// Toggle 0 is already selected at the start, so its first tap could be mistaken for a re-tap. It
// must open the panel instead of folding it.
TEST_F(ShellScene, TheFirstTapOnUpgradesOpensItsPanelAboveTheBar) {
    ASSERT_TRUE(camera->IsZoomed());
    Tap(0);
    EXPECT_FALSE(camera->IsZoomed());
    EXPECT_TRUE(bar->IsMainPanelOpen(0));
    Frames(40, 1.0f / 60);  // the framing tween is over
    engine::Rect panel = camera->upgradePanel->ScreenRect();
    engine::Rect strip = engine::RectTransform::Of(Toggle(0)->transform().parent()->gameObject())->ScreenRect();
    // The rectangles must not overlap vertically by more than one unit; either side of the bar
    // passes.
    EXPECT_TRUE(panel.y + panel.height <= strip.y + 1 || panel.y >= strip.y + strip.height - 1)
        << "the panel's rows lie clear of the bar, not under it";
    // From here the bar behaves as before: a re-tap folds into tower focus, another opens again.
    Tap(0);
    EXPECT_TRUE(camera->IsZoomed());
    EXPECT_TRUE(Toggle(0)->isOn());
    Tap(0);
    EXPECT_FALSE(camera->IsZoomed());
    EXPECT_TRUE(bar->IsMainPanelOpen(0));
}

TEST_F(ShellScene, TheTogglesShareTheBarOnEveryScreenShapeAndTheFrameFollowsAResize) {
    // Compares position and size with a tolerance of one unit, which absorbs rounding from layout
    // at different screen sizes.
    auto near = [](engine::Rect a, engine::Rect b) {
        return std::abs(a.x - b.x) < 1 && std::abs(a.y - b.y) < 1 && std::abs(a.width - b.width) < 1 &&
               std::abs(a.height - b.height) < 1;
    };
    // Width to height runs from 0.45 through 0.75 to 0.5625. The last size is the one from SetUp,
    // so the frame check after the loop starts from the usual screen.
    for (auto [w, h] : {std::pair{1080, 2400}, std::pair{1200, 1600}, std::pair{720, 1280}}) {
        engine::Screen::SetSize(w, h);
        Frames(2);
        // Carries the right edge of the previous toggle and restarts for each screen size. A
        // toggle may begin at most half a unit before it, so overlap or a wrong order fails.
        float right = 0;
        for (int i = 0; i < 7; ++i) {
            engine::Rect r = engine::RectTransform::Of(Toggle(i)->gameObject())->ScreenRect();
            EXPECT_GE(r.x, 0) << w << "x" << h << " toggle " << i;
            EXPECT_LE(r.x + r.width, static_cast<float>(w) + 0.5f) << w << "x" << h << " toggle " << i;
            EXPECT_GE(r.x, right - 0.5f) << "side by side, in order";
            right = r.x + r.width;
        }
    }
    Tap(3);
    Frames(20, 1.0f / 60);
    engine::RectTransform* frame = bar->highlightFrame.get();
    auto* target = engine::RectTransform::Of(Toggle(3)->gameObject());
    EXPECT_TRUE(near(frame->ScreenRect(), target->ScreenRect()));
    // Nothing is tapped after this resize, so the frame has to follow its toggle without a new
    // selection.
    engine::Screen::SetSize(1080, 2400);
    Frames(3);
    EXPECT_TRUE(near(frame->ScreenRect(), target->ScreenRect())) << "the resting frame follows its toggle";
}

TEST_F(ShellScene, ReTappingTheOpenToggleEntersTowerFocusWithTheUpgradePanelAndAgainLeavesIt) {
    Tap(2);
    ASSERT_FALSE(camera->IsZoomed());
    Tap(2);
    EXPECT_TRUE(camera->IsZoomed());
    // The upgrade panel has two resting heights: -195.06 in tower focus and 589.9 in the default
    // framing, which is checked after the next tap.
    EXPECT_FLOAT_EQ(camera->upgradePanel->anchoredPosition.y, -195.06f);
    EXPECT_TRUE(bar->IsMainPanelOpen(0) || Panel(0)->alpha == 1);
    // Tower focus shows the upgrade panel but keeps the selection at 2. That is what lets the next
    // tap return to panel 2.
    EXPECT_EQ(bar->selectedMainToggleIndex(), 2);
    EXPECT_TRUE(Toggle(2)->isOn());
    Tap(2);
    EXPECT_FALSE(camera->IsZoomed());
    EXPECT_TRUE(bar->IsMainPanelOpen(2));
    EXPECT_NEAR(camera->upgradePanel->anchoredPosition.y, 589.9f, 0.01f);
    // A different toggle in tower focus leaves it and opens that panel.
    Tap(2);
    ASSERT_TRUE(camera->IsZoomed());
    Tap(5);
    EXPECT_FALSE(camera->IsZoomed());
    EXPECT_TRUE(bar->IsMainPanelOpen(5));
}

TEST_F(ShellScene, ALockedToggleStaysOffShowsNotYetUnlockedAndPlaysNoClick) {
    bar->hooks.isMainPanelToggleUnlocked = [](int i) { return i != 3; };
    // The bar picks up hook changes at intervals of up to a fifth of a second; 15 frames are 0.25
    // s, enough for the lock to be seen before the tap.
    Frames(15, 1.0f / 60);
    TooltipSystem* tip = TooltipSystem::Instance;
    ASSERT_NE(tip, nullptr);
    const int before = Clicks();
    Tap(3);
    EXPECT_FALSE(Toggle(3)->isOn());
    EXPECT_EQ(bar->selectedMainToggleIndex(), 0);
    EXPECT_EQ(Clicks(), before);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->tooltipText->text(), "Not yet unlocked");
    EXPECT_EQ(tip->background->color, (engine::Color{0.08f, 0.08f, 0.08f, 0.9f}));
    Frames(80, 1.0f / 60);  // 1.33 s
    EXPECT_FLOAT_EQ(tip->canvasGroup->alpha, 1);
    Frames(50, 1.0f / 60);  // past 1.5 s and into the fade
    EXPECT_LT(tip->canvasGroup->alpha, 1);
    // With the milestone that opens it known, the tooltip says which.
    bar->hooks.mainPanelToggleUnlockRequirement = [](int i, std::string& text) {
        // The padding spaces are deliberate input: the expected tooltip has the requirement
        // trimmed and on its own line. Returning false for other indices means there is no
        // requirement to show.
        text = i == 3 ? " Release 3 Souls " : "";
        return i == 3;
    };
    Frames(120, 1.0f / 60);
    Tap(3);
    EXPECT_EQ(tip->tooltipText->text(), "Not yet unlocked\nRelease 3 Souls");
}

TEST_F(ShellScene, ALockFromTheMilestonesIsSeenWithinAFifthOfASecondAlsoWhilePaused) {
    Tap(2);
    ASSERT_TRUE(bar->IsMainPanelOpen(2));
    bool locked = false;
    // Captures the flag by reference, so setting it later changes the answer without replacing the
    // hook. Toggle 0 is locked along with the open toggle 2, which rules out the usual fallback.
    bar->hooks.isMainPanelToggleUnlocked = [&](int i) { return !(locked && (i == 2 || i == 0)); };
    // With scaled time stopped, the lock can be noticed only if the bar's polling runs on unscaled
    // time.
    engine::Time::SetTimeScale(0);
    locked = true;
    Frames(13, 1.0f / 60);  // 0.217 s of unscaled time
    EXPECT_EQ(bar->selectedMainToggleIndex(), 1);  // the upgrade toggle is locked too: the first open one
    EXPECT_TRUE(bar->IsMainPanelOpen(1));
    EXPECT_FALSE(Toggle(2)->interactable);
    EXPECT_EQ(Toggle(2)->targetGraphic()->color, bar->lockedMainToggleColor);
    locked = false;
    // Now only toggle 1, the one the bar fell back to, is locked, so the bar has to move again;
    // toggles 0 and 2 are open once more.
    bar->hooks.isMainPanelToggleUnlocked = [&](int i) { return i != 1; };
    Frames(13, 1.0f / 60);
    EXPECT_EQ(bar->selectedMainToggleIndex(), 0);  // the upgrade toggle when it is open
    EXPECT_TRUE(Toggle(2)->interactable);
    EXPECT_NE(Toggle(2)->targetGraphic()->color, bar->lockedMainToggleColor);
}

TEST_F(ShellScene, AnExternalMenuCollapsesThePanelAndRestoresItWithoutAClick) {
    Tap(3);
    // Collapsing turns the toggle off but the bar remembers it, so the later activation reopens
    // panel 3. The click count is taken in between to show that restoring is silent.
    bar->ToggleActiveMainPanel();
    EXPECT_EQ(ShownPanels(), 0);
    EXPECT_FALSE(Toggle(3)->isOn());
    const int before = Clicks();
    bar->ActivateActiveMainToggle();
    EXPECT_TRUE(bar->IsMainPanelOpen(3));
    EXPECT_EQ(Clicks(), before);
    // From tower focus over another panel the upgrade view comes back in tower focus.
    Tap(3);
    ASSERT_TRUE(camera->IsZoomed());
    bar->ToggleActiveMainPanel();
    bar->ActivateActiveMainToggle();
    EXPECT_TRUE(camera->IsZoomed());
    // Toggle 3 was selected, yet the visible frame is 0, because tower focus shows the upgrade
    // panel whatever the selection.
    EXPECT_FLOAT_EQ(Panel(0)->alpha, 1);
}

TEST_F(ShellScene, PanelOpenQueriesAndScreensPluggingIn) {
    EXPECT_FALSE(bar->IsMainPanelOpen(0));  // selected, but collapsed in tower focus
    // Indices outside 0 to 6 are valid questions: the panel query answers false and the transform
    // lookup below answers null.
    EXPECT_FALSE(bar->IsMainPanelOpen(7));
    EXPECT_FALSE(bar->IsMainPanelOpen(-1));
    EXPECT_EQ(bar->GetMainToggleRectTransform(9), nullptr);
    EXPECT_NE(bar->GetMainToggleRectTransform(4), nullptr);
    auto* screen = engine::GameObject::Create("MasteryScreen");
    screen->AddComponent<engine::RectTransform>();
    // Plugging in a screen moves it under the frame's content and leaves no "Title" child there.
    // Its visibility then follows the frame, as the two taps below show.
    bar->SetMainPanel(4, screen);
    Frame();
    EXPECT_EQ(screen->transform().parent(), &bar->MainPanelContent(4)->transform());
    EXPECT_EQ(bar->MainPanelContent(4)->transform().Find("Title"), nullptr);
    Tap(4);
    EXPECT_TRUE(screen->activeInHierarchy());
    Tap(1);
    EXPECT_FALSE(screen->activeInHierarchy());  // the mastery frame is deactivated when hidden
}

// Edges count as inside.
bool Inside(engine::Rect r, Vector2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

TEST_F(ShellScene, BothFramingsShowTheCastleTheArcherTheSpawnAreasAndTheBossPlaces) {
    LifeManager* castle = engine::FindObjectOfType<LifeManager>();
    Archer* archer = Archer::Instance;
    ASSERT_TRUE(castle && archer && spawner && spawner->SceneRefs().spawnPanel && spawner->SceneRefs().portalSpawnPanel);
    std::vector<std::pair<std::string, Vector2>> points;
    auto add = [&](const std::string& what, engine::Vector3 p) { points.push_back({what, {p.x, p.y}}); };
    add("castle foot", castle->transform().position());
    add("castle top", castle->transform().position() + engine::Vector3{0, 2, 0});
    add("archer", archer->transform().position());
    for (engine::Collider2D* area : {spawner->SceneRefs().spawnPanel.get(), spawner->SceneRefs().portalSpawnPanel.get()}) {
        // static_cast does not check the type, so both spawn areas must be BoxCollider2D.
        auto* box = static_cast<engine::BoxCollider2D*>(area);
        engine::Vector3 c = box->transform().position();
        // Two opposite corners are enough: both rectangles are axis-aligned, so if these are in
        // view the whole box is.
        add(box->gameObject()->name() + " low left", c - engine::Vector3{box->size.x / 2, box->size.y / 2, 0});
        add(box->gameObject()->name() + " high right", c + engine::Vector3{box->size.x / 2, box->size.y / 2, 0});
    }
    // In tower focus the half width is 6.9 * 720 / 1280 = 3.88, so points at 3.7 fit with about
    // 0.18 to spare. A smaller orthographic size or a narrower screen would soon push them out.
    add("boss left", {-3.7f, 2, 0});
    add("boss right", {3.7f, 2, 0});
    add("patrol", {3, 1.42f, 0});
    add("goblin lane middle", {0, 0.69f, 0});
    add("goblin lane left", {-3.7f, 0.69f, 0});
    add("goblin lane right", {3.7f, 0.69f, 0});
    for (bool zoomed : {true, false}) {
        // The view rectangle is read with no frame in between, so the framing has to apply at
        // once, not through a tween.
        camera->SetInitialZoomState(zoomed);
        engine::Rect view = engine::Camera::main()->WorldRect();
        for (auto& [what, p] : points) EXPECT_TRUE(Inside(view, p)) << what << (zoomed ? " in tower focus" : " in default");
    }
    // The lane's ends (x 4.5) are inside the wide framing; in tower focus (3.88 either side
    // on this screen) goblins walk in from beyond the edge and out again.
    camera->SetInitialZoomState(false);
    for (float x : {-4.5f, 4.5f}) EXPECT_TRUE(Inside(engine::Camera::main()->WorldRect(), {x, 0.69f})) << x;
}

TEST_F(ShellScene, AfterTheCastleFallsOneTapOnFightBossStartsTheFight) {
    LifeManager* castle = engine::FindObjectOfType<LifeManager>();
    ASSERT_TRUE(castle && spawner && spawner->SceneRefs().spawnBossButton);
    EnemySpawnerBody::Of(spawner)->flow.SetBattleBoss(false);
    spawnerprobe::SetWaveInWorld(spawner, 4);
    EnemySpawnerBody::Of(spawner)->firstBossGuide.SetDone(true);
    // Has to come after the battle flag, wave and guide are set, as it restores the button from
    // the state at the time of the call.
    EnemySpawnerBody::Of(spawner)->RestoreBossButtonState();
    Frames(30);
    ASSERT_TRUE(EnemySpawnerBody::Of(spawner)->IsBossButtonVisible());
    // Twice the current health is enough to bring the castle down whatever life it started with.
    castle->DeductLife(castle->currentHealth * 2, nullptr);
    Frame();
    ASSERT_TRUE(castle->gameOverPanel->activeSelf());
    Frames(45);  // the run picks up again after half a second; the panel stays open
    ASSERT_TRUE(castle->gameOverPanel->activeSelf());
    ASSERT_TRUE(EnemySpawnerBody::Of(spawner)->IsBossButtonVisible());
    // The game over panel is still active here, so the click has to reach the boss button with
    // that panel open.
    ASSERT_TRUE(UiTestDriver::Click(spawner->SceneRefs().spawnBossButton->gameObject()));
    EXPECT_TRUE(EnemySpawnerBody::Of(spawner)->flow.BattleBoss());
}

TEST_F(ShellScene, TheAutoContinueToggleExplainsItselfForTwoAndAHalfSeconds) {
    ASSERT_TRUE(spawner && spawner->SceneRefs().autoProgressToggle);
    spawner->SceneRefs().autoProgressToggle->gameObject()->SetActive(true);
    EnemySpawnerBody::Of(spawner)->flow.SetAutoContinue(false);
    // Sets the toggle to match the flow flag without running its listeners, so the click below is
    // the only change and turns both from off to on.
    spawner->SceneRefs().autoProgressToggle->SetIsOnWithoutNotify(false);
    EnemySpawnerBody::Of(spawner)->SetupAutoProgressTooltip();
    Frame();
    ASSERT_TRUE(UiTestDriver::Click(spawner->SceneRefs().autoProgressToggle->gameObject()));
    TooltipSystem* tip = TooltipSystem::Instance;
    EXPECT_TRUE(EnemySpawnerBody::Of(spawner)->flow.AutoContinue());
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->tooltipText->text(), "Auto Continue: ON");
    // The two waits bracket the 2.5 s hold: 140 frames are 2.33 s, still fully opaque, and 60 more
    // make 3.33 s, when the fade must have begun.
    Frames(140, 1.0f / 60);  // 2.33 s
    EXPECT_FLOAT_EQ(tip->canvasGroup->alpha, 1);
    Frames(60, 1.0f / 60);
    EXPECT_LT(tip->canvasGroup->alpha, 1);
}

}  // namespace
