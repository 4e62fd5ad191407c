// The stat upgrade panel under the two loads a player puts on it.
//
// BM_UpgradeGoldChangeAtX50 is one gold change reaching the seven buy buttons
// of the real game scene with the x50 multiplier chosen: every button prices
// its next 50 levels (or what is left under its cap) and sets its
// interactability; the step prices are summed when the level or the step
// changes (BM_UpgradeRepriceAtX50), a gold change only compares against them.
// BM_UpgradeHeldPurchase is one repeat of a held buy button:
// the level bought, pushed into the archer, saved (the SQLite store commits at the
// frame end at most once a second, as in the program), the value delta shown, the
// labels rewritten, feedback and tick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "CommitPolicy.h"
#include "engine/ui/Toggle.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradeMultiplierSelector.h"
#include "run/EnemySpawner.h"

namespace {

// Next to this source when the build names it absolutely, else "data" under the working folder.
std::string ContentFolder() {
    auto beside = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    return std::filesystem::exists(beside / "upgrades.json") ? beside.string() : std::string("data");
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-upgrades-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The game scene on a store backed by a file, the run held still.
bool BootGameScene(const std::string& dataDir) {
    engine::Application::ResetForTests();
    auto store = std::make_unique<engine::PrefStore>();
    if (!store->Open(dataDir + "/prefs.db")) return false;
    engine::PrefStore::SetDefault(std::move(store));
    engine::DataFolder::Set(dataDir);
    engine::Application::SetHeadless(true);
    engine::Application::SetContentPath(ContentFolder());
    engine::Random::InitState(1234);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    engine::SceneManager::LoadSceneImmediate("TD");
    if (EnemySpawner* run = EnemySpawner::Instance) {
        SpawnerTuning tuning = run->Tuning();
        tuning.autoStartGameOnSceneStart = false;
        run->SetTuning(tuning);
    }
    engine::Engine::Step(1.0f / 60.0f);
    return UpgradeManager::Instance && GoldManager::Instance && UpgradeMultiplierSelector::Instance;
}

void TearDownWorld() {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
}

void BM_UpgradeGoldChangeAtX50(benchmark::State& state) {
    ScratchFolder folder;
    if (!BootGameScene(folder.path())) {
        state.SkipWithError("the game scene has no upgrade panel");
        return;
    }
    UpgradeMultiplierSelector::Instance->x50Toggle->SetIsOn(true);
    GoldManager* gold = GoldManager::Instance;
    gold->currentGold = engine::BigDouble(1e6);
    int buttons = static_cast<int>(engine::FindObjectsOfType<UpgradeButton>().size());
    if (buttons != 7 || UpgradeMultiplierSelector::Instance->multiplier != 50) {
        state.SkipWithError("expected the seven buy buttons at x50");
        return;
    }
    for (auto _ : state) gold->OnGoldChanged.Raise(gold->currentGold);
    state.counters["buttons"] = buttons;
    state.counters["multiplier"] = UpgradeMultiplierSelector::Instance->multiplier;
    TearDownWorld();
}
BENCHMARK(BM_UpgradeGoldChangeAtX50)->Unit(benchmark::kMicrosecond);

// A change of the multiplier (49 and 50 in turn): each of the seven buttons sums its step afresh.
void BM_UpgradeRepriceAtX50(benchmark::State& state) {
    ScratchFolder folder;
    if (!BootGameScene(folder.path())) {
        state.SkipWithError("the game scene has no upgrade panel");
        return;
    }
    UpgradeMultiplierSelector* selector = UpgradeMultiplierSelector::Instance;
    if (engine::FindObjectsOfType<UpgradeButton>().size() != 7) {
        state.SkipWithError("expected the seven buy buttons");
        return;
    }
    for (auto _ : state) {
        selector->multiplier = selector->multiplier == 50 ? 49 : 50;
        selector->OnMultiplierChanged.Raise(selector->multiplier);
    }
    TearDownWorld();
}
BENCHMARK(BM_UpgradeRepriceAtX50)->Unit(benchmark::kMicrosecond);

void BM_UpgradeHeldPurchase(benchmark::State& state) {
    ScratchFolder folder;
    if (!BootGameScene(folder.path())) {
        state.SkipWithError("the game scene has no upgrade panel");
        return;
    }
    UpgradeButton* attack = nullptr;
    for (UpgradeButton* b : engine::FindObjectsOfType<UpgradeButton>())
        if (b->upgradeType == UpgradeType::Attack) attack = b;
    if (!attack) {
        state.SkipWithError("no attack row");
        return;
    }
    GoldManager::Instance->currentGold = engine::BigDouble(1.0, 1000000);  // never runs short
    vbench::UseProgramCommitPolicy();
    engine::PrefStore::Default().Flush();
    const int level = UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack);
    attack->PerformUpgrade();
    if (UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack) != level + 1 ||
        !engine::PrefStore::Default().FlushWanted()) {
        state.SkipWithError("a purchase bought no level or asked for no commit");
        return;
    }
    int before = attack->purchasesMade;
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        attack->PerformUpgrade();
        vbench::FrameEndCommit();
    }
    if (attack->purchasesMade - before != static_cast<int>(state.iterations())) state.SkipWithError("a purchase failed");
    engine::PrefStore::Default().Flush();
    state.counters["level"] = UpgradeManager::Instance->GetUpgradeLevel(UpgradeType::Attack);
    state.counters["commits_per_purchase"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(state.iterations());
    TearDownWorld();
}
BENCHMARK(BM_UpgradeHeldPurchase)->Unit(benchmark::kMicrosecond);

}  // namespace
