/*
 * Runs one typed test body against either manager type by hiding their different names behind
 * Kind<M> and the manager's own TraitsType. SetUp builds the base economy world first, then the
 * level manager, the manager under test and the scripted random source. A test then fills the
 * catalogue with AddItem, sets the pool with Chances and queues its rolls before it draws. The
 * fixture and the engine share the same random object, so values queued through the fixture are
 * the ones the draws consume.
 */
#pragma once
// A fresh world with draw levels loaded, a soul-shard holder and one collection (bows or
// capes) with a small catalogue of one item per listed rarity, for the twin tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "src/economy/EconomyTestSupport.h"

namespace armorytest {

// How a test names what differs between the twins.
template <class M>
struct Kind;
template <>
struct Kind<BowManager> {
    static constexpr const char* Pity = "bow_pity_";
    static constexpr const char* Key = "playerInventory";
    static std::vector<BowLevelData>& Rows(LevelManager& l) { return l.bowLevels; }
    // Returned by reference so a test can set the level, while Points is a copy to read only.
    static int& Level(LevelManager& l) { return l.currentBowLevel; }
    static int Points(LevelManager& l) { return l.currentBowPoints; }
    // A borrowed pointer that the currency manager keeps owning; it may be null, so check it
    // before use.
    static CurrencyManager::Quest* Quest(CurrencyManager& c) { return c.spawnBowsQuest.get(); }
};
template <>
struct Kind<ArmorManager> {
    static constexpr const char* Pity = "armor_pity_";
    static constexpr const char* Key = "playerArmorInventory";
    static std::vector<ArmorLevelData>& Rows(LevelManager& l) { return l.armorLevels; }
    static int& Level(LevelManager& l) { return l.currentArmorLevel; }
    static int Points(LevelManager& l) { return l.currentArmorPoints; }
    static CurrencyManager::Quest* Quest(CurrencyManager& c) { return c.spawnCapesQuest.get(); }
};

template <class M>
class CollectionTest : public economytest::EconomyTest {
protected:
    using Traits = typename M::TraitsType;
    using Item = typename Traits::Item;
    using Rarity = typename Traits::Rarity;
    using K = Kind<M>;

    void SetUp() override {
        EconomyTest::SetUp();
        book = MakeBook();
        levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        levels->levelDataLoaded = true;
        levels->InitializeLevels();
        // Must follow InitializeLevels, because it replaces the whole level table with a single
        // row.
        Unlock({Rarity::Common, Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary, Rarity::Mythic});
        manager = engine::GameObject::Create("Collection")->template AddComponent<M>();
        manager->levelManager = levels;
        random = std::make_shared<engine::ScriptedRandom>();
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        // The source is global, so it is taken out before the base world goes down and cannot leak
        // into the next test.
        engine::Random::SetSource(nullptr);
        EconomyTest::TearDown();
    }

    void Unlock(std::vector<Rarity> rarities) {
        K::Rows(*levels).assign(1, {});
        K::Rows(*levels)[0].requiredPoints = 1000;
        // The branch must be resolved at compile time, since each row type names its rarity list
        // differently.
        if constexpr (std::is_same_v<M, BowManager>)
            K::Rows(*levels)[0].unlockedBowRarities = rarities;
        else
            K::Rows(*levels)[0].unlockedArmorRarities = rarities;
    }
    // Fills the catalogue only, in call order; a player record comes later from
    // InitializeInventory, a load or a draw.
    std::shared_ptr<const Item> AddItem(const std::string& name, Rarity rarity, int bonus = 100) {
        auto item = std::make_shared<Item>();
        Traits::SetName(*item, name);
        Traits::SetBonus(*item, bonus);
        item->rarity = rarity;
        manager->allItems.push_back(item);
        return item;
    }
    void Chances(std::vector<RaritySpawnChance<Rarity>> pool) {
        manager->spawnConfigurations = {{Rarity::Common, std::move(pool)}};
    }
    ItemInstance<Item>* Record(const std::shared_ptr<const Item>& item) { return manager->FindRecord(item.get()); }
    // Scripted rolls: v in [0, 1] against the pool's total, then the pick among candidates.
    void Rolls(int n, float value) {
        for (int i = 0; i < n; ++i) random->Values({value}).Ints({0});
    }

    CurrencyManager* book = nullptr;
    LevelManager* levels = nullptr;
    M* manager = nullptr;
    std::shared_ptr<engine::ScriptedRandom> random;
};

}  // namespace armorytest
