// Pets: every scene load reads the whole collection, and every equip and bond step
// writes it back and asks for a commit; a held Upgrade repeats the bond step every 0.08 s.
// The saving benchmarks run under the program's commit policy: the frame end commits at
// most once a second ("commits_per_save" / "commits_per_step" the share that paid one).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "CommitPolicy.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveRuntime.h"

namespace {

constexpr int kCopies = 100;


// A store on disk, a manager over twelve pets holding 100 copies, four pets equipped.
class PetFixture {
public:
    PetFixture() {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        auto store = std::make_unique<engine::PrefStore>();
        store->Open(dir_ + "/prefs.db");
        engine::PrefStore::SetDefault(std::move(store));
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);

        auto* go = engine::GameObject::Create("PetManager");
        go->SetActive(false);
        manager = go->AddComponent<PetManager>();
        for (int i = 0; i < 12; ++i) {
            auto pet = std::make_shared<PetDefinition>();
            pet->petName = "Pet " + std::to_string(i);
            pet->rarity = static_cast<PetRarity>(i % 5);
            pet->petType = static_cast<PetType>(i % 3);
            manager->allPets.push_back(pet);
        }
        go->SetActive(true);
        for (int i = 0; i < 4; ++i) manager->slots[static_cast<size_t>(i)].isUnlocked = true;
        for (int i = 0; i < kCopies; ++i) {
            bool isNew = false, upgradable = false;
            manager->AddPetToInventoryInternal(manager->allPets[static_cast<size_t>(i % 12)], isNew, upgradable, false);
        }
        for (int i = 0; i < 4; ++i) manager->TryEquipPet(i, manager->allPets[static_cast<size_t>(i)]);
        manager->SaveInventory();
    }
    ~PetFixture() {
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PetManager* manager = nullptr;

private:
    std::string dir_;
};

void BM_PetsLoad100Copies(benchmark::State& state) {
    PetFixture f;
    for (auto _ : state) {
        f.manager->LoadInventory();
        benchmark::DoNotOptimize(f.manager->ownedPets.size());
    }
    if (f.manager->ownedPets.size() != static_cast<size_t>(kCopies)) state.SkipWithError("copies lost");
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(BM_PetsLoad100Copies)->Unit(benchmark::kMicrosecond);

// The whole collection written and its commit asked for, committed as the frame end does.
void BM_PetsSave100CopiesWithFlush(benchmark::State& state) {
    PetFixture f;
    vbench::UseProgramCommitPolicy();
    engine::PrefStore::Default().Flush();
    f.manager->SaveInventory();
    if (f.manager->ownedPets.size() != static_cast<size_t>(kCopies) || !engine::PrefStore::Default().FlushWanted()) {
        state.SkipWithError("the collection is not 100 copies or its save asked for no commit");
        return;
    }
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        f.manager->SaveInventory();
        vbench::FrameEndCommit();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
    state.counters["commits_per_save"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PetsSave100CopiesWithFlush)->Unit(benchmark::kMicrosecond);

// Cost, spend, recompute the shared slots, save, take back and push again; the commit as
// the frame end makes it.
void BM_PetsBondStepOfEquippedPet(benchmark::State& state) {
    PetFixture f;
    vbench::UseProgramCommitPolicy();
    PetInstanceRef pet = f.manager->GetEquippedInstance(1);
    f.manager->bondingStones = 1 << 30;
    const int bond = pet ? pet->bondLevel : -1;
    if (!pet || !f.manager->TryUpgradePet(pet) || pet->bondLevel != bond + 1) {
        state.SkipWithError("slot 1 holds no pet or its bond step was refused");
        return;
    }
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        f.manager->bondingStones = 1 << 30;
        if (!f.manager->TryUpgradePet(pet)) state.SkipWithError("bond step refused");
        vbench::FrameEndCommit();
    }
    state.counters["bond_level"] = pet->bondLevel;
    state.counters["commits_per_step"] =
        static_cast<double>(vbench::Commits() - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PetsBondStepOfEquippedPet)->Unit(benchmark::kMicrosecond);

}  // namespace

// The damage intake's pet-multiplier read, once per hit, on a crowded field: 300 enemies,
// every third carrying marks of two hawks (one re-marked between volleys, so its product is
// multiplied again once). items_per_second counts reads.
void BM_PetMarkLookupPerHit(benchmark::State& state) {
    constexpr int kEnemies = 300;
    static char field[kEnemies];  // stand-ins: the registry keys by address only
    static int hawkA = 0, hawkB = 0;
    PetPassiveRuntime::ClearAll();
    std::vector<const EnemyMovement*> enemies;
    for (int i = 0; i < kEnemies; ++i) enemies.push_back(reinterpret_cast<const EnemyMovement*>(&field[i]));
    for (int i = 0; i < kEnemies; i += 3) {
        PetPassiveRuntime::RegisterDamageMultiplier(enemies[static_cast<size_t>(i)], &hawkA, 1.1f);
        PetPassiveRuntime::RegisterDamageMultiplier(enemies[static_cast<size_t>(i)], &hawkB, 1.1f);
    }
    if (PetPassiveRuntime::EnemyCount() != kEnemies / 3) state.SkipWithError("the field is not marked as named");
    float sum = 0;
    int volley = 0;
    for (auto _ : state) {
        PetPassiveRuntime::RegisterDamageMultiplier(enemies[static_cast<size_t>((volley++ % 100) * 3)], &hawkA, 1.1f);
        for (const EnemyMovement* e : enemies) sum += PetPassiveRuntime::GetDamageMultiplier(e);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kEnemies);
    PetPassiveRuntime::ClearAll();
}
BENCHMARK(BM_PetMarkLookupPerHit);
