// The game screen as the game builds it, at the phone sizes the game ships for: every
// control a player can see and press takes a tap at its centre, whatever screen or panel
// is open; a control a screen deliberately covers is hidden or inert meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <set>
#include <tuple>
#include <vector>

#include "app/ui/ButtonHighlightManager.h"
#include "cards/LegendaryCodexManager.h"
#include "combat/castle/LifeManager.h"
#include "economy/EssenceText.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillButton.h"
#include "progression/SkillInfoPanel.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "engine/core/GameObject.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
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

bool InScrolledList(const engine::GameObject* g) {
    for (const engine::Transform* t = &g->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::RectMask>()) return true;
    return false;
}

// What a panel brings: the objects a tap can reach now that it could not before it opened
// (a panel may stay active while closed, faded out and passing taps through).
using Shown = std::set<const engine::GameObject*>;
Shown ShownObjects() {
    Shown out;
    for (engine::RectTransform* rt : engine::FindObjectsOfType<engine::RectTransform>())
        if (engine::PanelGroup::EffectiveBlocksRaycasts(rt->gameObject()) && engine::PanelGroup::EffectiveAlpha(rt->gameObject()) > 0)
            out.insert(rt->gameObject());
    return out;
}

bool InPanel(const engine::GameObject* g, const Shown* before) {
    return before && g && !before->count(g);
}

// Every shown, pressable button and toggle whose centre is on screen, with what a tap
// there would land on when that is not the control (or a part of it). With a panel open
// (`before`: what was shown before it), a control beneath it is either clear of it or
// wholly covered by it, so no tap meant for the panel reaches it; the panel's own
// controls take their taps like any other.
std::vector<std::string> CoveredControls(const Shown* before = nullptr) {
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
        const engine::GameObject* at = hit.gameObject.get();
        if (IsSelfOrBelow(at, s->gameObject())) {
            if (!before || InPanel(s->gameObject(), before) || InScrolledList(s->gameObject())) continue;
            // Clear of the panel at its centre: the rest of it too (a row of a list may
            // scroll under it).
            const engine::Rect r = rt->ScreenRect();
            for (const engine::Vector2 f : {engine::Vector2{0.15f, 0.15f}, engine::Vector2{0.85f, 0.15f},
                                            engine::Vector2{0.15f, 0.85f}, engine::Vector2{0.85f, 0.85f}}) {
                const engine::Vector2 p{r.x + r.width * f.x, r.y + r.height * f.y};
                const engine::GameObject* edge = engine::EventSystem::RaycastUI(p).gameObject.get();
                if (!InPanel(edge, before)) continue;
                covered.push_back(PathOf(s->gameObject()) + " partly under " + PathOf(edge));
                break;
            }
            continue;
        }
        // Beneath the open panel: covered by it, as it should be.
        if (before && !InPanel(s->gameObject(), before) && InPanel(at, before)) continue;
        covered.push_back(PathOf(s->gameObject()) + " under " + PathOf(at));
    }
    return covered;
}

// The HUD's openers of panels over the screens.
const char* const kPanelOpeners[] = {"QuestButton", "RankButton", "StatsButton", "OptionsButton", "FlaskBuffsButton",
                                     "CodexButton", "WheelButton"};

// Closes the panel that opened over `before`: its own close button. False when it has none.
bool Close(const Shown& before) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        const std::string& name = b->gameObject()->name();
        if (name.find("Close") == std::string::npos || !b->IsInteractable() || !InPanel(b->gameObject(), &before)) continue;
        if (UiTestDriver::Click(b->gameObject())) {
            UiTestDriver::Step(30);
            return true;
        }
    }
    return false;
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

constexpr size_t kMastery = 4;

class ScreenLayout : public vtest::QuietGameScene, public ::testing::WithParamInterface<engine::Vector2> {
protected:
    void SetUp() override {
        QuietGameScene::SetUp();
        // After the engine's reset, which puts the screen back to its default size.
        engine::Screen::SetSize(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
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
    auto check = [&](const std::string& state, const Shown* before = nullptr) {
        for (const std::string& line : CoveredControls(before)) ADD_FAILURE() << Size() << ", " << state << ": " << line;
        Shot(state);
    };
    // The panels the HUD opens, each over every screen state.
    auto panels = [&](const std::string& screen) {
        for (const char* opener : kPanelOpeners) {
            engine::GameObject* button = UiTestDriver::FindAny(opener);
            if (!button) continue;
            auto* selectable = button->GetComponent<engine::Selectable>();
            if (!selectable || !selectable->IsInteractable()) continue;
            const Shown before = ShownObjects();
            ASSERT_TRUE(UiTestDriver::Click(button)) << Size() << ", " << screen << ": " << opener << " covered";
            Frames(30);
            check(screen + " + " + opener, &before);
            EXPECT_TRUE(Close(before)) << Size() << ", " << screen << " + " << opener << ": no close button";
            Frames(30);
            const Shown after = ShownObjects();
            for (engine::Selectable* left : engine::FindObjectsOfType<engine::Selectable>())
                if (after.count(left->gameObject()) && InPanel(left->gameObject(), &before)) {
                    ADD_FAILURE() << Size() << ", " << screen << " + " << opener << ": still open: " << PathOf(left->gameObject());
                    break;
                }
        }
    };
    // The mastery screen's info panel with its buy buttons, "Max" among them.
    auto masteryInfo = [&] {
        if (EssenceText* essence = EssenceText::Instance) essence->IncreaseValue(1000000);
        SkillButton* node = nullptr;
        for (SkillButton* b : engine::FindObjectsOfType<SkillButton>())
            if (b->skill() && b->skill()->skillName == "Unlock Targeting") node = b;
        ASSERT_TRUE(node && node->selectButton);
        auto* info = engine::FindObjectOfType<SkillInfoPanel>(true);
        ASSERT_NE(info, nullptr);
        const Shown before = ShownObjects();
        ASSERT_TRUE(UiTestDriver::Click(node->selectButton->gameObject())) << Size() << ": the first node is covered";
        Frames(30);
        ASSERT_TRUE(info->IsOpen());
        EXPECT_TRUE(info->maxSkillButton->isActiveAndEnabled() && info->maxSkillButton->IsInteractable())
            << "nothing to check: Max is not offered";
        check("mastery info panel", &before);
        info->ClosePanel();
        Frames(30);
    };
    // The wheel's opener shows once a quest has unlocked it and a ticket waits.
    DailySpinWheel::UnlockOpenPanelFromQuestStatic();
    DailySpinWheel::AddTicketsStatic(1);
    Frames(2);
    engine::GameObject* wheel = UiTestDriver::FindAny("WheelButton");
    ASSERT_TRUE(wheel && wheel->activeInHierarchy()) << "the wheel's opener stays hidden";
    // The codex opens once a prefix is found.
    ASSERT_NE(LegendaryCodexManager::Instance, nullptr);
    LegendaryCodexManager::Instance->DiscoverPrefix(LegendaryPrefix::ArrowHaste);
    Frames(2);
    engine::GameObject* codex = UiTestDriver::FindAny("CodexButton");
    ASSERT_TRUE(codex && codex->GetComponent<engine::Button>()->IsInteractable()) << "the codex stays locked";
    check("tower focus");
    panels("tower focus");
    for (size_t i = 0; i < bar->mainToggles.size(); ++i) {
        ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[i]->gameObject()));
        Frames(45);  // the camera and the panel have settled
        check("screen " + std::to_string(i));
        panels("screen " + std::to_string(i));
        if (i == kMastery) masteryInfo();
    }
}

// What a label's text covers on screen: its preferred width, placed as it is aligned.
engine::Rect InkOf(const char* name) {
    engine::GameObject* go = UiTestDriver::FindAny(name);
    auto* label = go ? go->GetComponent<engine::Label>() : nullptr;
    auto* rt = go ? engine::RectTransform::Of(go) : nullptr;
    if (!label || !rt || rt->sizeDelta.x <= 0) return {};
    const engine::Rect box = rt->ScreenRect();
    const float perUnit = box.width / rt->sizeDelta.x;
    const float width = std::min(box.width, label->preferredWidth() * perUnit);
    const float height = std::min(box.height, label->preferredHeight() * perUnit);
    const bool left = label->alignment == engine::TextAnchor::MiddleLeft;
    return {left ? box.x : box.center().x - width * 0.5f, box.center().y - height * 0.5f, width, height};
}

// The top of the screen: gold, the world's title and the balances read clear of the castle's
// health bar and the button column, and stay on screen, whatever the screen's shape.
TEST_P(ScreenLayout, TheTopRowsTextsSitClearOfTheHealthBarAndTheButtonColumn) {
    // The title as a late world shows it (before the run starts it is empty).
    if (engine::GameObject* title = UiTestDriver::FindAny("WorldStageText"))
        title->GetComponent<engine::Label>()->SetText("World 25 \u2013 10");
    Frames(30);
    engine::UiLayout::Run();
    struct Part {
        std::string name;
        engine::Rect rect;
    };
    std::vector<Part> texts;
    for (const char* name : {"GoldText", "WorldStageText", "SoulShardsText", "EssenceText", "DragonEssenceText"})
        texts.push_back({name, InkOf(name)});
    for (const char* name : {"SoulShardIcon", "EssenceIcon", "DragonEssenceIcon"})
        if (engine::GameObject* go = UiTestDriver::FindAny(name)) texts.push_back({name, engine::RectTransform::Of(go)->ScreenRect()});
    std::vector<Part> obstacles;
    if (engine::GameObject* frame = UiTestDriver::FindAny("CastleHealthFrame"))
        obstacles.push_back({"CastleHealthFrame", engine::RectTransform::Of(frame)->ScreenRect()});
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        for (const engine::Transform* t = b->transform().parent(); t; t = t->parent())
            if (t->gameObject()->name().rfind("HudPlace_", 0) == 0 && b->isActiveAndEnabled()) {
                obstacles.push_back({PathOf(b->gameObject()), engine::RectTransform::Of(b->gameObject())->ScreenRect()});
                break;
            }
    ASSERT_GE(obstacles.size(), 2u) << "nothing to check: no health bar or button column";
    const float w = static_cast<float>(engine::Screen::width());
    for (const Part& text : texts) {
        ASSERT_GT(text.rect.width, 0) << text.name << " is not built";
        EXPECT_TRUE(text.rect.x >= 0 && text.rect.xMax() <= w) << Size() << ": " << text.name << " runs off the screen";
        for (const Part& o : obstacles)
            EXPECT_FALSE(text.rect.Overlaps(o.rect)) << Size() << ": " << text.name << " under " << o.name;
    }
    Shot("top row");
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
        QuietGameScene::SetUp();
        engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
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
