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
#include "economy/CurrencyQuests.h"
#include "economy/RewardedAdsButton.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "services/AdsManager.h"
#include "AllocationCounter.h"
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

// One frame of the Shop's four reward buttons: their counters, states, pings and the two
// countdowns, with the spell button in its cooldown so one label changes every second.
void BM_EconomyRewardButtonsFrame(benchmark::State& state) {
    BookFixture fixture(false);
    AdsManager::EnsureInstance();
    auto* go = engine::GameObject::Create("Rewards");
    go->SetActive(false);
    auto* b = go->AddComponent<RewardedAdsButton>();
    struct Spec {
        const char* key;
        RewardType type;
        ResetFrequency kind;
        int limit;
    } specs[] = {{"AdsBowReward", RewardType::Bows, ResetFrequency::Daily, 1},
                 {"AdsSpellReward", RewardType::Spells, ResetFrequency::Daily, 3},
                 {"PetAdReward", RewardType::Pets, ResetFrequency::Weekly, 1},
                 {"AdsSoulShardReward", RewardType::Currency, ResetFrequency::Minutes, 1}};
    for (const Spec& s : specs) {
        AdButtonConfig cfg;
        cfg.buttonKey = s.key;
        cfg.rewardType = s.type;
        cfg.resetFrequency = s.kind;
        cfg.dailyLimit = s.limit;
        cfg.bowAmount = cfg.spellAmount = cfg.petAmount = 5;
        cfg.soulShardsAmount = 25;
        auto* button = engine::UiFactory::CreateButton(s.key, &go->transform(), "");
        cfg.adButton = button;
        cfg.counterText = engine::UiFactory::CreateLabel("Counter", &button->transform(), "");
        b->adButtonConfigs.push_back(cfg);
    }
    b->dailyCountdownTexts.emplace_back(engine::UiFactory::CreateLabel("Daily", &go->transform(), ""));
    b->weeklyCountdownTexts.emplace_back(engine::UiFactory::CreateLabel("Weekly", &go->transform(), ""));
    engine::DateTime now = *engine::DateTime::FromParts(2026, 3, 10, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    b->clock = [&now](engine::DateTime& n, bool& secure) {
        n = now;
        secure = true;
        return true;
    };
    b->receivers.drawSpells = [](int) { return true; };
    go->SetActive(true);
    for (int i = 0; i < 3; ++i) engine::Engine::Step(1.0f / 60.0f);
    b->OnAdButtonClicked(1);
    engine::Engine::Step(1.0f / 60.0f);
    now += engine::TimeSpan::FromSeconds(1);
    b->Update();
    if (b->adButtonConfigs.size() != 4 || b->adButtonConfigs[1].counterText->text() != "59:59" ||
        b->adButtonConfigs[0].counterText->text() != "x5" || b->dailyCountdownTexts[0]->text().empty()) {
        state.SkipWithError("the four buttons did not come up with the spell cooldown running");
        return;
    }
    const engine::TimeSpan frame = engine::TimeSpan::FromTicks(engine::TimeSpan::TicksPerSecond / 60);
    const uint64_t before = vbench::AllocationCount();
    for (auto _ : state) {
        now += frame;
        b->Update();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(vbench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EconomyRewardButtonsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
