#pragma once
// A fresh world with an empty store in the normal save slot, and a spell manager over a
// small catalogue (or the shipped one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellDrawLevel.h"
#include "spells/SpellManagerBody.h"
#include "state/RunView.h"
#include "support/EngineFixture.h"

namespace spelltest {

// A run at a chosen world, claimed as the current one while it lives.
class FakeRunView : public RunView {
public:
    explicit FakeRunView(int world = 1) : world(world) { SetCurrent(this); }
    ~FakeRunView() override { SetCurrent(nullptr); }
    // Again after a start-up reset, which forgets the current run.
    void Claim() { SetCurrent(this); }
    int world;
    const std::shared_ptr<engine::LifeToken>& LifeTokenPtr() const override { return token_; }
    int WorldNumber() const override { return world; }
    int WaveInWorld() const override { return 1; }
    engine::GameObject* WorldRoot() const override { return nullptr; }
    bool IsGameOver() const override { return false; }
    bool IsEventActive() const override { return false; }
    bool IsPrestigeBoost() const override { return false; }
    bool IsPrestigeSuspended() const override { return false; }
    bool IsEternalRun() const override { return false; }
    engine::Collider2D* SpawnArea() const override { return nullptr; }
    engine::Collider2D* PortalSpawnArea() const override { return nullptr; }
    int BaseEnemies() const override { return 5; }
    float BetweenEnemies() const override { return 0.5f; }
    float WaveInterval() const override { return 3; }

private:
    std::shared_ptr<engine::LifeToken> token_ = std::make_shared<engine::LifeToken>();
};

struct SpellSpec {
    const char* name;
    SpellRarity rarity;
    float cooldown = 10;
};

class SpellsTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        catalogue = MakeCatalogue({{"Boomerang", SpellRarity::Common, 8},
                                   {"Grenade", SpellRarity::Common},
                                   {"Fire Trap", SpellRarity::Rare, 11},
                                   {"Lightning", SpellRarity::Epic},
                                   {"Meteor", SpellRarity::Legendary, 20},
                                   {"Black Hole", SpellRarity::Mythic, 25}});
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }

    static std::vector<SpellRef> MakeCatalogue(std::initializer_list<SpellSpec> specs) {
        std::vector<SpellRef> out;
        for (const SpellSpec& s : specs) {
            auto spell = std::make_shared<Spell>();
            spell->spellName = s.name;
            spell->rarity = s.rarity;
            spell->cooldownTime = s.cooldown;
            out.push_back(spell);
        }
        return out;
    }

    // A manager woken over the catalogue (as the scene part makes it).
    SpellManagerBody* MakeManager() {
        auto* go = engine::GameObject::Create("SpellManager");
        go->SetActive(false);
        auto* m = go->AddComponent<SpellManagerBody>();
        SpellTuning tuning = m->Tuning();
        tuning.spells = catalogue;
        tuning.spawnConfigurations = configs;
        m->SetTuning(tuning);
        go->SetActive(true);
        return m;
    }
    // A new process on the same store: the same catalogue, a new manager.
    SpellManagerBody* Restart() {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        return MakeManager();
    }
    SpellInstanceRef Of(SpellManagerBody* m, const char* name) { return m->FindInstanceByName(name); }

    // Shards and a draw level 1 keeper whose rows unlock the given rarities.
    CurrencyManager* MakeShards(int balance) {
        auto* book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        book->soulShards = balance;
        return book;
    }
    LevelManager* MakeLevels(std::vector<SpellRarity> unlocked) {
        auto* levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        levels->spellLevels = {{1, 1000000, std::move(unlocked)}};
        levels->CompleteLoad();
        return levels;
    }
    // A grid container and a bare card template for the inventory grid.
    void MakeGrid(SpellManagerBody* m) {
        auto* grid = engine::GameObject::Create("Grid");
        auto* container = grid->AddComponent<engine::RectTransform>();
        engine::GameObject* card = engine::GameObject::CreateTemplate("Card");
        card->AddComponent<engine::RectTransform>();
        card->AddComponent<SpellButton>();
        m->screen.SetGrid(container, card);
    }
    void RunUntilDrawEnds(SpellManagerBody* m, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && m->IsDrawing(); ++i) Frame();
    }

    std::vector<SpellRef> catalogue;
    std::vector<SpellSpawnConfiguration> configs;
};

// A manager with a shard holder, three draw levels and a scripted random source: the
// draw and upgrade suites both start from it.
class OwnedSpellsTest : public SpellsTest {
protected:
    SpellManagerBody* m = nullptr;
    CurrencyManager* shards = nullptr;
    std::shared_ptr<engine::ScriptedRandom> random = std::make_shared<engine::ScriptedRandom>();
    void SetUp() override {
        SpellsTest::SetUp();
        configs = {{SpellRarity::Common, {{SpellRarity::Common, 90}, {SpellRarity::Legendary, 10}}}};
        engine::Random::SetSource(random);
        shards = MakeShards(1000);
        MakeLevels({SpellRarity::Common, SpellRarity::Rare, SpellRarity::Legendary});
        m = MakeManager();
        Frame();
    }
    void OwnBoomerang() { m->AddSpellToInventory(m->GetSpellByName("Boomerang")); }
};

}  // namespace spelltest
