// The windowed game's main-thread frame, without the pixels.
//
// BM_WindowedFrame boots the real game scene at a phone's screen size past the
// onboarding, with the loading screen gone and the Upgrades screen open over a
// quiet field (no waves), or with /field:1 over a playing one (the waves running
// into a castle that cannot fall, the archer shooting, health bars and damage
// numbers moving), and times what the main thread does for one windowed
// frame: the frame itself with its UI layout and render phases (the headless
// step is off), then the overlay canvases' draw items, each world canvas's
// items and the world's sprite draw list, as the drawer asks for them. SDL's
// rasterising is not counted. /label:1 changes one label's text every frame (a
// gold line ticking over). "trees_per_frame" is how many widget trees the
// layout pass laid out a frame (whole or in part) and "nodes_per_frame" its
// widgets, "canvas_walks_per_frame" the canvases whose kept draw lists were
// rebuilt, "ui_items" and "world_items" what was drawn, "live_enemies" how many
// walked the field. The field case plays a set number of frames after the same
// warm-up, so a faster build meets the same field as a slower one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "HeadlessRun.h"
#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "run/EnemySpawner.h"
#include "run/EnemySpawnerBody.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFieldFrames = 3600;

void BM_WindowedFrame(benchmark::State& state) {
    const bool labelChanges = state.range(0) != 0;
    const bool playing = state.range(1) != 0;
    vbench::ScratchFolder folder;
    vbench::PrepareHeadlessRun(folder.path(), 1234);
    engine::Screen::SetSize(720, 1280);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_SpellPanelUnlockedBySpellSpawn",
                            "MilestoneManager_v3_ArmoryPanelUnlockedByBowSpawn",
                            "MilestoneManager_v3_SoulArmoryPanelUnlockedBySoulRelease",
                            "MilestoneManager_v3_SkillMasteryUnlockedByBossEssence"})
        MyGame::PPAdapter::SetInt(key, 1);
    if (playing) {
        // Far enough in that the walkers take a few arrows and the field stays busy.
        MyGame::PPAdapter::SetInt("WorldNumber", 40);
        MyGame::PPAdapter::SetInt("WaveInWorld", 4);
        MyGame::PPAdapter::SetInt("BattleBoss", 0);
        MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    }
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(false);
    if (EnemySpawner* run = EnemySpawner::Instance) {
        SpawnerTuning tuning = run->Tuning();
        tuning.autoStartGameOnSceneStart = playing;
        tuning.waitForCloudPrefsSnapshotOnStartup = false;
        run->SetTuning(tuning);
    }
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
    for (int i = 0; i < 3; ++i) engine::Engine::Step(kFrame);
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    if (!bar || bar->mainToggles.empty() || !bar->mainToggles[0]) {
        state.SkipWithError("the game scene has no bottom bar");
        return;
    }
    engine::UiTestDriver::Click(bar->mainToggles[0]->gameObject());
    for (int i = 0; i < 120; ++i) engine::Engine::Step(kFrame);  // the panel's slide is over
    if (!bar->IsMainPanelOpen(0)) {
        state.SkipWithError("the Upgrades screen did not open");
        return;
    }
    EnemySpawnerBody* spawner = EnemySpawnerBody::Running();
    LifeManager* life = playing ? engine::FindObjectOfType<LifeManager>() : nullptr;
    int warmup = 0;  // frames the field took to fill: the same in every build
    const auto holdTheCastle = [life] {
        if (life) life->currentHealth = life->maxHealth;
    };
    if (playing) {
        if (!spawner || !life) {
            state.SkipWithError("the game scene has no run or no castle");
            return;
        }
        life->isInvulnerable = true;
        for (; warmup < 60 * 60 && spawner->CountAliveNonBossEnemies() < 12; ++warmup) {
            holdTheCastle();
            engine::Engine::Step(kFrame);
        }
        if (spawner->CountAliveNonBossEnemies() < 12) {
            state.SkipWithError("the waves never filled the field");
            return;
        }
        if (!bar->IsMainPanelOpen(0)) {
            state.SkipWithError("the Upgrades screen closed while the field filled");
            return;
        }
    }
    // The label that ticks: the first shown one on the Upgrades screen.
    engine::Label* ticking = nullptr;
    if (labelChanges) {
        engine::PanelGroup* panel = bar->mainPanelCanvasGroups.empty() ? nullptr : bar->mainPanelCanvasGroups[0].get();
        if (panel)
            for (engine::Label* l : panel->gameObject()->GetComponentsInChildren<engine::Label>())
                if (l->gameObject()->activeInHierarchy() && !l->text().empty()) {
                    ticking = l;
                    break;
                }
        if (!ticking) {
            state.SkipWithError("the Upgrades screen shows no label");
            return;
        }
    }
    std::vector<engine::UiDrawItem> overlay, world;
    engine::DrawList sprites;
    const std::string texts[2] = {"1.25K", "1.26K"};
    double frames = 0, trees = 0, nodes = 0, walks = 0, uiItems = 0, worldItems = 0, allocs = 0, enemies = 0;
    long tick = 0;
    vbench::TraceAllocations(true);
    for (auto _ : state) {
        const uint64_t treesBefore = engine::UiLayout::treeCount();
        const uint64_t nodesBefore = engine::UiLayout::nodeCount();
        const uint64_t walksBefore = engine::UiDraw::walkCount();
        const uint64_t allocsBefore = vbench::AllocationCount();
        if (ticking) ticking->SetText(texts[tick++ & 1]);
        holdTheCastle();
        engine::Engine::Step(kFrame);
        overlay.clear();
        engine::UiDraw::CollectOverlay(overlay);
        world.clear();
        for (const engine::Canvas* c : engine::UiDraw::WorldCanvases()) engine::UiDraw::CollectCanvas(*c, world);
        engine::Renderer2D::BuildDrawList(sprites);
        allocs += static_cast<double>(vbench::AllocationCount() - allocsBefore);
        trees += static_cast<double>(engine::UiLayout::treeCount() - treesBefore);
        nodes += static_cast<double>(engine::UiLayout::nodeCount() - nodesBefore);
        walks += static_cast<double>(engine::UiDraw::walkCount() - walksBefore);
        uiItems += static_cast<double>(overlay.size());
        if (spawner) enemies += spawner->CountAliveNonBossEnemies();
        worldItems += static_cast<double>(world.size() + sprites.batches.size());
        ++frames;
    }
    vbench::TraceAllocations(false);
    if (uiItems == 0) state.SkipWithError("the overlay drew nothing");
    state.counters["trees_per_frame"] = frames > 0 ? trees / frames : 0;
    state.counters["nodes_per_frame"] = frames > 0 ? nodes / frames : 0;
    state.counters["canvas_walks_per_frame"] = frames > 0 ? walks / frames : 0;
    state.counters["ui_items"] = frames > 0 ? uiItems / frames : 0;
    state.counters["world_items"] = frames > 0 ? worldItems / frames : 0;
    state.counters["allocs_per_frame"] = frames > 0 ? allocs / frames : 0;
    state.counters["live_enemies"] = frames > 0 ? enemies / frames : 0;
    if (playing) state.counters["warmup_frames"] = warmup;
    engine::Application::ResetForTests();
}
// {label, field}
BENCHMARK(BM_WindowedFrame)
    ->ArgNames({"label", "field"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
// A minute of play from the filled field, whatever the build's speed.
BENCHMARK(BM_WindowedFrame)
    ->ArgNames({"label", "field"})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFieldFrames);

}  // namespace
