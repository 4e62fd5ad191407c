// The quest book's two costs: a kill reported through its hooks (memory only, no keys
// written) and a soul-shard change, which writes every quest's keys and flushes the store
// (here a database file in a temporary folder, as in the game).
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

// One soul-shard change: the balance, all fourteen quests' keys, one flush to the file.
void BM_EconomySoulShardChange(benchmark::State& state) {
    BookFixture fixture(true);
    CurrencyManager* book = fixture.book;
    for (auto _ : state) book->AddSoulShards(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EconomySoulShardChange)->Unit(benchmark::kMicrosecond);

}  // namespace
