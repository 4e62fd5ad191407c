// The eternal wave: the spawn memory writes its whole state at each new plan, so its save
// grows with the run; the session's answer is asked several times a frame and kept 0.5 s;
// the prestige manager's frame in both slots; an eternal stat's value and the run modifier's
// queries, asked on every hit.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "CommitPolicy.h"
#include "EternalRun.h"
#include "HeadlessRun.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/TabManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"
#include "engine/core/Application.h"
#include "engine/core/Startup.h"
#include "engine/core/SubtractiveRandom.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/Reachability.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSaves.h"
#include "state/RunView.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/EternalWaveSession.h"

namespace {

constexpr int kWorlds = 200;

// A store on disk in the eternal slot, the clock inside Tuesday's window, online.
class EternalFixture {
public:
    EternalFixture() {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        auto store = std::make_unique<engine::PrefStore>();
        store->Open(folder_.path() + "/prefs.db");
        engine::PrefStore::SetDefault(std::move(store));
        SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
        const auto tuesday = engine::DateTime::FromParts(2025, 1, 7, 12, 0, 0, 0, engine::DateTimeKind::Utc);
        engine::WallClock::SetSource([tuesday] { return *tuesday; });
        engine::Reachability::SetSource([] { return true; });
    }
    ~EternalFixture() {
        engine::Application::ResetForTests();
        engine::WallClock::ResetSource();
        engine::Reachability::ResetSource();
        engine::PrefStore::SetDefault(nullptr);
    }

private:
    vbench::ScratchFolder folder_;  // removed after the store above is closed
};

// The boss wave's plan of world w as the run loop makes it: a - 4B normal and B big
// entries (a = 3 + w, B = w / 10), two allowed templates of each kind.
std::optional<WaveSpawnPlan> WorldPlan(int world, engine::SubtractiveRandom& g) {
    WaveSpawnPlan p;
    p.AllowedNormalEnemyIndices = {g.Next(0, 8), g.Next(0, 8)};
    p.AllowedBigEnemyIndices = {g.Next(0, 4), g.Next(0, 4)};
    const int big = world / 10, normal = std::max(0, 3 + world - 4 * big);
    for (int i = 0; i < normal + big; ++i)
        p.SpawnEntries.push_back({i < big ? EternalSpawnEntryType::Big : EternalSpawnEntryType::Normal, g.Next(0, 8)});
    return p;
}

// One save of the spawn memory late in a long run: 200 worlds of wave and boss plans,
// the whole state written as one text and its commit asked for, committed as the frame end does.
void BM_EternalSpawnMemorySaveAfter200Worlds(benchmark::State& state) {
    EternalFixture f;
    vbench::UseProgramCommitPolicy();
    EternalSpawnMemoryService::InitializeForNewSession();
    for (int w = 1; w <= kWorlds; ++w) {
        EternalSpawnMemoryService::GetOrCreateWavePlan(w, 5, [w](engine::SubtractiveRandom& g) { return WorldPlan(w, g); });
        EternalSpawnMemoryService::GetOrCreateBossPlan(w, [w](engine::SubtractiveRandom& g) -> std::optional<BossSpawnPlan> {
            BossSpawnPlan b;
            b.SpawnPair = w >= 100;
            b.SpawnSingleOnLeft = g.NextDouble() < 0.5;
            b.LeftBossIndex = g.Next(0, 10);
            b.RightBossIndex = g.Next(0, 10);
            return b;
        });
    }
    const auto& s = EternalSpawnMemoryService::GetState();
    const size_t bytes = EternalSaves::SpawnMemoryStateJson.Get().size();
    if (s.WavePlans.size() != kWorlds || s.BossPlans.size() != kWorlds || bytes < 100'000) {
        state.SkipWithError("the memory does not hold 200 worlds of plans");
        return;
    }
    vbench::FrameEndCommit();
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        EternalSpawnMemoryService::SaveState();
        vbench::FrameEndCommit();
    }
    state.counters["state_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["commits_per_save"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_EternalSpawnMemorySaveAfter200Worlds)->Unit(benchmark::kMicrosecond);

// HasActiveSession inside its half second: no parse, no schedule check.
void BM_EternalHasActiveSessionCached(benchmark::State& state) {
    EternalFixture f;
    EternalWaveSession::StartNewSession();
    if (!EternalWaveSession::HasActiveSession()) {
        state.SkipWithError("no active session to answer for");
        return;
    }
    const std::string stamp = EternalSaves::SessionStartUtc.Get();
    for (auto _ : state) benchmark::DoNotOptimize(EternalWaveSession::HasActiveSession());
    if (EternalSaves::SessionStartUtc.Get() != stamp) state.SkipWithError("the session moved while timed");
}
BENCHMARK(BM_EternalHasActiveSessionCached);

// The prestige manager's frame as the game runs it: the header against the tab switcher, the
// eternal-slot HUD check and, once a second of unscaled time, the session and button checks;
// with the panel's labels, two tabs and a hide list bound. First arg 0: the normal slot, 1: the
// eternal; second arg 1: every frame is a once-a-second frame (the session and button checks).
void BM_PrestigeManagerFrame(benchmark::State& state) {
    EternalFixture fixture;
    const bool eternal = state.range(0) == 1;
    SaveSlotManager::UseSlot(eternal ? SaveSlot::Eternal : SaveSlot::Normal, false);
    auto* holder = engine::GameObject::Create("PrestigeManager");
    auto* manager = holder->AddComponent<PrestigeManager>();
    auto label = [](const char* name) { return engine::GameObject::Create(name)->AddComponent<engine::Label>(); };
    manager->totalSoulsText = label("Header");
    manager->totalSoulsMirrorText = label("Mirror");
    manager->eternalWaveTimerLabel = label("Timer");
    manager->startEventButtonLabel = label("Start");
    auto* tabs = engine::GameObject::Create("Tabs")->AddComponent<TabManager>();
    tabs->toggleTab1 = engine::GameObject::Create("T1")->AddComponent<engine::Toggle>();
    tabs->toggleTab2 = engine::GameObject::Create("T2")->AddComponent<engine::Toggle>();
    tabs->toggleTab1->SetIsOn(true);
    manager->eternalWaveTabManager = tabs;
    for (int i = 0; i < 3; ++i) manager->hideDuringEternalWave.emplace_back(engine::GameObject::Create("Hidden"));
    manager->archerTransform = engine::GameObject::Create("Archer");
    engine::Engine::Step(1.0f / 60.0f);  // Start: the totals, the labels, the HUD
    if (!PrestigeManager::Instance || PrestigeManager::IsEternalWaveActive() != eternal ||
        manager->eternalWaveUiHidden != eternal || manager->totalSoulsText->text().find("Paragon") == std::string::npos) {
        state.SkipWithError("the manager is not bound as in the game");
        return;
    }
    const bool everyCheck = state.range(1) == 1;
    for (auto _ : state) {
        if (everyCheck) manager->nextEternalWaveStatusCheckTime = 0;
        manager->Update();
        benchmark::DoNotOptimize(manager->eternalWaveUiHidden);
    }
}
BENCHMARK(BM_PrestigeManagerFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

// GetStatValue is asked on every hit and kill: against a plain map lookup of the same ids.
// Arg 0: the manager with every stat of data/eternalStats.json bought; 1: a std::map<string,
// float> of the same values looked up by a std::string key.
void BM_EternalStatValue(benchmark::State& state) {
    EternalFixture fixture;
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    auto* stats = engine::GameObject::Create("EternalStatsManager")->AddComponent<EternalStatsManager>();
    std::map<std::string, float> plain;
    for (const EternalStats& s : stats->allAvailableStats) {
        stats->statLevels[s.statID] = 5;
        stats->SetStatValue(s.statID, s.GetValueForLevel(5));
        plain[s.statID] = s.GetValueForLevel(5);
    }
    if (stats->allAvailableStats.size() < 18 || stats->GetStatValue("accuracy") <= 0) {
        state.SkipWithError("the eternal stats are not loaded and bought");
        return;
    }
    static constexpr std::string_view kAsked[] = {"accuracy", "soul_bloom", "chain_lightning_chance", "split_volley"};
    size_t i = 0;
    if (state.range(0) == 0) {
        for (auto _ : state) benchmark::DoNotOptimize(stats->GetStatValue(kAsked[i++ & 3]));
    } else {
        for (auto _ : state) {
            auto it = plain.find(std::string(kAsked[i++ & 3]));
            benchmark::DoNotOptimize(it == plain.end() ? 0.0f : it->second);
        }
    }
}
BENCHMARK(BM_EternalStatValue)->Arg(0)->Arg(1);

// The run as the modifier reads it: world 12 of a run that is always there.
class StandingRun : public RunView {
public:
    StandingRun() { SetCurrent(this); }
    ~StandingRun() override { SetCurrent(nullptr); }
    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return token_; }
    int WorldNumber() const override { return 12; }
    int WaveInWorld() const override { return 2; }
    engine::GameObject* WorldRoot() const override { return nullptr; }
    bool IsGameOver() const override { return false; }
    bool IsEventActive() const override { return false; }
    bool IsPrestigeBoost() const override { return true; }
    bool IsPrestigeSuspended() const override { return false; }
    bool IsEternalRun() const override { return true; }
    engine::Collider2D* SpawnArea() const override { return nullptr; }
    engine::Collider2D* PortalSpawnArea() const override { return nullptr; }
    int BaseEnemies() const override { return 10; }
    float BetweenEnemies() const override { return 0.5f; }
    float WaveInterval() const override { return 5; }

private:
    std::shared_ptr<engine::LifeToken> token_ = std::make_shared<engine::LifeToken>();
};

// What one frame of a crowded field asks the run modifier: each of 240 hits its spell crit and
// outgoing damage (the target's health ratio), each enemy step its walking speed, and a few
// castle hits the phase window, the incoming and the enemy damage. Timed per hit; the frame
// steps between iterations, so each frame's first query refills the per-frame caches.
// Arg 0: the normal slot (every answer neutral); 1: Slayer (kill stacks, timed decay);
// 2: Execution Protocol (the ratio rule).
void BM_EternalModifierHitQueries(benchmark::State& state) {
    EternalFixture fixture;
    StandingRun run;
    constexpr int kHits = 240;
    const EternalRunModifierId id = state.range(0) == 1   ? EternalRunModifierId::Slayer
                                    : state.range(0) == 2 ? EternalRunModifierId::ExecutionProtocol
                                                          : EternalRunModifierId::None;
    using Service = EternalRunModifierService;
    if (id != EternalRunModifierId::None) {
        if (!vbench::BeginModifierRun(id)) {
            state.SkipWithError("the modifier is not in force");
            return;
        }
        for (int i = 0; i < 20; ++i) Service::OnEnemyKilled(false);
    } else {
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        if (Service::IsModifierActiveForCurrentRun()) {
            state.SkipWithError("a modifier run in the normal slot");
            return;
        }
    }
    engine::Engine::Step(1.0f / 60.0f);
    if (id == EternalRunModifierId::Slayer && Service::GetOutgoingDamageMultiplier(0.5f, "Arrow") <= 1.0f) {
        state.SkipWithError("Slayer holds no stacks");
        return;
    }
    float ratios[kHits];
    for (int i = 0; i < kHits; ++i) ratios[i] = static_cast<float>(i % 100) / 100.0f;
    const engine::BigDouble damage(1234);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::Step(1.0f / 60.0f);
        state.ResumeTiming();
        float sum = 0;
        for (int i = 0; i < kHits; ++i) {
            bool crit = false;
            benchmark::DoNotOptimize(Service::ApplySpellCrit("Arrow", damage, 0.3f, crit));
            sum += Service::GetOutgoingDamageMultiplier(ratios[i], "Arrow");
            sum += Service::GetEnemyMoveSpeedMultiplier();
        }
        for (int i = 0; i < 8; ++i) {
            sum += Service::IsPlayerInvulnerableWindowActive() ? 0.0f : Service::GetPlayerIncomingDamageMultiplier();
            sum += Service::GetEnemyDamageMultiplier();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kHits);
    if (id != EternalRunModifierId::None) vbench::EndModifierRun();
}
BENCHMARK(BM_EternalModifierHitQueries)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
