// The armory read again or started over: the eternal reset keeps only the artifact stacks
// (and a restart brings back fresh starters), the inventory-only reload reads the record
// alone and places the older worn cards by slot, and the codex gift counts each owned
// legendary's single prefix once, never in the eternal slot.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/CardHooks.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "src/cards/CardMakers.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using MyGame::PPAdapter;
using ItemRef = SoulArmoryManagerBody::ItemRef;

using cardtest::Artifact;
using cardtest::Legendary;
using cardtest::Stat;

namespace {

// Runs a live armory component through a prestige reset, an inventory-only reload and the codex
// gift, and checks its state in memory and, after the reset, what a second armory reads back from
// the same store. The fixture boots the eternal slot before a test starts, and m points at the
// armory in use until Restart replaces it. The world number hook outlives a single test, so SetUp
// keeps the old one and TearDown puts it back together with the normal slot and the default store.
class ArmoryResetTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        savedWorld = CardHooks::eternalStatWorldNumber;
        Boot(SaveSlot::Eternal);
        m = Make();
    }
    void TearDown() override {
        CardHooks::eternalStatWorldNumber = savedWorld;
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    static void Boot(SaveSlot slot) {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(slot, false);
        // Answers 50 whatever argument it gets, so no test depends on a real world number.
        CardHooks::eternalStatWorldNumber = [](int) { return 50; };
    }
    static SoulArmoryManagerBody* Make() {
        auto* armory = engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManagerBody>();
        armory->ApplyStatsForCurrentLoadoutOnce();
        return armory;
    }
    // A new process on the same store.
    SoulArmoryManagerBody* Restart(SaveSlot slot) {
        // The application is reset before the new boot, so m has to be replaced here and pointers
        // into the earlier armory must not be used afterwards.
        engine::Application::ResetForTests();
        Boot(slot);
        return m = Make();
    }
    // Dereferences without a check, so the slot must already hold a card.
    Item& Starter(int slot) { return *m->GetEquippedItems()[static_cast<size_t>(slot)]; }

    SoulArmoryManagerBody* m = nullptr;
    decltype(CardHooks::eternalStatWorldNumber) savedWorld;
};

TEST_F(ArmoryResetTest, TheResetKeepsOnlyArtifactStacksAndComesBackEmptyAfterARestart) {
    // The two epic stacks are kept apart by a stat card, so the merge to 2 + 1 = 3 cannot depend
    // on them being neighbours. The premium artifact must stay a stack of its own.
    m->Inventory().Assign({Stat(CardType::Bow), Artifact(Rarity::Epic, 2), Stat(CardType::Armor), Artifact(Rarity::Epic, 1),
                         Artifact(Rarity::Rare, 1, 100, true)});
    m->UpdateSoulPowerText(BigDouble(500.0));
    m->ResetForPrestige();
    ASSERT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(m->InventoryItems()[0]->rarity, Rarity::Epic);
    EXPECT_EQ(m->InventoryItems()[0]->stackCount, 3) << "stacks of one kind merge";
    EXPECT_TRUE(m->InventoryItems()[1]->isPremiumArtifact);
    ASSERT_EQ(m->Loadouts().Saved().size(), 1u);
    for (const ItemRef& slot : m->Loadouts().Saved()[0]) EXPECT_FALSE(slot);
    for (const ItemRef& slot : m->GetEquippedItems()) EXPECT_FALSE(slot);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
    EXPECT_FALSE(m->StatsApplied());

    m = Restart(SaveSlot::Eternal);
    std::vector<int> stacks;
    // A card that is no artifact would show as -1. The list {3, 1} therefore also says that the
    // fresh starters, though worn, are not in the inventory at this point.
    for (const ItemRef& c : m->InventoryItems()) stacks.push_back(c->IsArtifact() ? c->stackCount : -1);
    EXPECT_EQ(stacks, (std::vector<int>{3, 1}));
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
    EXPECT_EQ(Starter(0).name, "Eternal Bow") << "the emptied slot gets fresh starters";
    EXPECT_EQ(Starter(0).attack, 100);
}

TEST_F(ArmoryResetTest, LoadInventoryReadsTheRecordAloneAndPlacesEquippedCardsBySlot) {
    ArmorySaveData record;
    record.totalSoulPower = "77";
    ItemRef loose = Stat(CardType::Armor);
    loose->attack = 1;
    // A slot index of -1 marks a card that is not worn.
    record.inventoryItems.push_back(SoulArmoryManagerBody::CreateItemData(*loose, -1));
    Item bowA = *Stat(CardType::Bow), bowB = *Stat(CardType::Bow), byType = *Stat(CardType::Spell), none = *Stat(CardType::None);
    bowA.name = "first";
    bowB.name = "second";
    // Two cards claim slot 0, the spell card names a slot that does not exist, and the last card
    // has neither a slot nor a type that leads to one.
    record.equippedItems = {SoulArmoryManagerBody::CreateItemData(bowA, 0), SoulArmoryManagerBody::CreateItemData(bowB, 0),
                            SoulArmoryManagerBody::CreateItemData(byType, 9), SoulArmoryManagerBody::CreateItemData(none, -1)};
    PPAdapter::SetString("SoulArmoryInventory", engine::json::ToText(record));
    // Taken as a copy before the load. Its entries are shared pointers, so the later comparison
    // asks for the same card objects and not just equal ones.
    const auto loadouts = m->Loadouts().Saved();
    m->LoadInventory();
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(77.0));
    ASSERT_TRUE(m->GetEquippedItems()[0] && m->GetEquippedItems()[2]);
    EXPECT_EQ(m->GetEquippedItems()[0]->name, "second") << "a later record for the slot wins";
    EXPECT_EQ(m->GetEquippedItems()[2]->cardType, CardType::Spell) << "a bad slot index falls back to the type";
    EXPECT_FALSE(m->GetEquippedItems()[1]);
    // The two are the loose armour and the card of type None. The bow named "first", which lost
    // slot 0, is not moved into the inventory.
    ASSERT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(m->InventoryItems()[1]->cardType, CardType::None) << "a card without a slot joins the inventory";
    EXPECT_EQ(m->Loadouts().Saved(), loadouts) << "loadouts are not touched";

    // Text that does not read empties the armory; the cards and the 77 soul power of the earlier
    // load must not linger.
    PPAdapter::SetString("SoulArmoryInventory", "not json");
    m->LoadInventory();
    EXPECT_TRUE(m->InventoryItems().empty());
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
    PPAdapter::DeleteKey("SoulArmoryInventory");
    while (m->NewCards().Next() < 9) m->AllocateNewlyAcquiredOrder();
    // With no record at all the load also starts the new-card counter again, from 9 back to 1.
    m->LoadInventory();
    EXPECT_EQ(m->NewCards().Next(), 1);
}

TEST_F(ArmoryResetTest, TheCodexGiftCountsSingleLegendaryPrefixesOnceAndNeverInTheEternalSlot) {
    auto* codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
    const LegendaryPrefix p = LegendaryPrefix::BurningWounds, q = LegendaryPrefix::MeteorOverload;
    // The second card has no prefix of its own and carries one in its affix list, so it tells the
    // two sources apart.
    ItemRef one = Legendary(p, 1), listed = Legendary(LegendaryPrefix::None, 0);
    listed->legendaryAffixes = {{q, 1, "SS"}};
    m->Inventory().Assign({one, listed});
    m->Loadouts().SetSlot(0, 0, one);  // the same object counts once
    m->AddAllLegendariesToCodex();
    EXPECT_EQ(codex->GetProgress(p).level, 0) << "the eternal slot gives nothing";

    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // The same cards go in again after the slot change, so the slot is what separates this gift
    // from the refused one.
    m->Inventory().Assign({one, listed});
    // Makes room for loadout index 1, since the eternal slot works with a single loadout.
    m->Loadouts().Reset(3);
    m->Loadouts().SetSlot(1, 0, one);
    m->AddAllLegendariesToCodex();
    EXPECT_EQ(codex->GetProgress(p).level, 1);
    // The card sits in the inventory and in a loadout; counting both places would give more than
    // one point.
    EXPECT_EQ(codex->GetProgress(p).currentXp, 1);
    EXPECT_EQ(codex->GetProgress(q).level, 0) << "prefixes only in the list are not counted";
}

}  // namespace
