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
#include "HeadlessRun.h"
#include "app/save/PPAdapter.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/EnemyRegistry.h"
#include "combat/pets/DeerChargePassive.h"
#include "combat/pets/FoxCollectorPassive.h"
#include "combat/pets/PixieLaserPassive.h"
#include "combat/pets/WispOrbitPassive.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "pets/PetSaveKeys.h"
#include "run/EnemySpawnerBody.h"
#include "state/BonusGoblin.h"
#include <cmath>
#include "pets/PetManagerBody.h"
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
        manager = go->AddComponent<PetManagerBody>();
        PetTuning tuning = manager->Tuning();
        for (int i = 0; i < 12; ++i) {
            auto pet = std::make_shared<PetDefinition>();
            pet->petName = "Pet " + std::to_string(i);
            pet->rarity = static_cast<PetRarity>(i % 5);
            pet->petType = static_cast<PetType>(i % 3);
            tuning.allPets.push_back(pet);
        }
        manager->SetTuning(tuning);
        go->SetActive(true);
        for (int i = 0; i < 4; ++i) manager->inventory.SetUnlocked(i, true);
        for (int i = 0; i < kCopies; ++i) {
            bool isNew = false, upgradable = false;
            manager->AddPetToInventoryInternal(manager->Tuning().allPets[static_cast<size_t>(i % 12)], isNew, upgradable, false);
        }
        for (int i = 0; i < 4; ++i) manager->TryEquipPet(i, manager->Tuning().allPets[static_cast<size_t>(i)]);
        manager->SaveInventory();
    }
    ~PetFixture() {
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PetManagerBody* manager = nullptr;

private:
    std::string dir_;
};

void BM_PetsLoad100Copies(benchmark::State& state) {
    PetFixture f;
    for (auto _ : state) {
        f.manager->LoadInventory();
        benchmark::DoNotOptimize(f.manager->OwnedPets().size());
    }
    if (f.manager->OwnedPets().size() != static_cast<size_t>(kCopies)) state.SkipWithError("copies lost");
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(BM_PetsLoad100Copies)->Unit(benchmark::kMicrosecond);

// The whole collection written after one copy changed, and committed: each save is a
// transaction of the changed collection, as a summon or a fusion makes it.
void BM_PetsSave100CopiesWithFlush(benchmark::State& state) {
    PetFixture f;
    engine::PrefStore& store = engine::PrefStore::Default();
    store.Flush();
    const auto changeOneCopy = [&f](int64_t n) {
        f.manager->OwnedPets()[static_cast<size_t>(n % kCopies)]->progress = static_cast<int>(100000 + n);  // never a value it held
    };
    const uint64_t before = store.commitCount();
    changeOneCopy(1);
    f.manager->SaveInventory();
    store.Flush();
    if (f.manager->OwnedPets().size() != static_cast<size_t>(kCopies) || store.commitCount() != before + 1) {
        state.SkipWithError("the collection is not 100 copies or its changed save made no commit");
        return;
    }
    const uint64_t commits = store.commitCount();
    int64_t n = 2;
    for (auto _ : state) {
        changeOneCopy(n++);
        f.manager->SaveInventory();
        store.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
    state.counters["commits_per_save"] =
        static_cast<double>(store.commitCount() - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PetsSave100CopiesWithFlush)->Unit(benchmark::kMicrosecond);

// Cost, spend, recompute the shared slots, save, take back and push again; the commit as
// the frame end makes it.
void BM_PetsBondStepOfEquippedPet(benchmark::State& state) {
    PetFixture f;
    vbench::UseProgramCommitPolicy();
    PetInstanceRef pet = f.manager->GetEquippedInstance(1);
    f.manager->stones.SetForTests(PetStones::Kind::Bonding, 1 << 30);
    const int bond = pet ? pet->bondLevel : -1;
    if (!pet || !f.manager->TryUpgradePet(pet) || pet->bondLevel != bond + 1) {
        state.SkipWithError("slot 1 holds no pet or its bond step was refused");
        return;
    }
    const uint64_t commits = vbench::Commits();
    for (auto _ : state) {
        f.manager->stones.SetForTests(PetStones::Kind::Bonding, 1 << 30);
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

constexpr float kPetFrame = 1.0f / 60.0f;

// A crowded field in the game scene (80 enemies standing round the castle, the castle held
// up) with and without the pets: /1 has a Rune Owl whose pixie sweeps its beam without a
// pause and two five-star wisps orbiting in their shared cycle without a pause (their
// cooldowns set to 0), so every frame pays the wisps' trigger stays, the beam's overlap
// queries and its particles. The share of the pets is (pets - none) / pets.
// /2 has an Ancient Stag charging without a pause (the castle loses a little life every
// second, its cooldown 0): the stag's run, its collider queries and the knockback pulses.
// /3 has an Ember Kit hunting without a pause (its shortest cooldown, 1 s, and a goblin on
// the field whenever none is): the search, the chase with its castle steering, the way home.
enum class FieldPets { None = 0, PixieAndWisps = 1, Deer = 2, Fox = 3 };

std::vector<EnemyMovement*>& EnemyField() {
    static std::vector<EnemyMovement*> buffer;
    EnemyRegistry::GetActiveEnemies(&buffer, false);
    return buffer;
}

bool PrepareCrowdedField(vbench::ScratchFolder& folder, FieldPets which) {
    vbench::PrepareHeadlessRun(folder.path(), 2468);
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    MyGame::PPAdapter::SetInt("WorldNumber", 25);
    MyGame::PPAdapter::SetInt("FirstBossTutorialDone", 1);
    if (which == FieldPets::Deer) {
        PetSaves::ProgressionV2Migrated.Set(1);
        PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Ancient Stag","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
            "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ancient Stag"}]})");
    }
    if (which == FieldPets::Fox) {
        PetSaves::ProgressionV2Migrated.Set(1);
        PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Ember Kit","progress":1,"level":1,"maxProgress":4,"starLevel":3}],
            "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Ember Kit"}]})");
    }
    if (which == FieldPets::PixieAndWisps) {
        PetSaves::ProgressionV2Migrated.Set(1);
        PetSaves::Inventory.Set(R"({"petInstances":[
            {"petName":"Rune Owl","progress":1,"level":1,"maxProgress":4,"starLevel":3},
            {"petName":"Star Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":5},
            {"petName":"Frost Wisp","progress":1,"level":1,"maxProgress":4,"starLevel":5}],
            "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Rune Owl"},
                          {"slotIndex":1,"isUnlocked":true,"equippedPetName":"Star Wisp"},
                          {"slotIndex":2,"isUnlocked":true,"equippedPetName":"Frost Wisp"}]})");
    }
    engine::SceneManager::LoadSceneImmediate("TD");
    engine::Engine::SetHeadlessStep(true);
    if (EnemySpawner* s = EnemySpawner::Instance) {
        SpawnerTuning tuning = s->Tuning();
        tuning.autoStartGameOnSceneStart = false;
        s->SetTuning(tuning);
    }
    for (int i = 0; i < 5; ++i) engine::Engine::Step(kPetFrame);
    PetManagerBody* pets = PetManagerBody::Running();
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    engine::GameObject* castle = engine::GameObject::FindWithTag("castle");
    if (!pets || !spawner || spawner->Tuning().enemyPrefabs.empty() || !castle) return false;
    for (const auto& [name, passive] : pets->PassivesByName()) {
        if (auto* pixie = dynamic_cast<PixieLaserPassiveSO*>(passive.get())) pixie->cooldownSeconds = 0;
        if (auto* orbit = dynamic_cast<WispPassiveSO*>(passive.get())) orbit->cooldownSeconds = 0;
        if (auto* deer = dynamic_cast<DeerChargePassiveSO*>(passive.get())) deer->cooldownSeconds = 0;
        if (auto* fox = dynamic_cast<FoxCollectorPassiveSO*>(passive.get())) fox->cooldownSeconds = 0;
    }
    const engine::Vector3 c = castle->transform().position();
    for (int i = 0; i < 80; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 80.0f;
        const float r = 0.9f + 0.6f * static_cast<float>(i % 4);
        EnemyMovement* e = spawner->SpawnEnemy(spawner->Tuning().enemyPrefabs[0].get(), c + engine::Vector3{r * std::cos(a), r * std::sin(a) + 0.8f, 0}, true);
        if (!e) return false;
    }
    engine::Engine::Step(kPetFrame);
    for (EnemyMovement* e : EnemyField()) {
        EnemyBody::Of(e)->speed = 0;
        e->currentHealth = 1e15;
    }
    return true;
}

void BM_PetsCrowdedFieldFrame(benchmark::State& state) {
    const auto which = static_cast<FieldPets>(state.range(0));
    vbench::ScratchFolder folder;
    if (!PrepareCrowdedField(folder, which)) {
        state.SkipWithError("the game scene did not build its crowded field");
        return;
    }
    LifeManager* life = LifeManager::Instance;
    auto* spawner = dynamic_cast<EnemySpawnerBody*>(EnemySpawner::Instance);
    int frame = 0;
    // The castle held up, losing a little life once a second (the stag's trigger).
    const auto step = [&] {
        if (life) {
            life->currentHealth = life->maxHealth;
            if (++frame % 60 == 0) life->ApplyTrueSelfDamagePercent(0.001f);
        }
        if (which == FieldPets::Fox && spawner && BonusGoblin::Live().empty()) spawner->Dev_SpawnGoblinNow();
        engine::Engine::Step(kPetFrame);
    };
    // The pets reach their rhythm; the fox's first hunt waits out the cooldown it started with.
    for (int i = 0; i < 60 * (which == FieldPets::Fox ? 75 : 20); ++i) step();
    if (EnemyRegistry::RegisteredEnemyCount() < 60) {
        state.SkipWithError("the crowd did not stand");
        return;
    }
    if (which == FieldPets::Deer) {
        PetManagerBody* pets = PetManagerBody::Running();
        const PetRef stag = pets->Slots()[0].equippedPet;
        auto* deer = stag ? dynamic_cast<DeerChargePassiveSO*>(stag->threeStarPassives.at(0).get()) : nullptr;
        const PetPassiveContext ctx(pets->gameObject(), stag, 0, pets->GetEquippedInstance(0), pets,
                                    PetPassiveTier::ThreeStar, 0, 1);
        const DeerChargePassiveSO::State* s = deer ? deer->Find(ctx) : nullptr;
        if (!s || s->charges == 0 || s->rams == 0) {
            state.SkipWithError("expected a charging stag that rams");
            return;
        }
    }
    if (which == FieldPets::Fox) {
        PetManagerBody* pets = PetManagerBody::Running();
        const PetRef kit = pets->Slots()[0].equippedPet;
        auto* fox = kit ? dynamic_cast<FoxCollectorPassiveSO*>(kit->threeStarPassives.at(0).get()) : nullptr;
        const PetPassiveContext ctx(pets->gameObject(), kit, 0, pets->GetEquippedInstance(0), pets,
                                    PetPassiveTier::ThreeStar, 0, 1);
        const FoxCollectorPassiveSO::State* s = fox ? fox->Find(ctx) : nullptr;
        if (!s || s->runs < 2 || s->catches == 0) {
            state.SkipWithError("expected a fox that hunts and catches goblins");
            vbench::EndHeadlessRun();
            return;
        }
    }
    if (which == FieldPets::PixieAndWisps) {
        PetManagerBody* pets = PetManagerBody::Running();
        WispPassiveSO::SyncGroup* group = WispPassiveSO::GroupOf(pets);
        const PetPassiveContext owl(pets->gameObject(), pets->Slots()[0].equippedPet, 0, pets->GetEquippedInstance(0), pets,
                                    PetPassiveTier::ThreeStar, 0, 1);
        const PixieLaserPassiveSO::State* pixie = PixieLaserPassiveSO::Find(owl);
        if (!group || group->members.size() != 2 || !pixie || pixie->ticks == 0) {
            state.SkipWithError("expected a sweeping pixie and two wisps in one cycle");
            return;
        }
    }
    for (auto _ : state) step();
    state.counters["enemies"] = EnemyRegistry::RegisteredEnemyCount();
    vbench::EndHeadlessRun();
}
BENCHMARK(BM_PetsCrowdedFieldFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
