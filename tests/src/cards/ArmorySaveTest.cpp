// The armory's save and load: the shared artifact pool and its one-time clamp, the older records
// read and written back, a card or a loadout place that does not read kept as stored, the boss
// and eternal loadouts, the worn cards pushed once over a load, a switch and a reload, and
// nothing written while a slot switch is under way.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"
#include "state/CastleStats.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/ArtifactStacks.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/archer/Archer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PrefStore.h"
#include "state/RunView.h"
#include "state/StatLedger.h"
#include "support/EngineFixture.h"

using engine::BigDouble;
using MyGame::PPAdapter;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

// Tests the armory's persistence from end to end: a test puts text or cards in place, lets a
// manager load them, and compares the cards in memory with the stored text. Restart plays a new
// process by resetting the application, booting a slot and making another manager, so pointers to
// the earlier manager are finished once it is called. The event here stands for the end of a boss
// fight. Boot hands this function to the manager class before a manager exists, and because the
// event is a function-local static, it is the same one after a restart.
engine::Event<>& BossFightEnded() {
    static engine::Event<> e;
    return e;
}

class ArmorySaveTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must come before Boot, which selects the slot on whatever store is the default at that
        // time.
        engine::PrefStore::SetDefault(nullptr);
        Boot(SaveSlot::Normal);
    }
    void TearDown() override {
        // The source belongs to the class and not to one manager, so it would otherwise stay set
        // for later tests.
        SoulArmoryManagerBody::SetBossFightEndedSource(nullptr);
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    static void Boot(SaveSlot slot) {
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // False changes the slot without announcing it. The tests that pass true rely on a living
        // manager hearing of the change and reloading itself.
        SaveSlotManager::UseSlot(slot, false);
        SoulArmoryManagerBody::SetBossFightEndedSource(&BossFightEnded);
    }
    static SoulArmoryManagerBody* MakeManager() {
        return engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManagerBody>();
    }
    // A new process on the same store.
    static SoulArmoryManagerBody* Restart(SaveSlot slot = SaveSlot::Normal) {
        engine::Application::ResetForTests();
        Boot(slot);
        return MakeManager();
    }
    static ItemRef Bow(int attack = 10) {
        return std::make_shared<Item>(attack, 0, 0, 0, 0, Rarity::Rare, BigDouble(50.0), CardType::Bow, 1);
    }
    // Artifacts made with the same value merge into one stack, so a test that needs separate
    // stacks passes different values.
    static ItemRef Artifact(int stack, float value = 100) {
        auto a = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, BigDouble(0.0), CardType::Artifact, 1);
        a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        a->artifactEffectValue = value;
        a->stackCount = stack;
        return a;
    }
    // Gives the stack sizes in inventory order, for either the free or the premium artifacts, so
    // one call never mixes the two.
    static std::vector<int> Stacks(const SoulArmoryManagerBody& m, bool premium = false) {
        std::vector<int> out;
        for (const ItemRef& c : m.InventoryItems())
            if (c->IsArtifact() && c->isPremiumArtifact == premium) out.push_back(c->stackCount);
        return out;
    }
    static AllCardLoadoutsWrapper SavedLoadouts() {
        // Takes the parsed value without a check, so the key must hold text that reads. Tests of
        // damaged text use this to show that the load has rewritten it.
        return *engine::json::FromText<AllCardLoadoutsWrapper>(PPAdapter::GetString("allCardLoadouts")).value;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // Moves on by one character after a match, so overlapping matches count too: "aa" is found
        // twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// ---- the shared artifact pool ----

TEST_F(ArmorySaveTest, TheOneTimeCapKeepsThirtyFreeArtifactsAndWritesItsMarker) {
    {
        // The free stacks add up to 20 + 15 + 10 = 45, which is 15 over the cap. The 4 become
        // premium on the next line and stand outside that sum.
        std::vector<ItemRef> pool = {Artifact(20), Artifact(15, 50), Artifact(10, 25), Artifact(4, 75)};
        pool[3]->isPremiumArtifact = true;
        ArtifactStacks::SaveSharedArtifactInventory(pool);
    }
    SoulArmoryManagerBody* m = MakeManager();
    // 20 + 10 = 30, so the cap is used up exactly and no third free stack is left.
    EXPECT_EQ(Stacks(*m), (std::vector<int>{20, 10}));
    EXPECT_EQ(Stacks(*m, true), std::vector<int>{4}) << "premium artifacts are neither counted nor cut";
    EXPECT_EQ(PPAdapter::GetInt("SoulArmoryFreeArtifactClamp_v1"), 1);
    // Reads the stored pool and not the manager's list, to show that the cut reached the store
    // during the load itself.
    auto pool = engine::json::FromText<SharedArtifactInventoryData>(PPAdapter::GetString("SoulArmorySharedArtifacts"));
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool.value->inventoryItems.size(), 3u);
    EXPECT_EQ(pool.value->inventoryItems[1].stackCount, 10);
    // The premium stack is the third entry, and its slotIndex is its place in the list, counted
    // from 0.
    EXPECT_EQ(pool.value->inventoryItems[2].slotIndex, 2);

    // Once is once: a later pool of 50 stays whole.
    ArtifactStacks::SaveSharedArtifactInventory({Artifact(50)});
    m = Restart();
    EXPECT_EQ(Stacks(*m), std::vector<int>{50});
}

TEST_F(ArmorySaveTest, OnlyPremiumArtifactsLeaveTheCapForLater) {
    ItemRef premium = Artifact(40);
    premium->isPremiumArtifact = true;
    ArtifactStacks::SaveSharedArtifactInventory({premium});
    MakeManager();
    // Forty is more than the cap, yet with no free artifact to look at the marker is not written.
    // A later load can then still apply the cap once free artifacts are there.
    EXPECT_FALSE(PPAdapter::HasKey("SoulArmoryFreeArtifactClamp_v1"));
}

TEST_F(ArmorySaveTest, ArtifactsLeftInEitherSlotsOlderSaveMoveIntoTheSharedPool) {
    struct Case {
        SaveSlot current;
        const char* otherSave;
    };
    // A case loads one slot while the artifacts lie in the record of the other, so the move is
    // tried in both directions.
    const Case cases[] = {{SaveSlot::Normal, "save_eternal_SoulArmoryInventory"},
                          {SaveSlot::Eternal, "save_SoulArmoryInventory"}};
    for (const Case& c : cases) {
        engine::Application::ResetForTests();
        // Without a fresh store the second case would find the shared pool filled by the first,
        // and its stack would not be 3.
        engine::PrefStore::SetDefault(nullptr);
        Boot(c.current);
        ArmorySaveData old;
        ItemRef bow = Bow(7);
        old.inventoryItems = {SoulArmoryManagerBody::CreateItemData(*Artifact(2), -1),
                              SoulArmoryManagerBody::CreateItemData(*bow, -1)};
        old.equippedItems = {SoulArmoryManagerBody::CreateItemData(*Artifact(1), 0)};
        // Written to the store under the full key, because PPAdapter works on the record of the
        // current slot and this one belongs to the other.
        engine::PrefStore::Default().SetString(c.otherSave, engine::json::ToText(old));

        SoulArmoryManagerBody* m = MakeManager();
        // Two from the inventory list and one from the worn list become a single stack of 3.
        EXPECT_EQ(Stacks(*m), std::vector<int>{3}) << c.otherSave;
        auto left = engine::json::FromText<ArmorySaveData>(engine::PrefStore::Default().GetString(c.otherSave));
        ASSERT_TRUE(left);
        ASSERT_EQ(left.value->inventoryItems.size(), 1u) << "the other cards stay";
        EXPECT_EQ(left.value->inventoryItems[0].itemId, bow->itemId);
        // The worn list held nothing but the artifact, so it is empty after the move, while the
        // bow stays in the inventory list.
        EXPECT_TRUE(left.value->equippedItems.empty());
        EXPECT_NE(PPAdapter::GetString("SoulArmorySharedArtifacts").find("\"stackCount\":3"), std::string::npos);
    }
}

TEST_F(ArmorySaveTest, NoArtifactMovesWhileWritesAreRefused) {
    // The move rewrites the other save at once, the pool only later: never during a switch.
    ArmorySaveData old;
    old.inventoryItems = {SoulArmoryManagerBody::CreateItemData(*Artifact(2), -1)};
    const std::string text = engine::json::ToText(old);
    engine::PrefStore::Default().SetString("save_eternal_SoulArmoryInventory", text);
    // Has to come before the manager is made, since the move is part of its load.
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    SoulArmoryManagerBody* m = MakeManager();
    EXPECT_TRUE(Stacks(*m).empty());
    // The whole text is compared, so even a rewrite with the same cards in another form would be
    // noticed.
    EXPECT_EQ(engine::PrefStore::Default().GetString("save_eternal_SoulArmoryInventory"), text);
}

// ---- loadouts and the save ----

TEST_F(ArmorySaveTest, LoadoutUsageTextsAndEachCardWrittenOnce) {
    SoulArmoryManagerBody* m = MakeManager();
    const ItemRef bow = Bow();
    m->AddItemToInventory(bow, false);
    m->Loadouts().SetSlot(0, 0, bow);
    m->Loadouts().SetSlot(2, 0, bow);
    // Indices count from 0 and the labels count tabs from 1, so loadouts 0 and 2 read as T1 and
    // T3.
    m->SwitchCardLoadout(2);
    EXPECT_EQ(m->GetInventoryLoadoutUsageLabel(bow), "Equipped (T1, T3)");
    EXPECT_EQ(m->GetInventoryLoadoutUsageBadgeLabel(bow), "EQUIP T1/T3");
    // The rank is 2 while the active loadout holds the card and 1 when just other loadouts do,
    // which is the state after the next switch.
    EXPECT_EQ(m->GetInventoryLoadoutUsageRank(bow), 2);
    m->SwitchCardLoadout(1);
    EXPECT_EQ(m->GetInventoryLoadoutUsageLabel(bow), "Used in T1, T3");
    EXPECT_EQ(m->GetInventoryLoadoutUsageBadgeLabel(bow), "USED T1/T3");
    EXPECT_EQ(m->GetInventoryLoadoutUsageRank(bow), 1);

    const std::string inventory = PPAdapter::GetString("SoulArmoryInventory");
    // Two loadouts hold the bow, but the inventory text has its id once: the loadouts store ids,
    // and the card itself is written in the inventory alone.
    EXPECT_EQ(Count(inventory, bow->itemId), 1u) << inventory;
    const AllCardLoadoutsWrapper saved = SavedLoadouts();
    EXPECT_EQ(saved.schemaVersion, 2);
    EXPECT_EQ(saved.lastActiveLoadoutIndex, 1);
    ASSERT_EQ(saved.allLoadouts.size(), 3u);
    // An empty place is written as an empty id, so the position in the list remains the slot
    // number.
    EXPECT_EQ(saved.allLoadouts[0].equippedCardIds, (std::vector<std::string>{bow->itemId, "", ""}));
    EXPECT_EQ(saved.allLoadouts[1].equippedCardIds, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(saved.allLoadouts[2].equippedCardIds[0], bow->itemId);

    const ItemRef loose = Bow(), inT2 = Bow();
    m->Loadouts().SetSlot(1, 0, inT2);
    // Of the three cards only inT2 sits in a loadout. The other two are left out of the count,
    // which gives the singular wording.
    EXPECT_EQ(m->BuildLoadoutImpactMessageForItems({loose, inT2, Bow()}),
              "\n\n<color=yellow>One card is equipped in T2 and will be removed from those tabs.</color>");
    // The tabs of both cards are joined and put in order: T1 and T3 from bow and T2 from inT2 make
    // T1, T2, T3, while the count is of cards and stays at 2.
    EXPECT_EQ(m->BuildLoadoutImpactMessageForItems({bow, inT2}),
              "\n\n<color=yellow>2 cards are equipped in T1, T2, T3 and will be removed from those tabs.</color>");
}

TEST_F(ArmorySaveTest, AFirstSchemaTextWithTwoCopiesOfOneCardLoadsOneLockedCard) {
    ItemRef bow = Bow();
    ItemData unlocked = SoulArmoryManagerBody::CreateItemData(*bow, 0);
    // A copy with the same item id that differs in the lock alone, as when two loadouts each
    // stored their own version of one card.
    ItemData locked = unlocked;
    locked.isLocked = true;
    AllCardLoadoutsWrapper old;  // schemaVersion 1: the cards sit in the loadouts
    old.allLoadouts.resize(2);
    old.allLoadouts[0].equippedCardsInLoadout = {unlocked};
    old.allLoadouts[1].equippedCardsInLoadout = {locked};
    // The inventory list is empty, so the card found after the load can only have come from the
    // loadouts.
    PPAdapter::SetString("SoulArmoryInventory", R"({"totalSoulPower":"12","inventoryItems":[]})");
    PPAdapter::SetString("allCardLoadouts", engine::json::ToText(old));

    SoulArmoryManagerBody* m = MakeManager();
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    const ItemRef card = m->InventoryItems()[0];
    // The copy in the first loadout is unlocked and the one in the second is locked. The merged
    // card must keep the lock, or a protected card would lose it on loading.
    EXPECT_TRUE(card->isLocked);
    EXPECT_EQ(m->Loadouts().Saved()[0][0], card);
    EXPECT_EQ(m->Loadouts().Saved()[1][0], card) << "one object in both loadouts";
    EXPECT_EQ(m->GetEquippedItems()[0], card);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(12.0));
    EXPECT_EQ(SavedLoadouts().schemaVersion, 2) << "rewritten at once";
    // In the rewritten form the loadouts no longer carry whole cards, so a later load does not
    // meet the two copies again.
    EXPECT_TRUE(SavedLoadouts().allLoadouts[1].equippedCardsInLoadout.empty());
}

TEST_F(ArmorySaveTest, DamagedSavesReadAsAbsent) {
    struct Case {
        const char* inventory;
        const char* loadouts;
    };
    // The first pair is not valid JSON. The second parses, but its fields hold values of the wrong
    // kind, so it fails at a later step.
    const Case cases[] = {{"not json", "{"}, {R"({"totalSoulPower":"lots"})", R"({"allLoadouts":"x"})"}};
    for (const Case& c : cases) {
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        Boot(SaveSlot::Normal);
        PPAdapter::SetString("SoulArmoryInventory", c.inventory);
        PPAdapter::SetString("allCardLoadouts", c.loadouts);
        SoulArmoryManagerBody* m = MakeManager();
        EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0)) << c.inventory;
        EXPECT_TRUE(m->InventoryItems().empty());
        // This also proves the rewrite, because the damaged text would not give SavedLoadouts a
        // value to read.
        EXPECT_EQ(SavedLoadouts().schemaVersion, 2) << "rewritten in the current form";
    }
}

// One saved card that does not read once made the whole inventory read as empty, and the
// next save wrote the empty list over every card.
TEST_F(ArmorySaveTest, ACardThatDoesNotReadIsKeptAsStoredAndCostsNoOtherCard) {
    const ItemRef kept = Bow(7);
    kept->itemId = "kept-card";
    // Put together as plain JSON because a typed record could not hold the card that does not
    // read.
    engine::json::Json stored = {{"totalSoulPower", "40"}, {"inventoryItems", engine::json::Json::array()}};
    stored["inventoryItems"].push_back(engine::json::ToJson(SoulArmoryManagerBody::CreateItemData(*kept, -1)));
    // The attack is a word where a number is needed, so this one card fails while the record
    // around it is sound.
    const auto broken = engine::json::Json::parse(R"({"itemId":"odd","name":"Odd Bow","attack":"lots"})");
    stored["inventoryItems"].push_back(broken);
    PPAdapter::SetString("SoulArmoryInventory", stored.dump());
    // Must exist before the manager does, since the message is logged during its load.
    engine::LogCapture log;
    SoulArmoryManagerBody* m = MakeManager();
    ASSERT_EQ(m->InventoryItems().size(), 1u);
    EXPECT_EQ(m->InventoryItems()[0]->itemId, "kept-card");
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(40.0));
    EXPECT_EQ(log.Count("kept unchanged in 'SoulArmoryInventory'"), 1);

    m->AddItemToInventory(Bow(9), true);
    // Forces a save after the list has changed; this is the moment at which an unread card could
    // be lost.
    m->SaveAllCardLoadouts();
    m = Restart();
    EXPECT_EQ(m->InventoryItems().size(), 2u);
    const auto saved = engine::json::Json::parse(PPAdapter::GetString("SoulArmoryInventory"))["inventoryItems"];
    // Three are stored but two are loaded: kept-card, the added bow, and the unread card, which is
    // written after the readable ones.
    ASSERT_EQ(saved.size(), 3u);
    // Compared as JSON values, so the fields must come back as they were, including the attack
    // that does not read.
    EXPECT_EQ(saved[2], broken);
}

// A loadout naming a card kept unread in the inventory once lost the card's place at the
// next save, so the card came back unequipped once it read again.
TEST_F(ArmorySaveTest, ALoadoutPlaceOfACardKeptUnreadStaysStoredUntilThePlayerFillsIt) {
    const ItemRef good = Bow(7);
    good->itemId = "good-card";
    engine::json::Json stored = {{"totalSoulPower", "40"}, {"inventoryItems", engine::json::Json::array()}};
    stored["inventoryItems"].push_back(engine::json::ToJson(SoulArmoryManagerBody::CreateItemData(*good, -1)));
    stored["inventoryItems"].push_back(engine::json::Json::parse(R"({"itemId":"odd","name":"Odd Bow","attack":"lots"})"));
    PPAdapter::SetString("SoulArmoryInventory", stored.dump());
    // The first place names a readable card, the second names the unread one, and the third is
    // empty, so all three kinds of place are tried together.
    PPAdapter::SetString("allCardLoadouts",
                         R"({"schemaVersion":2,"allLoadouts":[{"equippedCardIds":["good-card","odd",""]}],"lastActiveLoadoutIndex":0})");
    engine::LogCapture log;
    SoulArmoryManagerBody* m = MakeManager();
    ASSERT_FALSE(m->Loadouts().Saved().empty());
    EXPECT_EQ(m->Loadouts().Saved()[0][0], m->InventoryItems()[0]);
    // In memory the place looks empty, just like one that names no card. The stored id is what
    // sets them apart.
    EXPECT_EQ(m->Loadouts().Saved()[0][1], nullptr);
    EXPECT_EQ(log.Count("names card 'odd'"), 1);
    m->SaveAllCardLoadouts();
    m = Restart();
    const auto saved = engine::json::Json::parse(PPAdapter::GetString("allCardLoadouts"))["allLoadouts"][0]["equippedCardIds"];
    // A save and another load have passed by now, and "odd" must still be in the second place,
    // with neither neighbour moved.
    EXPECT_EQ(saved, engine::json::Json::parse(R"(["good-card","odd",""])"));
}

TEST_F(ArmorySaveTest, TheBossLoadoutSwitchesInAtTheBossAndBackAtTheFightsEnd) {
    SoulArmoryManagerBody* m = MakeManager();
    const ItemRef a = Bow(1), b = Bow(2);
    m->Inventory().Assign({a, b});
    m->Loadouts().SetSlot(0, 0, a);
    m->Loadouts().SetSlot(2, 0, b);
    // Makes loadout 0 the one that is active when the boss appears, and so the one to come back
    // to.
    m->SwitchCardLoadout(0);
    m->SetBossCardLoadoutIndex(2);
    EXPECT_EQ(PPAdapter::GetInt("CardBossLoadoutIndex"), 2);

    RunView::OnBossSpawned().Raise(3);
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2);
    EXPECT_EQ(m->GetEquippedItems()[0], b);
    EXPECT_EQ(SavedLoadouts().lastActiveLoadoutIndex, 2) << "saved as the active loadout";
    m->SwitchCardLoadout(1);  // the player changes tabs during the fight
    BossFightEnded().Raise();
    // The way back leads to the loadout that was active when the boss appeared, 0, and neither to
    // the boss loadout 2 nor to tab 1 chosen during the fight.
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 0);

    // With the boss loadout already active neither event switches.
    m->SwitchCardLoadout(2);
    RunView::OnBossSpawned().Raise(3);
    BossFightEnded().Raise();
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 2);

    // A stored mark outside the loadouts reads as none and stays in the store.
    PPAdapter::SetInt("CardBossLoadoutIndex", 5);
    m = Restart();
    // There are three loadouts, so 5 names none of them and reads as -1, the value for no boss
    // loadout.
    EXPECT_EQ(m->BossCardLoadoutIndex(), -1);
    EXPECT_EQ(PPAdapter::GetInt("CardBossLoadoutIndex"), 5);
}

TEST_F(ArmorySaveTest, TheEternalSlotGetsItsStarterLoadoutOnceAndNoBossMark) {
    SoulArmoryManagerBody* m = Restart(SaveSlot::Eternal);
    ASSERT_EQ(m->Loadouts().Saved().size(), 1u);
    // Stops the test here if a starter is missing, because the lines below dereference all three.
    ASSERT_TRUE(m->GetEquippedItems()[0] && m->GetEquippedItems()[1] && m->GetEquippedItems()[2]);
    EXPECT_EQ(m->GetEquippedItems()[0]->name, "Eternal Bow");
    EXPECT_EQ(m->GetEquippedItems()[0]->attack, 100);
    EXPECT_EQ(m->GetEquippedItems()[1]->flatHP, BigDouble(100.0));
    EXPECT_FLOAT_EQ(m->GetEquippedItems()[2]->spellDamageGlobalPrimary, 100);
    // The id tells a loaded starter from a newly made one, which would have the same name and
    // attack.
    const std::string bowId = m->GetEquippedItems()[0]->itemId;

    int raised = 0;
    engine::Subscription s = SoulArmoryManagerBody::OnBossCardLoadoutChanged().Subscribe([&] { ++raised; });
    m->SetBossCardLoadoutIndex(1);
    EXPECT_EQ(m->BossCardLoadoutIndex(), -1);
    // The eternal slot refuses the mark, yet the event is still raised, so a listener is told even
    // though the index stays at -1.
    EXPECT_EQ(raised, 1);
    // Ends the subscription before the restart, so events from the next load cannot reach the
    // counter.
    s.Reset();

    m = Restart(SaveSlot::Eternal);
    EXPECT_EQ(m->GetEquippedItems()[0]->itemId, bowId) << "a second load creates no starters";
    EXPECT_EQ(m->InventoryItems().size(), 3u);
    // After the second load the starters are in the inventory, and the worn slot points at the
    // same object and not at a copy.
    EXPECT_EQ(m->GetEquippedItems()[0], m->InventoryItems()[0]);
}

// ---- the push and the write guard ----

TEST_F(ArmorySaveTest, EquippedCardsArePushedOnceOverLoadSwitchAndReload) {
    SoulArmoryManagerBody* m = MakeManager();
    // The fifth value, 10, is the percentage expected below as the final damage factor 1.10.
    const ItemRef bow = std::make_shared<Item>(0, 0, 0, 0, 10, Rarity::Epic, BigDouble(9.0), CardType::Bow, 1);
    bow->attackDamagePercent = 5;
    bow->accuracy = 2;
    const ItemRef armour = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, BigDouble(9.0), CardType::Armor, 1);
    armour->accuracy = 3;
    armour->flatHP = BigDouble(40.0);
    m->Inventory().Assign({bow, armour});
    m->Loadouts().SetSlot(0, 0, bow);
    m->Loadouts().SetSlot(0, 1, armour);
    m->Loadouts().SetSlot(0, 2, nullptr);
    // Leaves loadout 0 and returns to it, so the store holds the filled loadout as the active one
    // for the restart.
    m->SwitchCardLoadout(1);
    m->SwitchCardLoadout(0);  // saved with loadout 0 active

    m = Restart();
    // The archer must exist before the frame in which the manager starts, or the pushed accuracy
    // would have no receiver.
    auto* archer = engine::GameObject::Create("Archer")->AddComponent<Archer>();
    Frame();  // start pushes the loadout
    // Percentages become factors: 10 gives 1 + 10 / 100 = 1.10, and the attackDamagePercent of 5
    // gives 1.05.
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.10f);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::AttackPercentFactor, SourceKind::SoulCards), 1.05f);
    // 2 from the bow and 3 from the armour make 5. A bow counted twice would give 7.
    EXPECT_EQ(archer->AccuracyFromCards(), 5) << "the bow's accuracy once, the armour's through AddCardAccuracy";
    EXPECT_EQ(CastleStats::ArmorTermBig(Stat::HealthFlat), BigDouble(40.0));

    // Applying again and then reloading are two ways to push the same cards a second time, and
    // neither may change the totals.
    m->ApplyStatsForCurrentLoadoutOnce();
    m->ReloadFromActiveSaveSlot();
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.10f) << "never twice";
    EXPECT_EQ(CastleStats::ArmorTermBig(Stat::HealthFlat), BigDouble(40.0));

    m->SwitchCardLoadout(2);  // an empty loadout takes the card out
    // A factor with nothing in it is 1 and a sum with nothing in it is 0, so these values mean
    // that the cards are gone entirely.
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1.0f);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::AttackPercentFactor, SourceKind::SoulCards), 1.0f);
    EXPECT_EQ(archer->AccuracyFromCards(), 0);
    EXPECT_TRUE(CastleStats::ArmorTermBig(Stat::HealthFlat).IsZero());
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::MythicHealthPercent, SourceKind::CardMythic), 0)
        << "outside the eternal slot the mythic sums are 0";
}

// The cards' worn prefixes are rows: a fallen armory takes nothing back, and the next one
// states its own cards' afresh, leaving the orbs' rows be.
TEST_F(ArmorySaveTest, TheNextArmoryRestatesItsCardsPrefixesAndAFallenOneTakesNothingBack) {
    SoulArmoryManagerBody* m = MakeManager();
    const ItemRef bow = Bow();
    bow->legendaryAffixes = {{LegendaryPrefix::ArrowHaste, 5}};
    m->Inventory().Assign({bow});
    m->Loadouts().SetSlot(0, 0, bow);
    // Slots 1 and 2 are cleared so that the bow is the one card that can add to the sums below.
    m->Loadouts().SetSlot(0, 1, nullptr);
    m->Loadouts().SetSlot(0, 2, nullptr);
    m->SwitchCardLoadout(1);
    m->SwitchCardLoadout(0);
    m->ApplyStatsForCurrentLoadoutOnce();
    StatLedger& l = StatLedger::Game();
    // Uses the same source kind as the cards' prefixes but an id outside the card family, which is
    // how the armory can tell the rows apart.
    const SourceId orb{SourceKind::LegendaryAffixes, 1};
    l.Set(Stat::ArrowHasteChance, orb, 2);
    // 5 from the bow's prefix and 2 from the orb.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::ArrowHasteChance, SourceKind::LegendaryAffixes), 7);

    engine::Destroy(m->gameObject());
    // Lets a frame pass after the destroy call, so that the teardown has run before the rows are
    // read.
    Frame();
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::ArrowHasteChance, SourceKind::LegendaryAffixes), 7) << "nothing taken back";

    // A card the other slot wore; the next armory's loadout does not hold it.
    l.Set(Stat::ArrowHasteChance, {SourceKind::LegendaryAffixes, SoulArmoryManagerBody::CardFamily | 12345}, 9);
    SoulArmoryManagerBody* next = MakeManager();
    Frame();
    next->ApplyStatsForCurrentLoadoutOnce();
    // With the leftover row the sum stood at 5 + 2 + 9 = 16. The new armory drops the 9, since its
    // id is in the card family and no worn card owns it, and states its own 5 again.
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::ArrowHasteChance, SourceKind::LegendaryAffixes), 7);
    // Checked by itself because the sum of 7 alone would not show which rows it is made of.
    EXPECT_FLOAT_EQ(l.Value(Stat::ArrowHasteChance, orb), 2);
}

TEST_F(ArmorySaveTest, NothingIsWrittenDuringASlotSwitch) {
    SoulArmoryManagerBody* m = MakeManager();
    m->AddItemToInventory(Bow(), false);
    m->SaveAllCardLoadouts();
    const std::string before = PPAdapter::GetString("allCardLoadouts");
    // Changes the loadouts in memory, so a save that slipped through would produce a text
    // different from the one kept above.
    m->Loadouts().SetSlot(1, 0, m->InventoryItems()[0]);
    SaveSlotManager::SuppressWritesUntilNextSceneLoad();
    m->SwitchCardLoadout(1);
    m->SetBossCardLoadoutIndex(1);
    m->SaveAllCardLoadouts();
    // The switch itself is refused and not just its write; otherwise the memory would disagree
    // with the store once writes are allowed again.
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 0);
    EXPECT_EQ(m->BossCardLoadoutIndex(), -1);
    EXPECT_EQ(PPAdapter::GetString("allCardLoadouts"), before);
}

TEST_F(ArmorySaveTest, ASaveHoldingTheOtherSlotsCardsReloadsFirst) {
    SoulArmoryManagerBody* m = MakeManager();
    const ItemRef bow = Bow();
    m->AddItemToInventory(bow, false);
    m->SaveAllCardLoadouts();
    // Read by full key, because PPAdapter will point at the eternal slot's record after the slot
    // changes.
    const std::string normal = engine::PrefStore::Default().GetString("save_SoulArmoryInventory");
    ASSERT_NE(normal.find(bow->itemId), std::string::npos);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);  // nobody is told
    m->SaveAllCardLoadouts();
    // The save finds that the manager's cards belong to another slot than the active one, and
    // loads the active slot before it writes.
    EXPECT_EQ(m->LoadedSaveSlot(), SaveSlot::Eternal);
    EXPECT_FALSE(m->InventoryContainsItemByIdentity(bow));
    const std::string eternal = engine::PrefStore::Default().GetString("save_eternal_SoulArmoryInventory");
    EXPECT_EQ(eternal.find(bow->itemId), std::string::npos) << "the normal slot's card is not written across";
    EXPECT_NE(eternal.find("Eternal Bow"), std::string::npos);
    // The normal slot's text must be untouched as well, so the cards dropped from memory are still
    // there when that slot is used again.
    EXPECT_EQ(engine::PrefStore::Default().GetString("save_SoulArmoryInventory"), normal);
}

TEST_F(ArmorySaveTest, TheArmorySurvivesARestartAndASlotSwitch) {
    SoulArmoryManagerBody* m = MakeManager();
    const ItemRef bow = Bow(7), artifact = Artifact(2);
    m->AddItemToInventory(bow, true);
    m->AddItemToInventory(artifact, true);
    m->AddSoulPower(BigDouble(250.0));
    // The bow goes into loadout 1, not the first one, so the restart also has to bring back which
    // loadout was active.
    m->Loadouts().SetSlot(1, 0, bow);
    m->SwitchCardLoadout(1);

    m = Restart();
    ASSERT_EQ(m->InventoryItems().size(), 2u);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(250.0));
    EXPECT_EQ(m->CurrentCardLoadoutIndex(), 1);
    ASSERT_TRUE(m->GetEquippedItems()[0]);
    EXPECT_EQ(m->GetEquippedItems()[0]->itemId, bow->itemId);
    EXPECT_EQ(m->GetEquippedItems()[0], m->InventoryItems()[0]) << "the slot holds the inventory's object";
    EXPECT_EQ(Stacks(*m), std::vector<int>{2});

    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    EXPECT_EQ(m->LoadedSaveSlot(), SaveSlot::Eternal);
    // The soul power belongs to the slot, so the 250 of the normal slot must not show here.
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(0.0));
    EXPECT_EQ(Stacks(*m), std::vector<int>{2}) << "artifacts are shared by both slots";
    EXPECT_EQ(m->GetEquippedItems()[0]->name, "Eternal Bow");

    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(m->TotalSoulPower(), BigDouble(250.0));
    EXPECT_EQ(m->GetEquippedItems()[0]->itemId, bow->itemId);
    // Still 2 after a change in both directions: the shared pool is neither added to itself nor
    // lost when a slot loads.
    EXPECT_EQ(Stacks(*m), std::vector<int>{2});
}

// ---- identity and new marks ----

TEST_F(ArmorySaveTest, CardIdentityAndTheNewCardCounter) {
    Item a1, A1, blank;
    a1.itemId = "a1";
    A1.itemId = "A1";
    Item twin = a1;
    // Ids that differ in upper and lower case alone belong to different cards.
    EXPECT_FALSE(SoulArmoryManagerBody::AreSameCard(&a1, &A1));
    // The copy is another object with the same id, so identity follows the id and not the address.
    EXPECT_TRUE(SoulArmoryManagerBody::AreSameCard(&a1, &twin));
    EXPECT_TRUE(SoulArmoryManagerBody::AreSameCard(&blank, &blank));
    EXPECT_FALSE(SoulArmoryManagerBody::AreSameCard(&blank, &a1));

    SoulArmoryManagerBody* m = MakeManager();
    ItemRef first = Bow(), second = Bow();
    first->isNewlyAcquired = second->isNewlyAcquired = true;
    // The first card is marked as new without being given an order here, and the second already
    // has 7.
    second->newlyAcquiredOrder = 7;
    m->Inventory().Assign({first, second});
    // Puts the second card in two places, which the count of owned cards further down must take as
    // one.
    m->Loadouts().SetSlot(0, 0, second);
    m->RebuildNewlyAcquiredOrderCounter();
    EXPECT_EQ(first->newlyAcquiredOrder, 1);
    EXPECT_EQ(m->NewCards().Glow(), 7);
    // The counter goes on after the highest order in use, 7, and not after the number of marked
    // cards, so a new card cannot share an order with an old one.
    EXPECT_EQ(m->AllocateNewlyAcquiredOrder(), 8);
    EXPECT_EQ(m->EnumerateOwnedItemsUnique().size(), 2u);

    m->DismissAllNewCardIndicators();
    EXPECT_FALSE(first->isNewlyAcquired);
    // With the marks gone no order is in use, so the numbering can begin at 1 again.
    EXPECT_EQ(m->AllocateNewlyAcquiredOrder(), 1);
}

}  // namespace
