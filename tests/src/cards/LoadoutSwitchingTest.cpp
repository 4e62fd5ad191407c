// What the screen says of a card's loadouts (worn now, in others, in none; tabs once each and
// in order), and a card taken out of every loadout: the worn slot empties and its stats come
// out only when asked and only while they are in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/BossLoadoutReturn.h"
#include "cards/CardLoadouts.h"
#include "cards/Item.h"
#include "cards/LoadoutSwitching.h"

namespace {

using ItemRef = LoadoutSwitching::ItemRef;

// The id is what identifies a card here: two objects made with the same id count as one card,
// which the removal test relies on.
ItemRef Card(const std::string& id) {
    auto card = std::make_shared<Item>();
    card->itemId = id;
    return card;
}

// Keeps real loadouts, so a test can inspect the slots afterwards, and notes the calls that reach
// the screen, the stats or the save in the order they arrive. The applied flag is plain state and
// leaves no entry in calls.
class FakeHost final : public LoadoutSwitching::Host {
public:
    CardLoadouts loadouts;
    BossLoadoutReturn bossReturn;
    bool applied = true;
    std::vector<std::string> calls;
    CardLoadouts& Loadouts() override { return loadouts; }
    const CardLoadouts& Loadouts() const override { return loadouts; }
    BossLoadoutReturn& BossReturn() override { return bossReturn; }
    int NumberOfCardLoadouts() const override { return 3; }
    void LeaveSelectionModes() override { calls.push_back("leave modes"); }
    void EnsureLoadoutCapacity(int count) override { loadouts.EnsureCapacity(count); }
    bool StatsApplied() const override { return applied; }
    void SetStatsApplied(bool on) override { applied = on; }
    void ApplyStatsToSystems(const ItemRef& card, bool) override { calls.push_back("in " + card->itemId); }
    void RemoveStatsFromSystems(const ItemRef& card) override { calls.push_back("out " + card->itemId); }
    void RefreshEternalMythicDerivedBonuses() override { calls.push_back("mythic"); }
    void RebuildEquippedSlots(bool) override { calls.push_back("slots"); }
    void UpdateInventoryDisplay(bool) override { calls.push_back("display"); }
    void SaveAllCardLoadouts() override { calls.push_back("save"); }
};

TEST(LoadoutSwitchingTest, TheScreenNamesACardsLoadoutsOnceEachInOrder) {
    CardLoadouts loadouts;
    loadouts.Reset(3);
    const ItemRef worn = Card("worn"), elsewhere = Card("elsewhere"), loose = Card("loose");
    // The arguments are loadout, slot and card. The worn card goes into loadout 2 before loadout
    // 0, so "T1, T3" below shows that tabs are sorted and not listed as filled.
    loadouts.SetSlot(2, 0, worn);
    loadouts.SetSlot(0, 1, worn);
    loadouts.SetSlot(1, 2, elsewhere);
    loadouts.SetCurrent(0);
    // Fills the worn view from the current loadout, so it has to follow both the slots and
    // SetCurrent.
    loadouts.WearCurrent();
    struct Case {
        ItemRef card;
        // 2 for a card worn now, 1 for a card only in other loadouts, 0 for a card in none. Labels
        // number tabs from 1, so loadout 0 reads T1.
        int rank;
        const char* label;
        const char* badge;
    } cases[] = {
        {worn, 2, "Equipped (T1, T3)", "EQUIP T1/T3"},
        {elsewhere, 1, "Used in T2", "USED T2"},
        {loose, 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadoutSwitching::UsageRank(loadouts, c.card), c.rank) << c.card->itemId;
        EXPECT_EQ(LoadoutSwitching::UsageLabel(loadouts, c.card), c.label) << c.card->itemId;
        EXPECT_EQ(LoadoutSwitching::UsageBadgeLabel(loadouts, c.card), c.badge) << c.card->itemId;
    }
    EXPECT_EQ(LoadoutSwitching::FormatTabList({2, -1, 0, 2}), "T1, T3") << "each tab once, in order, none for -1";
    EXPECT_EQ(LoadoutSwitching::ImpactMessageForItem(loadouts, loose), "");
    // Three cards go in but the loose one is not counted. The tabs are the union of both others:
    // T1 and T3 from the first, T2 from the second.
    EXPECT_EQ(LoadoutSwitching::ImpactMessageForItems(loadouts, {worn, loose, elsewhere}),
              "\n\n<color=yellow>2 cards are equipped in T1, T2, T3 and will be removed from those tabs.</color>");
}

TEST(LoadoutSwitchingTest, ACardLeavesEveryLoadoutAndItsWornStatsOnlyWhenAskedAndIn) {
    struct Case {
        const char* what;
        bool applied, removeStats;
        std::vector<std::string> calls;
    } cases[] = {
        {"stats in and asked", true, true, {"out c", "mythic", "slots"}},
        {"not asked", true, false, {"slots"}},
        {"stats not in", false, true, {"slots"}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        // Set before the removal, because RemoveFromAll decides by this flag as well as by
        // removeStats.
        host.applied = c.applied;
        host.loadouts.Reset(3);
        const ItemRef card = Card("c");
        host.loadouts.SetSlot(0, 1, card);
        host.loadouts.SetSlot(2, 1, Card("c"));  // read again from the save: the same card
        // Comes after the slots are filled, so the card is in worn slot 1 and its removal has
        // something to empty.
        host.loadouts.WearCurrent();
        LoadoutSwitching::RemoveFromAll(host, card, c.removeStats);
        // The card's stats come out before the derived bonuses are refreshed, and the slots are
        // rebuilt last. The exact list also shows that RemoveFromAll neither saves nor refreshes
        // the inventory display.
        EXPECT_EQ(host.calls, c.calls) << c.what;
        EXPECT_TRUE(host.loadouts.IndicesHolding(card).empty()) << c.what;
        EXPECT_FALSE(host.loadouts.Worn()[1]) << c.what;
    }
    FakeHost host;
    // The stats are in and their removal is asked for, yet nothing is called: the card sits only
    // in loadout 1, which is not the worn one.
    host.loadouts.Reset(3);
    host.loadouts.SetSlot(1, 0, Card("c"));
    LoadoutSwitching::RemoveFromAll(host, Card("c"), true);
    EXPECT_TRUE(host.calls.empty()) << "another loadout's slot: the worn views stay";
}

}  // namespace
