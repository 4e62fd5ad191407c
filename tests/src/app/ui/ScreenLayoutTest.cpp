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
#include "engine/render/TtfFontMetrics.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLayout.h"
#include "pets/PetManagerBody.h"
#include "rewards/MilestoneManagerBody.h"
#include "spells/SpellManagerBody.h"
#include "state/RunSaves.h"
#include "engine/data/WallClock.h"
#include "engine/data/PrefStore.h"
#include "engine/net/Http.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/net/FakeHttpClient.h"
#include "leaderboards/LeaderboardBuildViewer.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "leaderboards/LeaderboardRowUI.h"
#include "tools/InProcessServices.h"
#include <nlohmann/json.hpp>
#include <unistd.h>
#include "spells/SpellUIManager.h"
#include "engine/ui/Image.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "app/ui/OptionsManager.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalPathSelectionController.h"
#include "eternal/EternalRunModifierId.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"
#include "run/PrestigeRevivePanel.h"
#include "app/ui/TooltipSystem.h"
#include "cards/Card.h"
#include "engine/platform/StoreUpdates.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetListItemView.h"
#include "pets/PetListView.h"
#include "pets/PetScreen.h"
#include "pets/PetScreenController.h"
#include "services/AccountManagerUI.h"
#include "services/CloudPrefsBridge.h"
#include "services/InAppUpdateBanner.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include <filesystem>
#include <memory>
#include "cards/LegendaryCodexManager.h"
#include "combat/castle/LifeManager.h"
#include "economy/CurrencyManager.h"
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
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "run/EnemySpawnerBody.h"
#include "src/combat/QuietGameScene.h"

namespace {

// The three phone sizes every layout suite runs at, named "720x1280" and so on.
const auto kPhoneSizes =
    ::testing::Values(engine::Vector2{720, 1280}, engine::Vector2{1080, 1920}, engine::Vector2{1080, 2400});
std::string PhoneSizeName(const ::testing::TestParamInfo<engine::Vector2>& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" + std::to_string(static_cast<int>(info.param.y));
}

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
            if (!before && !InScrolledList(s->gameObject())) {
                // No other control lies over a part of it (a sliver left to tap is not enough).
                const engine::Rect r = rt->ScreenRect();
                for (const engine::Vector2 f : {engine::Vector2{0.15f, 0.15f}, engine::Vector2{0.85f, 0.15f},
                                                engine::Vector2{0.15f, 0.85f}, engine::Vector2{0.85f, 0.85f}}) {
                    const engine::Vector2 p{r.x + r.width * f.x, r.y + r.height * f.y};
                    const engine::GameObject* edge = engine::EventSystem::RaycastUI(p).gameObject.get();
                    const engine::Selectable* other = edge ? edge->GetComponentInParent<engine::Selectable>() : nullptr;
                    if (!other || IsSelfOrBelow(edge, s->gameObject()) || IsSelfOrBelow(s->gameObject(), other->gameObject()))
                        continue;
                    covered.push_back(PathOf(s->gameObject()) + " partly under " + PathOf(edge));
                    break;
                }
            }
            if (!before || InPanel(s->gameObject(), before) || InScrolledList(s->gameObject())) continue;
            // Clear of the panel at its centre: the rest of it too (a row of a list may
            // scroll under it).
            const engine::Rect r = rt->ScreenRect();
            for (const engine::Vector2 f : {engine::Vector2{0.15f, 0.15f}, engine::Vector2{0.85f, 0.15f},
                                            engine::Vector2{0.15f, 0.85f}, engine::Vector2{0.85f, 0.85f}}) {
                const engine::Vector2 p{r.x + r.width * f.x, r.y + r.height * f.y};
                const engine::GameObject* edge = engine::EventSystem::RaycastUI(p).gameObject.get();
                // A panel that opens inside the control (a backdrop's own overlay) is a part of it.
                if (!InPanel(edge, before) || IsSelfOrBelow(edge, s->gameObject())) continue;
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
    for (int i = 0; i < 600 && !run.warmup.Complete(); ++i) UiTestDriver::Step();
    ASSERT_TRUE(run.warmup.Complete());
    // Wave 4 spawned on the way to the save's first boss.
    run.runPosition.SetWave(4);
    run.flow.SetBattleBoss(true);
    run.firstBossGuide.SetActive(false);
    run.firstBossGuide.SetDone(false);
    run.TryEnterFirstBossTutorialHold();
    ASSERT_TRUE(run.firstBossGuide.Active());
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
    run->SceneRefs().autoProgressToggle->gameObject()->SetActive(true);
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

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreenLayout, kPhoneSizes, PhoneSizeName);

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
    engine::GameObject* button = run->SceneRefs().spawnBossButton->gameObject();
    if (!run->IsBossButtonVisible()) {
        EXPECT_TRUE(bar->IsTallScreenOpen()) << "hidden with no screen over it";
        EXPECT_FALSE(run->SceneRefs().spawnBossButton->IsInteractable());
        return;
    }
    UiTestDriver::ClickAt(UiTestDriver::ScreenCenterOf(button));
    EXPECT_TRUE(run->bossFight.Running()) << "the tap landed on " << PathOf(
        engine::EventSystem::RaycastUI(UiTestDriver::ScreenCenterOf(button)).gameObject.get());
    EXPECT_EQ(run->WaveInWorld(), 5);
    EXPECT_TRUE(run->firstBossGuide.Done());
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, BossButtonOverScreens,
                         ::testing::Combine(kPhoneSizes, ::testing::Range(-1, kAfterTheCastleFell + 1)),
                         [](const auto& info) {
                             const engine::Vector2 size = std::get<0>(info.param);
                             const int screen = std::get<1>(info.param);
                             return std::to_string(static_cast<int>(size.x)) + "x" +
                                    std::to_string(static_cast<int>(size.y)) + "_" +
                                    (screen < 0                       ? std::string("TowerFocus")
                                     : screen == kAfterTheCastleFell ? std::string("AfterTheCastleFell")
                                                                     : "Screen" + std::to_string(screen));
                         });

// ---- the later game: what a player meets past the first worlds ----------------------------

bool ShownOnScreen(const engine::GameObject* g) {
    if (!g || !g->activeInHierarchy() || engine::PanelGroup::EffectiveAlpha(g) <= 0.01f) return false;
    auto* canvas = g->GetComponentInParent<engine::Canvas>();
    return canvas && canvas->rootCanvas()->renderMode == engine::RenderMode::ScreenSpaceOverlay;
}

// A box as the masks above it let it show; empty when they hide it all.
engine::Rect Clipped(const engine::GameObject* g, engine::Rect r) {
    for (const engine::Transform* t = g->transform().parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::RectMask>())
            if (auto* mask = engine::RectTransform::Of(t->gameObject())) {
                const engine::Rect m = mask->ScreenRect();
                const float x0 = std::max(r.x, m.x), y0 = std::max(r.y, m.y);
                const float x1 = std::min(r.xMax(), m.xMax()), y1 = std::min(r.yMax(), m.yMax());
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
    return r;
}

// What a label's text covers: its widest line, placed as the label aligns it.
engine::Rect Ink(const engine::Label& label) {
    auto* rt = label.rectTransform();
    const engine::Rect box = rt->ScreenRect();
    if (rt->rect().width <= 0) return {};
    const float perUnit = box.width / rt->rect().width;
    const float width = label.layout().width * perUnit;
    const float height = std::min(box.height, label.layout().height * perUnit);
    const int column = static_cast<int>(static_cast<engine::TextAnchor>(label.alignment)) % 3;  // left, centre, right
    const float x = column == 0 ? box.x : column == 1 ? box.center().x - width * 0.5f : box.xMax() - width;
    return {x, box.center().y - height * 0.5f, width, height};
}

bool OnScreen(const engine::Rect& r) {
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    return r.x >= -1 && r.y >= -1 && r.xMax() <= w + 1 && r.yMax() <= h + 1;
}

// Every shown control and text that leaves the screen, and every shown text its box cuts
// (a word broken, a line wrapped below the box).
std::vector<std::string> OffScreenOrCut() {
    engine::UiLayout::Run();
    std::vector<std::string> out;
    for (engine::Selectable* s : engine::FindObjectsOfType<engine::Selectable>()) {
        if (!dynamic_cast<engine::Button*>(s) && !dynamic_cast<engine::Toggle*>(s)) continue;
        if (!s->isActiveAndEnabled() || !ShownOnScreen(s->gameObject())) continue;
        const engine::Rect r = Clipped(s->gameObject(), engine::RectTransform::Of(s->gameObject())->ScreenRect());
        if (r.width <= 0 || r.height <= 0) continue;
        if (!OnScreen(r)) out.push_back(PathOf(s->gameObject()) + " runs off the screen");
    }
    for (engine::Label* label : engine::FindObjectsOfType<engine::Label>()) {
        if (!label->isActiveAndEnabled() || !ShownOnScreen(label->gameObject()) || label->plainText().empty()) continue;
        if (label->EffectiveColor().a <= 0.01f) continue;
        const engine::Rect ink = Ink(*label);
        const engine::Rect r = Clipped(label->gameObject(), ink);
        if (r.width <= 0 || r.height <= 0) continue;
        if (!OnScreen(r)) out.push_back(PathOf(label->gameObject()) + " \"" + label->plainText() + "\" runs off the screen");
        // A single glyph on an icon may reach past its box by design; words may not.
        if (label->isOverflowing() && !InScrolledList(label->gameObject()) && label->plainText().size() > 1)
            out.push_back(PathOf(label->gameObject()) + " \"" + label->plainText() + "\" is cut by its box");
    }
    return out;
}

engine::Rect Intersection(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Whether a drawn item paints a point of the screen, as its masks let it.
bool Paints(const engine::UiDrawItem& item, engine::Vector2 p) {
    float x0 = item.corners[0].x, x1 = x0, y0 = item.corners[0].y, y1 = y0;
    for (const engine::Vector2& c : item.corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
    return !item.clipped || item.clipRect.Contains(p);
}

// Where two shown parts of the screen overlap, the one drawn over the other hides the
// other's texts under an opaque backing of its own: the texts of the lower never show
// through. Read from what the renderer is given to draw, back to front.
std::vector<std::string> TextsShowingThrough(const engine::GameObject* a, const engine::GameObject* b) {
    std::vector<std::string> out;
    if (!ShownOnScreen(a) || !ShownOnScreen(b)) return out;
    engine::UiLayout::Run();
    const engine::Rect both = Intersection(engine::RectTransform::Of(a)->ScreenRect(), engine::RectTransform::Of(b)->ScreenRect());
    if (both.width <= 0 || both.height <= 0) return out;
    std::vector<engine::UiDrawItem> items;
    engine::UiDraw::CollectOverlay(items);
    auto owner = [&](const engine::Graphic* g) {
        if (!g) return 0;
        return IsSelfOrBelow(g->gameObject(), a) ? 1 : IsSelfOrBelow(g->gameObject(), b) ? 2 : 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const auto* label = dynamic_cast<const engine::Label*>(items[i].graphic);
        const int own = owner(label);
        if (!own || label->plainText().empty()) continue;
        const engine::Rect ink = Intersection(Clipped(label->gameObject(), Ink(*label)), both);
        if (ink.width <= 0 || ink.height <= 0) continue;
        bool shows = false;
        for (const float fx : {0.1f, 0.5f, 0.9f})
            for (const float fy : {0.25f, 0.5f, 0.75f}) {
                const engine::Vector2 p{ink.x + ink.width * fx, ink.y + ink.height * fy};
                if (shows || !Paints(items[i], p)) continue;
                // The first thing of the other part drawn over the text here: an opaque box hides it.
                for (size_t j = i + 1; j < items.size(); ++j) {
                    const int other = owner(items[j].graphic);
                    if (!other || other == own || !Paints(items[j], p)) continue;
                    bool hidden = false;
                    for (size_t k = j; k < items.size() && !hidden; ++k)
                        hidden = owner(items[k].graphic) == other && dynamic_cast<const engine::Image*>(items[k].graphic) &&
                                 items[k].color.a >= 0.995f && Paints(items[k], p);
                    shows = !hidden;
                    break;
                }
            }
        if (shows)
            out.push_back(PathOf(label->gameObject()) + " \"" + label->plainText() + "\" shows through " +
                          PathOf(own == 1 ? b : a));
    }
    return out;
}

// The texts drawn before a panel and under it: each hidden by an opaque box of the panel's
// (a translucent frame leaves the HUD's texts ghosting through the panel's own).
std::vector<std::string> TextsShowingThroughPanel(const engine::GameObject* panel) {
    std::vector<std::string> out;
    if (!ShownOnScreen(panel)) return out;
    engine::UiLayout::Run();
    const engine::Rect box = engine::RectTransform::Of(panel)->ScreenRect();
    std::vector<engine::UiDrawItem> items;
    engine::UiDraw::CollectOverlay(items);
    size_t first = items.size();
    for (size_t i = 0; i < items.size() && first == items.size(); ++i)
        if (items[i].graphic && IsSelfOrBelow(items[i].graphic->gameObject(), panel)) first = i;
    for (size_t i = 0; i < first; ++i) {
        const auto* label = dynamic_cast<const engine::Label*>(items[i].graphic);
        if (!label || label->plainText().empty()) continue;
        const engine::Rect ink = Intersection(Clipped(label->gameObject(), Ink(*label)), box);
        if (ink.width <= 0 || ink.height <= 0) continue;
        bool shows = false;
        for (const float fx : {0.1f, 0.5f, 0.9f})
            for (const float fy : {0.25f, 0.5f, 0.75f}) {
                const engine::Vector2 p{ink.x + ink.width * fx, ink.y + ink.height * fy};
                if (shows || !Paints(items[i], p)) continue;
                bool hidden = false;
                for (size_t k = first; k < items.size() && !hidden; ++k)
                    hidden = items[k].graphic && IsSelfOrBelow(items[k].graphic->gameObject(), panel) &&
                             dynamic_cast<const engine::Image*>(items[k].graphic) && items[k].color.a >= 0.995f &&
                             Paints(items[k], p);
                shows = !hidden;
            }
        if (shows) out.push_back(PathOf(label->gameObject()) + " \"" + label->plainText() + "\" shows through " + PathOf(panel));
    }
    return out;
}

// The longest texts the game shows in its number labels: each fits its box on one line.
struct Longest {
    const char* label;
    const char* text;
};
const Longest kLongestTexts[] = {
    {"GoldText", "999.99Dd"},
    {"SoulShardsText", "99999"},
    {"EssenceText", "999.99Dd"},
    {"DragonEssenceText", "99999"},
    {"WorldStageText", "World 1000000 \u2013 10"},
    {"WorldStageText", "Preparation Phase"},
    {"WorldStageText", "Eternal Wave"},
    {"SpellShardsText", "99999"},
    {"BossTimerText", "59.9"},
    {"EternalWaveTimer", "23:59:59"},
    {"EternalWaveRunStatus", "99999 earned \u2022 23:59:59 left"},
    {"BossDmgText", "Boss DMG: 999.99Dd"},
    {"BossHpText", "Boss HP: 999.99Dd  W999 (Special)"},
};

// Captions named by their button: the longest league under the rank button.
const Longest kLongestCaptions[] = {
    {"RankButton", "Platinum III"},
};

bool IsCaptionOf(const engine::Label* label, const char* button) {
    for (const engine::Transform* t = label->transform().parent(); t; t = t->parent())
        if (t->gameObject()->name() == button) return true;
    return false;
}

std::vector<std::string> LongestTextsThatDoNotFit() {
    std::vector<std::string> out;
    std::vector<std::pair<const Longest*, bool>> all;
    for (const Longest& l : kLongestTexts) all.emplace_back(&l, false);
    for (const Longest& l : kLongestCaptions) all.emplace_back(&l, true);
    for (const auto& [entry, caption] : all)
        for (engine::Label* label : engine::FindObjectsOfType<engine::Label>(true)) {
            const Longest& l = *entry;
            if (caption ? !IsCaptionOf(label, l.label) : label->gameObject()->name() != l.label) continue;
            const std::string was = label->text();
            label->SetText(l.text);
            engine::UiLayout::Run();
            const float box = label->rectTransform()->rect().width;
            if (label->layout().lines.size() != 1 || label->layout().width > box + 0.5f || label->isOverflowing())
                out.push_back(PathOf(label->gameObject()) + " \"" + l.text + "\" needs " +
                              std::to_string(static_cast<int>(label->preferredWidth())) + " of " +
                              std::to_string(static_cast<int>(box)));
            label->SetText(was);
        }
    engine::UiLayout::Run();
    return out;
}

// The scene as a world-30 save loads it: the eternal wave open, four pets on the wall, a
// spell slot a pet holds, a milestone to claim; the window's own font measures the texts.
class LateGameLayout : public ScreenLayout {
protected:
    void BeforeLoad() override {
        RunSaves::WorldNumber.Set(30);
        RunSaves::WaveInWorld.Set(4);
        RunSaves::PrestigeSystemUnlocked.Set(true);
        RunSaves::FirstBossTutorialDone.Set(true);
    }
    void SetUp() override {
        metrics_ = engine::MakeTtfFontMetrics();
        if (metrics_) engine::FontMetrics::SetCurrent(metrics_);
        ScreenLayout::SetUp();
    }
    void TearDown() override {
        ScreenLayout::TearDown();
        engine::FontMetrics::SetCurrent(nullptr);
    }
    // The failures of one state, named by the state; its picture kept with the build.
    void Check(const std::string& state, const Shown* before = nullptr) {
        for (const std::string& line : CoveredControls(before)) ADD_FAILURE() << Size() << ", " << state << ": " << line;
        for (const std::string& line : OffScreenOrCut()) ADD_FAILURE() << Size() << ", " << state << ": " << line;
        for (const std::string& line : LongestTextsThatDoNotFit()) ADD_FAILURE() << Size() << ", " << state << ": " << line;
        // The milestone strip rests behind the bottom bar in tower focus.
        MilestoneManagerBody* milestones = MilestoneManagerBody::Running();
        if (engine::GameObject* bottomBar = UiTestDriver::FindAny("BottomBar"); milestones && milestones->panel.Bound().panelRoot && bottomBar)
            for (const std::string& line : TextsShowingThrough(milestones->panel.Bound().panelRoot->gameObject(), bottomBar))
                ADD_FAILURE() << Size() << ", " << state << ": " << line;
        Keep(state);
    }
    void Keep(const std::string& state) const {
        std::string dir = VELLISK_BINARY_DIR "/layout-shots";
        if (const char* chosen = std::getenv("VELLISK_SHOT_DIR")) dir = chosen;
        std::filesystem::create_directories(dir);
        std::string name = state;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        std::string err;
        EXPECT_TRUE(engine::SaveScreenshotHeadless(dir + "/late-" + Size() + "-" + name + ".png", engine::Screen::width(),
                                                   engine::Screen::height(), &err))
            << err;
    }
    // Opens a HUD panel over `state`, checks it and closes it again.
    void OverEach(const std::string& state) {
        for (const char* opener : kPanelOpeners) {
            engine::GameObject* button = UiTestDriver::FindAny(opener);
            auto* selectable = button ? button->GetComponent<engine::Selectable>() : nullptr;
            if (!selectable || !selectable->isActiveAndEnabled() || !selectable->IsInteractable()) continue;
            const Shown before = ShownObjects();
            ASSERT_TRUE(UiTestDriver::Click(button)) << Size() << ", " << state << ": " << opener << " covered";
            Frames(30);
            Check(state + " + " + opener, &before);
            EXPECT_TRUE(Close(before)) << Size() << ", " << state << " + " << opener << ": no close button";
            Frames(30);
        }
    }
    void LateSave() {
        EnemySpawnerBody* run = EnemySpawnerBody::Running();
        ASSERT_NE(run, nullptr);
        for (int i = 0; i < 600 && !run->warmup.Complete(); ++i) UiTestDriver::Step();
        ASSERT_EQ(run->WorldNumber(), 30);
        run->SetBossButtonVisible(true);
        // Four pets on the wall, from the shipped catalogue.
        PetManagerBody* pets = PetManagerBody::Running();
        ASSERT_NE(pets, nullptr);
        int slot = 0;
        for (const char* name : {"Ember Kit", "Moss Turtle", "Rune Owl", "Storm Hawk"}) {
            PetRef pet = pets->GetPetDefinitionByName(name);
            ASSERT_TRUE(pet) << name;
            pets->AddOwnedPet(pet);
            pets->UnlockSlot(slot);
            EXPECT_TRUE(pets->TryEquipPet(slot, pet)) << name;
            ++slot;
        }
        // A pet's passive holds the rightmost open spell slot.
        SpellManagerBody* spells = SpellManagerBody::Running();
        ASSERT_NE(spells, nullptr);
        ASSERT_TRUE(spells->AcquireExternalRightmostSlotLock(&sealHolder_));
        sealIcon_ = pets->GetPetDefinitionByName("Ember Kit")->icon;
        spells->SetExternalSlotLockIcon(&sealHolder_, sealIcon_);
        // The milestone strip's CLAIM waits.
        MilestoneManagerBody* milestones = MilestoneManagerBody::Running();
        ASSERT_NE(milestones, nullptr);
        if (milestones->track.CurrentState()) {
            MilestoneState& st = milestones->track.StateForTests(milestones->track.CurrentIndex());
            st.currentProgress = 1000000;
            st.isCompleted = true;
        }
        milestones->UpdateUI(false);
        Frames(30);
        engine::GameObject* eternal = UiTestDriver::FindAny("EternalWaveButton");
        ASSERT_TRUE(eternal && eternal->activeInHierarchy()) << "the Eternal button stays hidden at world 30";
        ASSERT_TRUE(milestones->panel.Bound().claimButton->interactable)
            << "nothing to claim: " << milestones->panel.Bound().milestoneTitleText->text() << ", " << milestones->track.CurrentIndex();
    }
    // Nothing of the summon frame's screens draws under or between its two tabs.
    void SummonTabsClear() {
        engine::GameObject* portals = UiTestDriver::FindAny("SummonTabPortals");
        engine::GameObject* pets = UiTestDriver::FindAny("SummonTabPets");
        ASSERT_TRUE(portals && pets);
        engine::UiLayout::Run();
        const engine::Rect a = engine::RectTransform::Of(portals)->ScreenRect(), b = engine::RectTransform::Of(pets)->ScreenRect();
        const engine::Rect row{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.xMax(), b.xMax()) - std::min(a.x, b.x),
                               std::max(a.yMax(), b.yMax()) - std::min(a.y, b.y)};
        for (engine::Label* label : engine::FindObjectsOfType<engine::Label>()) {
            if (!label->isActiveAndEnabled() || !ShownOnScreen(label->gameObject()) || label->plainText().empty()) continue;
            if (IsSelfOrBelow(label->gameObject(), portals) || IsSelfOrBelow(label->gameObject(), pets)) continue;
            const engine::Rect ink = Clipped(label->gameObject(), Ink(*label));
            if (ink.width > 0 && ink.height > 0 && ink.Overlaps(row))
                ADD_FAILURE() << Size() << ": " << PathOf(label->gameObject()) << " \"" << label->plainText()
                              << "\" draws under the summon tabs";
        }
    }
    // No other text of the summon frame draws over its soul-shard balance.
    void BalanceClear(const std::string& state) {
        engine::GameObject* balance = UiTestDriver::FindAny("SummonSoulShards");
        ASSERT_TRUE(balance && ShownOnScreen(balance));
        engine::UiLayout::Run();
        const engine::Rect box = engine::RectTransform::Of(balance)->ScreenRect();
        for (engine::Label* label : engine::FindObjectsOfType<engine::Label>()) {
            if (!label->isActiveAndEnabled() || !ShownOnScreen(label->gameObject()) || label->plainText().empty()) continue;
            if (IsSelfOrBelow(label->gameObject(), balance) || label->EffectiveColor().a <= 0.01f) continue;
            const engine::Rect ink = Clipped(label->gameObject(), Ink(*label));
            if (ink.width > 0 && ink.height > 0 && ink.Overlaps(box))
                ADD_FAILURE() << Size() << ", " << state << ": " << PathOf(label->gameObject()) << " \"" << label->plainText()
                              << "\" under the soul-shard balance";
        }
    }
    // The summon frame's pets tab, MY PETS, a pet's details and the slot choice.
    void PetScreens() {
        ASSERT_TRUE(UiTestDriver::Click("SummonTabPets"));
        Frames(30);
        Check("late pets tab");
        BalanceClear("late pets tab");
        // The longest stone counts keep clear of it too.
        if (auto* screen = engine::FindObjectOfType<PetScreen>(); screen && screen->stonesLabel) {
            const std::string was = screen->stonesLabel->text();
            screen->stonesLabel->SetText("Bonding Stones 99999\nAwakening Stones 99999");
            BalanceClear("late pets tab, longest stone counts");
            EXPECT_FALSE(screen->stonesLabel->isOverflowing()) << Size() << ": the longest stone counts are cut";
            screen->stonesLabel->SetText(was);
        }
        auto* screen = engine::FindObjectOfType<PetScreen>();
        ASSERT_TRUE(screen && screen->collectionButton);
        // MY PETS covers the game whole: what was shown before waits beneath it.
        const Shown before = ShownObjects();
        ASSERT_TRUE(UiTestDriver::Click(screen->collectionButton->gameObject()));
        Frames(30);
        PetScreenController* pets = screen->controller.get();
        ASSERT_TRUE(pets && pets->IsPanelActive());
        Check("late my pets", &before);
        PetListItemView* first = pets->ListView()->GetFirstVisibleItem();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(UiTestDriver::Click(first->gameObject()));
        Frames(30);
        Check("late pet details", &before);
        // A fifth pet with every slot taken: Equip asks for a slot.
        PetManagerBody* manager = PetManagerBody::Running();
        PetRef extra = manager->GetPetDefinitionByName("Frost Wisp");
        ASSERT_TRUE(extra);
        manager->AddOwnedPet(extra);
        Frames(5);
        for (PetListItemView* item : engine::FindObjectsOfType<PetListItemView>())
            if (item->Pet() == extra) {
                ASSERT_TRUE(UiTestDriver::Click(item->gameObject()));
            }
        Frames(20);
        if (engine::Button* equip = pets->DetailPanel()->EquipButton(); equip && equip->IsInteractable()) {
            ASSERT_TRUE(UiTestDriver::Click(equip->gameObject()));
            Frames(10);
            Check("late pet slot choice", &before);
            // The hint stays off the pet's stats.
            TooltipSystem* tips = TooltipSystem::Instance;
            ASSERT_TRUE(tips && tips->IsVisible());
            const engine::Rect tip = engine::RectTransform::Of(tips->tooltipText->gameObject())->ScreenRect();
            for (engine::Label* stat : pets->DetailPanel()->gameObject()->GetComponentsInChildren<engine::Label>())
                if (stat->gameObject()->name().find("Stat") != std::string::npos && !stat->plainText().empty()) {
                    EXPECT_FALSE(tip.Overlaps(Ink(*stat))) << Size() << ": the slot hint covers " << PathOf(stat->gameObject());
                }
        }
        ASSERT_TRUE(UiTestDriver::Click("Close"));
        Frames(10);
    }
    // A flask charge dealt: three cards, the top one chosen and its Keep clear to tap.
    void FlaskDraw() {
        FlaskManagerBody* flask = FlaskManagerBody::Running();
        ASSERT_NE(flask, nullptr);
        SoulBank::Instance->SetTotal(SoulBank::Instance->CapacityPerSlider);
        Frames(2);
        const Shown before = ShownObjects();
        flask->SpawnCards();
        Frames(70);
        ASSERT_EQ(flask->openDraw.Cards().size(), 3u);
        Check("late flask draw", &before);
        for (size_t i = 0; i < 3; ++i) {
            Card* card = flask->openDraw.Cards()[i].get();
            ASSERT_TRUE(UiTestDriver::Click(card->gameObject())) << Size() << ": dealt card " << i << " covered";
            Frames(20);
            ASSERT_TRUE(card->selectionText && card->selectionText->activeInHierarchy());
            const engine::Vector2 keep = UiTestDriver::ScreenCenterOf(card->selectionText.get());
            const engine::GameObject* hit = engine::EventSystem::RaycastUI(keep).gameObject.get();
            EXPECT_TRUE(IsSelfOrBelow(hit, card->selectionText.get()))
                << Size() << ": the Keep of dealt card " << i << " is under " << PathOf(hit);
            if (i == 0) Check("late flask card chosen", &before);
        }
        ASSERT_TRUE(UiTestDriver::Click(flask->openDraw.Cards()[2]->selectionText.get()));
        Frames(150);
    }
    // The options with cloud save on: the account row under the switches.
    void OptionsWithTheAccountRow() {
        CloudPrefsBridge::FillShellHooks();  // the boot scene, which these tests skip, fills them
        CloudPrefsBridge::SetCloudSavePausedForTests(false);
        auto* account = engine::FindObjectOfType<AccountManagerUI>();
        ASSERT_NE(account, nullptr);
        account->gameObject()->SetActive(false);
        account->gameObject()->SetActive(true);
        const Shown before = ShownObjects();
        ASSERT_TRUE(UiTestDriver::Click("OptionsButton"));
        Frames(30);
        ASSERT_TRUE(account->Section() && account->Section()->activeInHierarchy());
        Check("late options with the account row", &before);
        engine::GameObject* options = UiTestDriver::FindAny("OptionPanel");
        ASSERT_TRUE(options && options->transform().Find("Box"));
        for (const std::string& line : TextsShowingThroughPanel(options->transform().Find("Box")->gameObject()))
            ADD_FAILURE() << Size() << ", late options: " << line;
        // The row's buttons keep a gap to the quality button under them and the switches above.
        std::vector<engine::GameObject*> neighbours{UiTestDriver::FindAny("QualityButton")};
        if (engine::GameObject* list = UiTestDriver::FindAny("ToggleList"))
            for (engine::Toggle* t : list->GetComponentsInChildren<engine::Toggle>()) neighbours.push_back(t->gameObject());
        const float gap = 8.0f * engine::Screen::height() / 1920.0f;
        for (engine::Button* b : account->Section()->GetComponentsInChildren<engine::Button>()) {
            const engine::Rect r = engine::RectTransform::Of(b->gameObject())->ScreenRect();
            for (engine::GameObject* n : neighbours)
                EXPECT_FALSE((engine::Rect{r.x, r.y - gap, r.width, r.height + 2 * gap}).Overlaps(engine::RectTransform::Of(n)->ScreenRect()))
                    << Size() << ": " << PathOf(b->gameObject()) << " touches " << PathOf(n);
        }
        EXPECT_TRUE(Close(before));
        Frames(30);
        CloudPrefsBridge::SetCloudSavePausedForTests(std::nullopt);
    }
    // The store offers an update: the banner under the top row, clear of the HUD's buttons.
    void UpdateBanner() {
        InAppUpdateBanner* banner = InAppUpdateBanner::Instance();
        ASSERT_NE(banner, nullptr);
        engine::StoreUpdateScript script;
        script.available = true;
        engine::StoreUpdates::SetScript(script);
        banner->OnApplicationFocus(true);
        Frames(30);
        ASSERT_TRUE(banner->bannerRoot->activeInHierarchy()) << "no update offered";
        Check("late update banner");
    }
    // Six hours away on the game's synced clock: the claim panel with its free draws, its
    // bonus claim saying what it pays, and the claim closing it.
    void TimeAway() {
        OfflineEarningsManager* away = OfflineEarningsManager::Instance;
        ASSERT_TRUE(away && away->offlineEarningsPanel);
        const engine::DateTime now = OfflineEarningsManager::SecureUtcNow();
        const int64_t left = (now - engine::TimeSpan::FromHours(6)).Ticks();
        OfflineEarningsManager::WriteTicksForSlot(SaveSlot::Normal, OfflineEarningsManager::OfflineV2LastLogoutTicksToken, left);
        OfflineEarningsManager::WriteTicksForSlot(SaveSlot::Normal, OfflineEarningsManager::OfflineV2LastProcessedTicksToken, left);
        const Shown before = ShownObjects();
        away->CheckOfflineEarningsNow();
        Frames(30);
        ASSERT_TRUE(away->offlineEarningsPanel->activeInHierarchy()) << "no time-away panel";
        Check("late time away", &before);
        engine::Label* bonus = away->claimBonusGoldButtonText.get();
        ASSERT_TRUE(bonus && bonus->isActiveAndEnabled() && bonus->EffectiveColor().a > 0.5f) << "the bonus claim has no label";
        EXPECT_EQ(bonus->text(), OfflineEarningsManager::BuildBonusClaimButtonText());
        const engine::Rect button = engine::RectTransform::Of(away->claimBonusGoldButton->gameObject())->ScreenRect();
        const engine::Rect ink = Ink(*bonus);
        EXPECT_TRUE(ink.width > 0 && ink.x >= button.x && ink.xMax() <= button.xMax() && ink.y >= button.y &&
                    ink.yMax() <= button.yMax())
            << Size() << ": the bonus claim's label leaves its button";
        // The free draws show in whole rows: none is half under the list's edge.
        engine::GameObject* list = away->offlineItemListContent.get();
        ASSERT_TRUE(list && list->transform().childCount() > 8) << "too few draws to fill three rows";
        const engine::Rect view = Clipped(list->transform().GetChild(0)->gameObject(), engine::Rect{-1e6f, -1e6f, 2e6f, 2e6f});
        for (int i = 0; i < list->transform().childCount(); ++i) {
            const engine::Rect card = engine::RectTransform::Of(list->transform().GetChild(i)->gameObject())->ScreenRect();
            const bool inside = card.y >= view.y - 0.5f && card.yMax() <= view.yMax() + 0.5f;
            const bool outside = card.y >= view.yMax() - 0.5f || card.yMax() <= view.y + 0.5f;
            EXPECT_TRUE(inside || outside) << Size() << ": free draw " << i << " is cut by the list's edge";
        }
        ASSERT_TRUE(UiTestDriver::Click(away->claimGoldButton->gameObject())) << Size() << ": Claim covered";
        Frames(30);
        EXPECT_FALSE(away->offlineEarningsPanel->activeInHierarchy());
    }
    int sealHolder_ = 0;
    std::string sealIcon_;
    std::shared_ptr<const engine::FontMetrics> metrics_;
};

TEST_P(LateGameLayout, EveryScreenAndPanelOfAWorld30Save) {
    ASSERT_NO_FATAL_FAILURE(LateSave());
    Check("late tower focus");
    OverEach("late tower focus");
    for (size_t i = 0; i < bar->mainToggles.size(); ++i) {
        ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[i]->gameObject()));
        Frames(45);
        const std::string state = "late screen " + std::to_string(i);
        Check(state);
        OverEach(state);
        if (i == 5) {
            SummonTabsClear();
            BalanceClear(state);
            ASSERT_NO_FATAL_FAILURE(PetScreens());
        }
        if (i == 6) {
            // A reward card's badge sits on its corner, over none of the cards' texts.
            int badges = 0;
            for (engine::RectTransform* rt : engine::FindObjectsOfType<engine::RectTransform>()) {
                if (rt->gameObject()->name() != "TimedRewardPingSignal" || !ShownOnScreen(rt->gameObject())) continue;
                ++badges;
                engine::UiLayout::Run();
                const engine::Rect badge = rt->ScreenRect();
                for (engine::Label* label : engine::FindObjectsOfType<engine::Label>())
                    if (label->isActiveAndEnabled() && ShownOnScreen(label->gameObject()) && !label->plainText().empty() &&
                        Ink(*label).Overlaps(badge))
                        ADD_FAILURE() << Size() << ": the reward badge covers " << PathOf(label->gameObject()) << " \""
                                      << label->plainText() << "\"";
            }
            EXPECT_GE(badges, 1) << "nothing to check: no reward badge shows";
        }
        if (i == 1) {
            // The slot a pet holds shows that pet, unlike a slot progression still locks.
            int held = 0;
            for (SpellUIManager* slot : engine::FindObjectsOfType<SpellUIManager>())
                if (SpellManagerBody::Running()->IsSlotExternallyLocked(slot->spellSlotIndex) && slot->iconImage) {
                    ++held;
                    EXPECT_EQ(slot->iconImage->spriteName, sealIcon_) << Size() << ": slot " << slot->spellSlotIndex;
                    EXPECT_TRUE(slot->iconImage->enabled());
                }
            EXPECT_GE(held, 1) << "no slot shows the pet's hold";
        }
    }
    // Back in tower focus: the eternal panel out of a session.
    ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[5]->gameObject()));
    Frames(45);
    {
        const Shown before = ShownObjects();
        ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton"));
        Frames(30);
        Check("late eternal panel", &before);
        engine::GameObject* frame = UiTestDriver::FindAny("EternalWavePanel");
        ASSERT_TRUE(frame && frame->transform().Find("Frame"));
        for (const std::string& line : TextsShowingThroughPanel(frame->transform().Find("Frame")->gameObject()))
            ADD_FAILURE() << Size() << ", late eternal panel: " << line;
        EXPECT_TRUE(Close(before)) << "the eternal panel has no close button";
        Frames(30);
    }
    ASSERT_NO_FATAL_FAILURE(FlaskDraw());
    ASSERT_NO_FATAL_FAILURE(OptionsWithTheAccountRow());
    ASSERT_NO_FATAL_FAILURE(UpdateBanner());
    ASSERT_NO_FATAL_FAILURE(TimeAway());
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, LateGameLayout, kPhoneSizes, PhoneSizeName);

// A new player's first milestone claim: the strip over the upgrade screen, its CLAIM, and
// the "+10" rising from it clear of the HUD's buttons all the way up.
class FirstClaimLayout : public LateGameLayout {
protected:
    FirstClaimLayout() { pastOnboarding = false; }
    // A new player's save and milestone track, whatever an earlier test of the binary left
    // in the store (the track is shared by both slots).
    void BeforeLoad() override {
        MyGame::PPAdapter::DeleteAll();
        for (const std::string& key : engine::PrefStore::Default().Keys())
            if (key.rfind("MilestoneManager_", 0) == 0) MyGame::PPAdapter::DeleteKey(key);
    }
};

TEST_P(FirstClaimLayout, TheStripBehindTheBarAndTheRisingRewardOfTheFirstClaim) {
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    for (int i = 0; i < 600 && !run->warmup.Complete(); ++i) UiTestDriver::Step();
    MilestoneManagerBody* milestones = MilestoneManagerBody::Running();
    ASSERT_TRUE(milestones && milestones->panel.Bound().panelRoot && milestones->panel.Bound().claimButton && milestones->panel.Bound().rewardPopupText);
    ASSERT_EQ(milestones->track.CurrentIndex(), 0) << "not a new player's track";
    ASSERT_NE(milestones->track.CurrentState(), nullptr);
    MilestoneState& first = milestones->track.StateForTests(0);
    first.currentProgress = 1000000;
    first.isCompleted = true;
    milestones->UpdateUI(false);
    Frames(30);
    engine::GameObject* strip = milestones->panel.Bound().panelRoot->gameObject();
    engine::GameObject* bottomBar = UiTestDriver::FindAny("BottomBar");
    ASSERT_TRUE(bottomBar && ShownOnScreen(bottomBar));

    ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[0]->gameObject()));
    Frames(45);
    Check("first claim upgrade screen");
    ASSERT_TRUE(milestones->panel.Bound().claimButton->IsInteractable());
    const int shards = CurrencyManager::Instance ? CurrencyManager::Instance->soulShards : 0;
    ASSERT_TRUE(UiTestDriver::Click(milestones->panel.Bound().claimButton->gameObject())) << Size() << ": CLAIM covered";
    engine::Label* reward = milestones->panel.Bound().rewardPopupText.get();
    ASSERT_EQ(reward->text(), "+10");
    if (CurrencyManager::Instance) {
        EXPECT_EQ(CurrencyManager::Instance->soulShards, shards + 10);
    }
    // It rises past the HUD's column (Stats nearest) and the screen's other controls: over none.
    std::vector<engine::GameObject*> controls;
    for (engine::Selectable* s : engine::FindObjectsOfType<engine::Selectable>())
        if (s->isActiveAndEnabled() && ShownOnScreen(s->gameObject()) && !IsSelfOrBelow(s->gameObject(), strip))
            controls.push_back(s->gameObject());
    ASSERT_TRUE(std::find(controls.begin(), controls.end(), UiTestDriver::FindAny("StatsButton")) != controls.end())
        << "nothing to check: no Stats button";
    int seen = 0;
    for (int frame = 0; frame < 100 && reward->gameObject()->activeInHierarchy(); frame += 5) {
        Frames(5);
        if (!reward->isActiveAndEnabled() || reward->EffectiveColor().a <= 0.05f) continue;
        engine::UiLayout::Run();
        const engine::Rect ink = Ink(*reward);
        ++seen;
        EXPECT_TRUE(OnScreen(ink)) << Size() << ": the rising reward leaves the screen";
        for (engine::GameObject* c : controls)
            if (ShownOnScreen(c) && ink.Overlaps(engine::RectTransform::Of(c)->ScreenRect()))
                ADD_FAILURE() << Size() << ": the rising reward passes over " << PathOf(c) << " at frame " << frame;
        if (seen == 3) Keep("first claim rising reward");
    }
    EXPECT_GE(seen, 5) << "the reward did not show";

    // Upgrades tapped again: tower focus, the screen resting below the field with its strip
    // behind the bar, where none of the strip's texts shows through (nor the bar's over it).
    ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[0]->gameObject()));
    Frames(60);
    engine::UiLayout::Run();
    ASSERT_TRUE(ShownOnScreen(strip));
    EXPECT_GT(Intersection(engine::RectTransform::Of(strip)->ScreenRect(), engine::RectTransform::Of(bottomBar)->ScreenRect()).height, 0)
        << Size() << ": nothing to check: the resting strip is clear of the bar";
    for (const std::string& line : TextsShowingThrough(strip, bottomBar)) ADD_FAILURE() << Size() << ", resting strip: " << line;
    for (const std::string& line : CoveredControls()) ADD_FAILURE() << Size() << ", resting strip: " << line;
    Keep("first claim resting strip");
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, FirstClaimLayout, kPhoneSizes, PhoneSizeName);

// The eternal slot in a session, as a player meets it after entering from the world-30 save.
class EternalLayout : public LateGameLayout {
protected:
    void BeforeLoad() override {
        LateGameLayout::BeforeLoad();
        // Online on a Tuesday inside the event's window, on a clock the test sets: offline the
        // session goes home as soon as its path is chosen.
        engine::WallClock::SetSource([this] { return now_; });
        engine::Reachability::SetSource([] { return true; });
        engine::NetSettings settings;
        settings.timeUrl = kTimeUrl;
        engine::NetSettings::SetCurrent(settings);
        auto http = std::make_shared<engine::FakeHttpClient>();
        http->Respond(kTimeUrl, engine::HttpResponse::FromStatus(200, {{"Date", "Tue, 29 Dec 2026 10:00:00 GMT"}}));
        engine::Http::SetClient(http);
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        EternalWaveSession::StartNewSession();
        RunSaves::IsPrestigeBoostActive.Set(true);
        RunSaves::AutoContinueAfterBoss.Set(true);
        RunSaves::EternalWaveDummyIntroPending.Set(1);
    }
    void TearDown() override {
        OptionsManager::ApplyBossHudSetting(false);
        EternalWaveSession::ClearSession();
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        engine::Reachability::ResetSource();
        engine::WallClock::ResetSource();
        LateGameLayout::TearDown();
    }
    static constexpr const char* kTimeUrl = "https://time.example.test/";
    engine::DateTime now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    // The archer's lines the run shows on its own: each closed with a tap, as a player would.
    void DismissLines() {
        for (int i = 0; i < 6 && CharacterDialoguePanel::IsOpen(); ++i) {
            CharacterDialoguePanel* line = CharacterDialoguePanel::EnsureInstance();
            if (line && line->dismissButton) UiTestDriver::Click(line->dismissButton->gameObject());
            Frames(30);
        }
        ASSERT_FALSE(CharacterDialoguePanel::IsOpen()) << "an archer's line stays open";
    }
    static engine::Rect RectOf(const char* name) {
        engine::GameObject* g = UiTestDriver::FindAny(name);
        return g ? engine::RectTransform::Of(g)->ScreenRect() : engine::Rect{};
    }
    // The shown controls and the other texts that a box draws over.
    static std::vector<std::string> UnderBox(const engine::GameObject* box) {
        std::vector<std::string> out;
        if (!ShownOnScreen(box)) return out;
        engine::UiLayout::Run();
        const engine::Rect r = engine::RectTransform::Of(box)->ScreenRect();
        for (engine::Selectable* s : engine::FindObjectsOfType<engine::Selectable>())
            if (s->isActiveAndEnabled() && ShownOnScreen(s->gameObject()) &&
                engine::RectTransform::Of(s->gameObject())->ScreenRect().Overlaps(r))
                out.push_back(PathOf(s->gameObject()));
        for (engine::Label* label : engine::FindObjectsOfType<engine::Label>()) {
            if (!label->isActiveAndEnabled() || !ShownOnScreen(label->gameObject()) || label->plainText().empty()) continue;
            if (label->EffectiveColor().a <= 0.01f || IsSelfOrBelow(label->gameObject(), box)) continue;
            const engine::Rect ink = Clipped(label->gameObject(), Ink(*label));
            if (ink.width > 0 && ink.height > 0 && ink.Overlaps(r))
                out.push_back(PathOf(label->gameObject()) + " \"" + label->plainText() + "\"");
        }
        return out;
    }
};

TEST_P(EternalLayout, ThePathThePreparationTheBossTheReviveAndTheEternalPanel) {
    EnemySpawnerBody* run = EnemySpawnerBody::Running();
    ASSERT_NE(run, nullptr);
    for (int i = 0; i < 600 && !run->warmup.Complete(); ++i) UiTestDriver::Step();
    ASSERT_EQ(SaveSlotManager::CurrentSlot(), SaveSlot::Eternal);
    ASSERT_TRUE(EternalRunModifierService::IsSelectionPending()) << "a new session starts with its path to choose";
    // The boss display switched on, so its panel is placed too.
    OptionsManager::ApplyBossHudSetting(true);

    // The loading screen starts the run: the archer asks for a path first, clear of Return Home.
    run->StartGame();
    for (int i = 0; i < 60 && !CharacterDialoguePanel::IsOpen(); ++i) Frames(1);
    ASSERT_TRUE(CharacterDialoguePanel::IsOpen()) << "no archer's line before the path";
    Frames(30);
    CharacterDialoguePanel* line = CharacterDialoguePanel::EnsureInstance();
    ASSERT_TRUE(line && line->panelRect && line->dialogueText && line->dismissButton);
    EXPECT_EQ(line->dialogueText->plainText(), CharacterDialoguePanel::ArcherEternalPathLine);
    engine::GameObject* home = UiTestDriver::FindAny("ReturnToNormalButton");
    ASSERT_TRUE(home && home->activeInHierarchy()) << "no Return Home in the session";
    EXPECT_FALSE(line->panelRect->ScreenRect().Overlaps(engine::RectTransform::Of(home)->ScreenRect()))
        << Size() << ": the archer's line covers Return Home";
    Keep("eternal archer line");

    // Its tap opens the path overlay; a card tapped once is chosen, tapped again taken.
    const Shown field = ShownObjects();
    ASSERT_TRUE(UiTestDriver::Click(line->dismissButton->gameObject()));
    Frames(40);
    ASSERT_TRUE(EternalPathSelectionController::IsOpen()) << "the line closed without the path overlay";
    Check("eternal path overlay", &field);
    EternalPathSelectionController* path = EternalPathSelectionController::Instance();
    ASSERT_TRUE(path && !path->cardViews().empty() && path->cardViews().front().Button);
    engine::GameObject* card = path->cardViews().front().Button->gameObject();
    ASSERT_TRUE(UiTestDriver::Click(card)) << Size() << ": the first path covered";
    Frames(30);
    Check("eternal path chosen", &field);
    ASSERT_TRUE(UiTestDriver::Click(card)) << Size() << ": the chosen path covered";
    Frames(60);
    ASSERT_FALSE(EternalRunModifierService::IsSelectionPending());
    ASSERT_FALSE(EternalPathSelectionController::IsOpen());

    // The path taken, the run is in its preparation phase: dummies and Start Wave.
    ASSERT_TRUE(run->intro.Active()) << "the path did not lead to the preparation phase";
    DismissLines();
    Check("eternal preparation");

    // Start Wave (once its tap guard has passed) brings the world's boss.
    Frames(90);
    ASSERT_TRUE(run->IsBossButtonVisible());
    ASSERT_TRUE(UiTestDriver::Click(run->SceneRefs().spawnBossButton->gameObject())) << Size() << ": Start Wave covered";
    for (int i = 0; i < 600 && !run->bossFight.Boss(); ++i) Frames(1);
    ASSERT_TRUE(run->bossFight.Boss()) << "no boss came after Start Wave";
    EXPECT_FALSE(run->intro.Active());
    Frames(60);
    DismissLines();
    for (const char* shown : {"BossTimerText", "BossHudPanel", "WorldStageText", "ReturnToNormalButton"})
        EXPECT_TRUE(ShownOnScreen(UiTestDriver::FindAny(shown))) << Size() << ": no " << shown << " in the boss wave";
    // The boss display sits over no control and no other text.
    engine::GameObject* display = UiTestDriver::FindAny("BossHudPanel");
    for (const std::string& line : UnderBox(display)) ADD_FAILURE() << Size() << ", eternal boss wave: the boss display covers " << line;
    Check("eternal boss wave");

    // The revive panel.
    {
        const Shown before = ShownObjects();
        ASSERT_TRUE(run->revivePrompt.Panel());
        run->revivePrompt.Panel()->Show();
        Frames(30);
        Check("eternal revive panel", &before);
        engine::GameObject* revive = run->revivePrompt.Panel()->gameObject();
        ASSERT_TRUE(revive->transform().Find("Box"));
        for (const std::string& line : TextsShowingThroughPanel(revive->transform().Find("Box")->gameObject()))
            ADD_FAILURE() << Size() << ", eternal revive panel: " << line;
        run->revivePrompt.Panel()->Hide();
        Frames(30);
    }

    // The eternal panel in the session, its road and its stat tab; the status line sits on a
    // row of its own, clear of the start button.
    {
        const Shown before = ShownObjects();
        ASSERT_TRUE(UiTestDriver::Click("EternalWaveButton")) << Size() << ": the Eternal button covered";
        Frames(30);
        Check("eternal panel in a session", &before);
        engine::GameObject* frame = UiTestDriver::FindAny("EternalWavePanel");
        ASSERT_TRUE(frame && frame->transform().Find("Frame"));
        for (const std::string& line : TextsShowingThroughPanel(frame->transform().Find("Frame")->gameObject()))
            ADD_FAILURE() << Size() << ", eternal panel in a session: " << line;
        const engine::Rect status = RectOf("EternalWaveRunStatus"), start = RectOf("EternalWaveStartButton");
        EXPECT_FALSE(status.Overlaps(start)) << Size() << ": the status line under the start button";
        ASSERT_TRUE(UiTestDriver::Click("TabEternalStats"));
        Frames(30);
        Check("eternal stat screen", &before);
        for (const std::string& line : TextsShowingThroughPanel(frame->transform().Find("Frame")->gameObject()))
            ADD_FAILURE() << Size() << ", eternal stat screen: " << line;
        EXPECT_TRUE(Close(before)) << "the eternal panel has no close button";
        Frames(30);
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, EternalLayout, kPhoneSizes, PhoneSizeName);

// The rank screen over the services in process, with other players on both boards: a full
// page of the world board, the eternal board, a player's build and a card of it enlarged.
class BoardsLayout : public LateGameLayout {
protected:
    void BeforeLoad() override {
        LateGameLayout::BeforeLoad();
        dir_ = (std::filesystem::temp_directory_path() / ("vellisk-layout-boards-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::WallClock::SetSource([this] { return now_; });
        std::string error;
        live_ = vellisk::ServeServicesInProcess(dir_ + "/services", 3, error, false);
        ASSERT_TRUE(live_) << error;
        engine::Http::SetClient(std::make_shared<engine::InProcessNetwork>());
        // Tuesday's window is open: the eternal board has scores too.
        const nlohmann::json build = {
            {"cmv", 1},
            {"bw", 25},
            {"bc", nlohmann::json::array({{{"type", "Bow"}, {"name", "Gale Piercer"}, {"rarity", "Legendary"}, {"level", 12},
                                          {"attack", 5}, {"accuracy", 4}, {"soulPower", "120000"}, {"dropWorldClvl", 12}}})},
            {"ep", "1,Ember Kit,3,2,-3,R"},
            {"es", "0,Meteor,2,E"},
            {"ssc", 6},
            {"ssm", 63},
        };
        for (int i = 0; i < 110; ++i) {
            auto who = nlohmann::json::parse(Call("POST", "/v1/players/anonymous", "{}").body);
            const std::string token = who["token"];
            Call("PUT", "/v1/players/me/name", nlohmann::json{{"name", "Player" + std::to_string(i)}}.dump(), token);
            nlohmann::json score{{"score", 5000 - i}};
            if (i == 0) score["metadata"] = build;
            Call("POST", "/v1/leaderboards/BetaLeaderboard/scores", score.dump(), token);
            // The eternal boards too: today's and the speedrun brackets.
            for (const char* board : {"EW_TUE", "SPEEDRUN_W1", "SPEEDRUN_W3", "SPEEDRUN_W5", "SPEEDRUN_W10"})
                Call("POST", std::string("/v1/leaderboards/") + board + "/scores", nlohmann::json{{"score", 900 + i}}.dump(), token);
        }
    }
    void TearDown() override {
        LateGameLayout::TearDown();
        live_.reset();
        std::filesystem::remove_all(dir_);
    }
    services::Response Call(const std::string& method, const std::string& path, const std::string& body,
                            const std::string& token = {}) {
        services::Request r;
        r.method = method;
        r.path = path;
        r.body = body;
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return live_->router().Handle(std::move(r));
    }
    std::string dir_;
    std::unique_ptr<services::Services> live_;
    engine::DateTime now_ = *engine::DateTime::FromParts(2026, 12, 29, 10, 0, 0, 0, engine::DateTimeKind::Utc);
};

TEST_P(BoardsLayout, BothBoardsAFullPageTheBuildViewerAndItsEnlargedCard) {
    Frames(120, 0.05f);
    // The time away since the services' clock last saw this player waits for its claim first.
    if (OfflineEarningsManager* away = OfflineEarningsManager::Instance;
        away && away->offlineEarningsPanel && away->offlineEarningsPanel->activeInHierarchy()) {
        ASSERT_TRUE(UiTestDriver::Click(away->claimGoldButton->gameObject())) << Size() << ": the time-away Claim covered";
        Frames(10, 0.05f);
    }
    LeaderboardManagerBody* lb = LeaderboardManagerBody::Running();
    ASSERT_TRUE(lb && lb->IsOnline());
    const Shown before = ShownObjects();
    ASSERT_TRUE(UiTestDriver::Click("RankButton"));
    Frames(10, 0.05f);
    ASSERT_TRUE(UiTestDriver::Click("BoardTab"));
    Frames(40, 0.05f);
    if (lb->boardPanel().currentStandardPageIndex() != 0) {
        ASSERT_TRUE(UiTestDriver::Click("FirstPage"));
        Frames(40, 0.05f);
    }
    ASSERT_GE(lb->boardPanel().spawnedRows().size(), 100u) << "not a full page";
    Check("board world page", &before);
    // The rows' league names start clear of their bars and fit their boxes.
    for (const auto& rowObject : lb->boardPanel().spawnedRows()) {
        auto* row = rowObject ? rowObject->GetComponent<LeaderboardRowUI>() : nullptr;
        if (!row || !row->LeagueText->gameObject()->activeInHierarchy()) continue;
        const engine::Rect bar = engine::RectTransform::Of(row->LeagueBar->gameObject())->ScreenRect();
        EXPECT_FALSE(Ink(*row->LeagueText).Overlaps(bar)) << Size() << ": \"" << row->LeagueText->plainText() << "\" under its bar";
        for (const char* league : {"Diamond II", "Emerald III", "Platinum III"}) {
            const std::string was = row->LeagueText->text();
            row->LeagueText->SetText(league);
            engine::UiLayout::Run();
            EXPECT_FALSE(row->LeagueText->isOverflowing()) << Size() << ": \"" << league << "\" is cut";
            EXPECT_LE(row->LeagueText->layout().width, row->LeagueText->rectTransform()->rect().width + 0.5f) << league;
            row->LeagueText->SetText(was);
        }
        break;
    }

    // The board's eternal view: the speedrun bracket's page.
    ASSERT_TRUE(UiTestDriver::Click("EternalViewToggle")) << Size() << ": the eternal view's toggle covered";
    Frames(40, 0.05f);
    EXPECT_FALSE(lb->boardPanel().spawnedRows().empty()) << "an empty eternal board";
    Check("board eternal wave page", &before);
    ASSERT_TRUE(UiTestDriver::Click("StandardViewToggle"));
    Frames(40, 0.05f);
    if (lb->boardPanel().currentStandardPageIndex() != 0) {
        ASSERT_TRUE(UiTestDriver::Click("FirstPage"));
        Frames(40, 0.05f);
    }

    // A player's build, then one of its cards enlarged.
    auto* first = lb->boardPanel().spawnedRows().front()->GetComponent<LeaderboardRowUI>();
    ASSERT_TRUE(first && first->BuildButton);
    const Shown board = ShownObjects();
    ASSERT_TRUE(UiTestDriver::Click(first->BuildButton->gameObject())) << Size() << ": the build button covered";
    Frames(4, 0.05f);
    auto* viewer = lb->GetComponent<LeaderboardBuildViewer>();
    ASSERT_TRUE(viewer && viewer->IsOpen());
    Check("board build viewer", &board);
    // It opens under the tapped name, as the rows place it, and stays whole on the screen
    // with its margin.
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    const float unit = w / engine::RectTransform::Of(viewer->root())->rect().width;
    auto wholeOnScreen = [&](const engine::Rect& r, float margin) {
        return r.x >= margin - 0.5f && r.y >= margin - 0.5f && r.xMax() <= w - margin + 0.5f && r.yMax() <= h - margin + 0.5f;
    };
    engine::Transform* panel = viewer->root()->transform().Find("Panel");
    ASSERT_NE(panel, nullptr);
    const engine::Rect panelRect = engine::RectTransform::Of(panel->gameObject())->ScreenRect();
    EXPECT_TRUE(wholeOnScreen(panelRect, 8 * unit)) << Size() << ": the build viewer leaves the screen";

    engine::Transform* bow = viewer->cardsRow()->transform().Find("BowPreviewSlot/CardHolder");
    ASSERT_NE(bow, nullptr);
    const Shown viewed = ShownObjects();
    ASSERT_TRUE(UiTestDriver::Click(bow->Find("ClickArea")->gameObject()));
    Frames(4, 0.05f);
    ASSERT_TRUE(viewer->IsExpanded());
    Check("board build viewer enlarged card", &viewed);
    EXPECT_TRUE(wholeOnScreen(engine::RectTransform::Of(viewer->expandedHolder())->ScreenRect(), 0))
        << Size() << ": the enlarged card leaves the screen";
    UiTestDriver::ClickAt({20, 20});
    Frames(4, 0.05f);
    UiTestDriver::ClickAt({20, 20});
    Frames(4, 0.05f);

    ASSERT_TRUE(UiTestDriver::Click("EternalTab"));
    Frames(40, 0.05f);
    Check("board eternal", &before);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, BoardsLayout, kPhoneSizes, PhoneSizeName);

}  // namespace
