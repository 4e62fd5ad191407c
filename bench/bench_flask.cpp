// The soul flask under its most frequent load.
//
// BM_FlaskSoulGrant is one soul particle's grant in the real game scene: the flask's
// forced capacity refresh (pacing from the world and level), the bank's add with its
// change event (gauge sliders, glow, brightness, tooltip), the flash tweens, and the
// bank's save, under the program's commit policy: the save asks for a commit and the frame
// end commits at most once a second ("commitsPerGrant" is the share that paid one).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "CommitPolicy.h"
#include "flask/FlaskManagerBody.h"
#include "flask/SoulBank.h"
#include "run/EnemySpawner.h"

namespace {

std::string ContentFolder() {
    auto beside = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    return std::filesystem::exists(beside / "flask.json") ? beside.string() : std::string("data");
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-flask-XXXXXX").string();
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
    return FlaskManagerBody::Running() && SoulBank::Instance;
}

void BM_FlaskSoulGrant(benchmark::State& state) {
    ScratchFolder folder;
    if (!BootGameScene(folder.path())) {
        state.SkipWithError("the game scene has no flask");
        return;
    }
    FlaskManagerBody* flask = FlaskManagerBody::Running();
    SoulBank* bank = SoulBank::Instance;
    flask->level.Set(13, 0);  // a charge of thousands of souls: the bank rarely fills
    flask->RefreshDynamicSoulCapacityIfNeeded(true);
    vbench::UseProgramCommitPolicy();
    // One grant in set-up: the bank moves and asks the store for a commit.
    engine::PrefStore::Default().Flush();
    const int totalBefore = bank->Total;
    flask->AddSoul();
    if (bank->Total <= totalBefore || !engine::PrefStore::Default().FlushWanted()) {
        state.SkipWithError("a grant did not move the bank or ask for its save");
        return;
    }
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        flask->AddSoul();
        vbench::FrameEndCommit();
        if (bank->IsFull()) {
            state.PauseTiming();
            bank->SetTotal(0);
            state.ResumeTiming();
        }
    }
    state.counters["capacity"] = bank->CapacityPerSlider;
    state.counters["commitsPerGrant"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(state.iterations());
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
}
BENCHMARK(BM_FlaskSoulGrant)->Unit(benchmark::kMicrosecond);

}  // namespace
