#pragma once
// A fresh world with an empty store in the normal save slot, and a pet manager over a
// small catalogue; fake receivers record what the pets push.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetManagerBody.h"
#include "pets/PetScreen.h"
#include "state/RunSaves.h"
#include "state/StatLedger.h"
#include "support/EngineFixture.h"

namespace pettest {

struct PetSpec {
    const char* name;
    PetRarity rarity = PetRarity::Common;
    PetType type = PetType::Offensive;
};

// The pets' rows of the archer's stats in the ledger, in the units the pets give them.
struct FakeArcher {
    static float Sum(Stat s) { return StatLedger::Game().Sum(s, SourceKind::Pets); }
    int attackSpeed() const { return static_cast<int>(std::lround(Sum(Stat::AttackSpeed) * 100.0f)); }
    bool HasRows() const {
        bool any = false;
        for (Stat s : {Stat::AttackFlat, Stat::AttackSpeed, Stat::CritChance, Stat::CritDamage, Stat::Accuracy,
                       Stat::FinalDamagePercent, Stat::AttackPercent})
            StatLedger::Game().ForEachRow(s, [&](SourceId id, uint16_t, float) { any |= id.kind == SourceKind::Pets; });
        return any;
    }
};

// What the castle would read: the pets' castle rows in the ledger.
struct FakeCastle {
    double flatHP() const { return StatLedger::Game().SumBig(Stat::HealthFlat, SourceKind::Pets).ToDouble(); }
    float percentHP() const { return StatLedger::Game().Sum(Stat::HealthPercent, SourceKind::Pets); }
    // The pets' rows of the flat health: one per pet that grants it.
    int flatHPRows() const {
        int n = 0;
        StatLedger::Game().ForEachRow(Stat::HealthFlat, [&](SourceId id, uint16_t, float) { n += id.kind == SourceKind::Pets; });
        return n;
    }
};

class PetsTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        catalogue = MakeCatalogue({{"Ember Kit", PetRarity::Common},
                                   {"Moss Turtle", PetRarity::Common, PetType::Defensive},
                                   {"Rune Owl", PetRarity::Rare, PetType::Utility},
                                   {"Sun Drake", PetRarity::Legendary}});
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }

    static std::vector<PetRef> MakeCatalogue(std::initializer_list<PetSpec> specs) {
        std::vector<PetRef> out;
        for (const PetSpec& s : specs) {
            auto pet = std::make_shared<PetDefinition>();
            pet->petName = s.name;
            pet->rarity = s.rarity;
            pet->petType = s.type;
            out.push_back(pet);
        }
        return out;
    }

    // Edits a manager's designer numbers the way the scene part sets them: the record whole.
    template <class F>
    static void Tune(PetManagerBody& m, F edit) {
        PetTuning tuning = m.Tuning();
        edit(tuning);
        m.SetTuning(tuning);
    }
    // A manager woken over the catalogue, as the scene part makes it; `configure` runs
    // before it wakes, on the designer record (PetTuning&) or on the manager.
    template <class F>
    PetManagerBody* MakeManager(F configure) {
        auto* go = engine::GameObject::Create("PetManager");
        go->SetActive(false);
        auto* m = go->AddComponent<PetManagerBody>();
        Tune(*m, [&](PetTuning& t) {
            t.allPets = catalogue;
            t.drawRevealInterval = 0;
        });
        if constexpr (std::is_invocable_v<F&, PetTuning&>)
            Tune(*m, configure);
        else
            configure(*m);
        go->SetActive(true);
        return m;
    }
    PetManagerBody* MakeManager() {
        return MakeManager([](PetManagerBody&) {});
    }
    // A new process on the same store (the old manager saves as it goes), before any
    // manager wakes.
    static void Reboot(SaveSlot slot = SaveSlot::Normal) {
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(slot, false);
    }
    // A new process on the same store: the same catalogue, a new manager.
    template <class F>
    PetManagerBody* Restart(F configure) {
        Reboot();
        return MakeManager(configure);
    }
    PetManagerBody* Restart() {
        return Restart([](PetManagerBody&) {});
    }
    PetRef Pet(const char* name) const {
        for (const PetRef& p : catalogue)
            if (p->petName == name) return p;
        return nullptr;
    }
    int CopiesOf(PetManagerBody* m, const char* name) const {
        int n = 0;
        for (const PetInstanceRef& c : m->OwnedPets()) n += c->pet && c->pet->petName == name;
        return n;
    }
    PetInstanceRef Summon(PetManagerBody* m, const char* name) {
        bool isNew = false, upgradable = false;
        return m->AddPetToInventoryInternal(Pet(name), isNew, upgradable, false);
    }

    std::vector<PetRef> catalogue;
};

// A manager with a summon panel, its card list and a level manager whose draw level gives
// every rarity up to Legendary.
class PetShowTest : public PetsTest {
protected:
    PetManagerBody* MakeShow(std::vector<PetRaritySpawnChance> pool) {
        RunSaves::PrestigeSystemUnlocked.Set(true);
        auto* levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        levels->petLevels.push_back({1, 1000000, {PetRarity::Common, PetRarity::Uncommon, PetRarity::Rare, PetRarity::Epic, PetRarity::Legendary}});
        levels->CompleteLoad();
        levels->awakeningMythicUnlockPetLevel = 99;
        auto* panel = engine::GameObject::Create("PetDrawPanel");
        panel->AddComponent<engine::RectTransform>();
        auto* list = engine::GameObject::Create("PetDrawList", &panel->transform())->AddComponent<engine::RectTransform>();
        PetManagerBody* m = MakeManager([&](PetManagerBody& p) {
            Tune(p, [&](PetTuning& t) {
                t.spawnConfigurations = {{PetRarity::Common, std::move(pool)}};
                t.drawRevealInterval = 0.12f;
            });
            p.links.SetLevels(levels);
            p.show.SetObjects(panel, list, nullptr, PetScreen::BuildCardTemplate("PetDrawCard", 180, 240));
        });
        Frames(3);
        return m;
    }
    static std::vector<PetListItemView*> Cards(PetManagerBody* m) { return m->show.Cards(); }
};


}  // namespace pettest
