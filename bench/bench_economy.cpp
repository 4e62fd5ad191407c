// The quest book's two costs: a kill reported through its hooks (memory only, no keys
// written) and a soul-shard change, which writes every quest's keys and asks the store
// (a database file in a temporary folder, as in the game) for a commit, made by the frame
// end at most once a second as the program does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "CommitPolicy.h"

namespace {

class BookFixture {
public:
    explicit BookFixture(bool onDisk) {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        if (onDisk) {
            std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-XXXXXX").string();
            if (mkdtemp(pattern.data())) dir_ = pattern;
            auto store = std::make_unique<engine::PrefStore>();
            store->Open(dir_ + "/prefs.db");
            engine::PrefStore::SetDefault(std::move(store));
        } else {
            engine::PrefStore::SetDefault(nullptr);
        }
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        book->AddSoulShards(1);  // every key exists from here on
    }
    ~BookFixture() {
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    CurrencyManager* book = nullptr;

private:
    std::string dir_;
};

// One counted kill: both kill quests step and the complete-all quest is re-evaluated. The
// stacks never fill (they are paid off), so every iteration counts.
void BM_EconomyKillThroughQuestHooks(benchmark::State& state) {
    BookFixture fixture(false);
    CurrencyManager* book = fixture.book;
    int n = 0;
    for (auto _ : state) {
        book->EnemyDefeated();
        if (++n == 80) {
            state.PauseTiming();
            book->killEnemiesQuest->completedStacks = 0;
            book->killEnemiesQuest->isCompleted = false;
            book->dailyKillEnemiesQuest->isCompleted = false;
            book->dailyKillEnemiesQuest->current = 0;
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EconomyKillThroughQuestHooks)->Unit(benchmark::kNanosecond);

// One soul-shard change: the balance, all fourteen quests' keys, the commit it asks for
// (one a second at most, "commits_per_change" the share that paid one).
void BM_EconomySoulShardChange(benchmark::State& state) {
    BookFixture fixture(true);
    CurrencyManager* book = fixture.book;
    vbench::UseProgramCommitPolicy();
    engine::PrefStore::Default().Flush();
    const int before = book->soulShards;
    book->AddSoulShards(1);
    if (book->soulShards != before + 1 || !engine::PrefStore::Default().HasPendingChanges()) {
        state.SkipWithError("a soul-shard change wrote nothing");
        return;
    }
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        book->AddSoulShards(1);
        vbench::FrameEndCommit();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["commits_per_change"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EconomySoulShardChange)->Unit(benchmark::kMicrosecond);

}  // namespace
