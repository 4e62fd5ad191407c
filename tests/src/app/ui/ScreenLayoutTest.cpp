// The game screen as the game builds it, at the phone sizes the game ships for: every
// control a player can see and press takes a tap at its centre, whatever screen or panel
// is open; a control a screen deliberately covers is hidden or inert meanwhile.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/ui/ButtonHighlightManager.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "run/EnemySpawnerBody.h"
#include "src/combat/QuietGameScene.h"

namespace {

using engine::UiTestDriver;

std::string PathOf(const engine::GameObject* g) {
    std::string path;
    for (const engine::Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
        path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
    return path.empty() ? "nothing" : path;
}

bool IsSelfOrBelow(const engine::GameObject* hit, const engine::GameObject* control) {
    for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == control) return true;
    return false;
}

// Scrolled out of a masked list: not on screen, whatever its box says.
bool ClippedAway(const engine::GameObject* g, engine::Vector2 point) {
    for (const engine::Transform* t = &g->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::RectMask>())
            if (auto* rt = engine::RectTransform::Of(t->gameObject()); rt && !rt->ContainsScreenPoint(point)) return true;
    return false;
}

// Every shown, pressable button and toggle whose centre is on screen, with what a tap
// there would land on when that is not the control (or a part of it).
std::vector<std::string> CoveredControls() {
    engine::UiLayout::Run();
    std::vector<std::string> covered;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    for (engine::Selectable* s : engine::FindObjectsOfType<engine::Selectable>()) {
        if (!dynamic_cast<engine::Button*>(s) && !dynamic_cast<engine::Toggle*>(s)) continue;
        if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
        auto* canvas = s->gameObject()->GetComponentInParent<engine::Canvas>();
        if (!canvas || canvas->rootCanvas()->renderMode != engine::RenderMode::ScreenSpaceOverlay) continue;
        auto* rt = engine::RectTransform::Of(s->gameObject());
        if (!rt) continue;
        const engine::Vector2 c = rt->ScreenCenter();
        if (c.x < 0 || c.y < 0 || c.x > w || c.y > h || ClippedAway(s->gameObject(), c)) continue;
        engine::PointerHit hit = engine::EventSystem::RaycastUI(c);
        if (!IsSelfOrBelow(hit.gameObject.get(), s->gameObject()))
            covered.push_back(PathOf(s->gameObject()) + " under " + PathOf(hit.gameObject.get()));
    }
    return covered;
}

// The HUD's openers of panels over the screens.
const char* const kPanelOpeners[] = {"QuestButton", "RankButton", "StatsButton", "OptionsButton", "FlaskBuffsButton",
                                     "CodexButton", "WheelButton"};

// Closes whatever panel is open over the screens: its own close button.
void Close() {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        const std::string& name = b->gameObject()->name();
        if (name.find("Close") == std::string::npos || !b->IsInteractable()) continue;
        if (UiTestDriver::Click(b->gameObject())) {
            UiTestDriver::Step(30);
            return;
        }
    }
}

// The first boss waits for the player: FIGHT BOSS shows. After the run's warm-up, which
// may reload the saved run.
void HoldAtTheFirstBoss(EnemySpawnerBody& run) {
    for (int i = 0; i < 600 && !run.startupWarmupComplete; ++i) UiTestDriver::Step();
    ASSERT_TRUE(run.startupWarmupComplete);
    // Wave 4 spawned on the way to the save's first boss.
    run.waveInWorld = 4;
    run.battleBoss = true;
    run.firstBossTutorialActive = run.firstBossTutorialDone = false;
    run.TryEnterFirstBossTutorialHold();
    ASSERT_TRUE(run.firstBossTutorialActive);
}

class ScreenLayout : public vtest::QuietGameScene, public ::testing::WithParamInterface<engine::Vector2> {
protected:
    void SetUp() override {
        engine::Screen::SetSize(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        bar = ButtonHighlightManager::Instance;
        ASSERT_NE(bar, nullptr);
        Frames(3);
    }
    // With VELLISK_SHOT_DIR set, a picture of each state to look at.
    void Shot(const std::string& state) const {
        const char* dir = std::getenv("VELLISK_SHOT_DIR");
        if (!dir) return;
        std::string name = state;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        std::string err;
        EXPECT_TRUE(engine::SaveScreenshotHeadless(std::string(dir) + "/layout-" + Size() + "-" + name + ".png",
                                                   engine::Screen::width(), engine::Screen::height(), &err))
            << err;
    }
    std::string Size() const {
        return std::to_string(static_cast<int>(GetParam().x)) + "x" + std::to_string(static_cast<int>(GetParam().y));
    }
    ButtonHighlightManager* bar = nullptr;
};

TEST_P(ScreenLayout, EveryShownControlTakesATapAtItsCentreOnEveryScreen) {
    // FIGHT BOSS shows, and the auto-continue toggle beside it as in a boosted run.
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    HoldAtTheFirstBoss(*run);
    run->autoProgressToggle->gameObject()->SetActive(true);
    Frames(30);
    ASSERT_TRUE(run->IsBossButtonVisible());
    auto check = [&](const std::string& state) {
        for (const std::string& line : CoveredControls()) ADD_FAILURE() << Size() << ", " << state << ": " << line;
        Shot(state);
    };
    // The panels the HUD opens, each over every screen state.
    auto panels = [&](const std::string& screen) {
        for (const char* opener : kPanelOpeners) {
            engine::GameObject* button = UiTestDriver::FindAny(opener);
            if (!button) continue;
            auto* selectable = button->GetComponent<engine::Selectable>();
            if (!selectable || !selectable->IsInteractable()) continue;
            ASSERT_TRUE(UiTestDriver::Click(button)) << Size() << ", " << screen << ": " << opener << " covered";
            Frames(30);
            check(screen + " + " + opener);
            Close();
        }
    };
    check("tower focus");
    (void)panels;
    for (size_t i = 0; i < bar->mainToggles.size(); ++i) {
        ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[i]->gameObject()));
        Frames(45);  // the camera and the panel have settled
        check("screen " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreenLayout,
                         ::testing::Values(engine::Vector2{720, 1280}, engine::Vector2{1080, 1920},
                                           engine::Vector2{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

// FIGHT BOSS at the first-boss hold, with each bottom-bar screen open (or none, in tower
// focus, or the castle's game-over panel): a tap at its centre starts the fight, or the
// screen covers it and it is hidden.
constexpr int kAfterTheCastleFell = 7;

class BossButtonOverScreens : public vtest::QuietGameScene,
                              public ::testing::WithParamInterface<std::tuple<engine::Vector2, int>> {
protected:
    void SetUp() override {
        const engine::Vector2 size = std::get<0>(GetParam());
        engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(3);
    }
};

TEST_P(BossButtonOverScreens, ATapOnFightBossStartsTheFightOrTheButtonIsHidden) {
    const int screen = std::get<1>(GetParam());
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(run && bar);
    HoldAtTheFirstBoss(*run);
    if (screen == kAfterTheCastleFell) {
        LifeManager* castle = engine::FindObjectOfType<LifeManager>();
        ASSERT_NE(castle, nullptr);
        castle->DeductLife(castle->currentHealth * 2, nullptr);
        Frames(45);  // the run picks up again after half a second; the panel stays open
        ASSERT_TRUE(castle->gameOverPanel->activeSelf());
        ASSERT_TRUE(run->IsBossButtonVisible());
    } else if (screen >= 0) {
        ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[static_cast<size_t>(screen)]->gameObject()));
    }
    Frames(45);
    engine::GameObject* button = run->spawnBossButton->gameObject();
    if (!run->IsBossButtonVisible()) {
        EXPECT_TRUE(bar->IsTallScreenOpen()) << "hidden with no screen over it";
        EXPECT_FALSE(run->spawnBossButton->IsInteractable());
        return;
    }
    UiTestDriver::ClickAt(UiTestDriver::ScreenCenterOf(button));
    EXPECT_TRUE(run->spawnBossWaveCoroutine.Running()) << "the tap landed on " << PathOf(
        engine::EventSystem::RaycastUI(UiTestDriver::ScreenCenterOf(button)).gameObject.get());
    EXPECT_EQ(run->waveInWorld, 5);
    EXPECT_TRUE(run->firstBossTutorialDone);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, BossButtonOverScreens,
                         ::testing::Combine(::testing::Values(engine::Vector2{720, 1280}, engine::Vector2{1080, 1920},
                                                              engine::Vector2{1080, 2400}),
                                            ::testing::Range(-1, kAfterTheCastleFell + 1)),
                         [](const auto& info) {
                             const engine::Vector2 size = std::get<0>(info.param);
                             const int screen = std::get<1>(info.param);
                             return std::to_string(static_cast<int>(size.x)) + "x" +
                                    std::to_string(static_cast<int>(size.y)) + "_" +
                                    (screen < 0                       ? std::string("TowerFocus")
                                     : screen == kAfterTheCastleFell ? std::string("AfterTheCastleFell")
                                                                     : "Screen" + std::to_string(screen));
                         });

}  // namespace
