// The stone balances: what the store holds, what a change saves, and the manager's events
// and statics over them.
#include <gtest/gtest.h>

#include <vector>

#include "pets/PetSaveKeys.h"
#include "pets/PetStones.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;
using Kind = PetStones::Kind;

// Checks the two stone balances at two levels: first PetStones directly against the save store,
// then the manager that reports changes through events. A balance is loaded from its key, changed
// by adding or spending, and written back when the change is real. The static adders work on the
// store when no manager runs and reach the running manager otherwise.
class PetStonesInStore : public PetsTest {};

TEST_F(PetStonesInStore, ABalanceBelowZeroLoadsAsZeroAndEachKindKeepsItsOwnKey) {
    PetSaves::BondingStones.Set(-40);
    PetSaves::AwakeningStones.Set(12);
    PetStones stones;
    EXPECT_EQ(stones.Load(Kind::Bonding), 0);
    EXPECT_EQ(stones.Load(Kind::Awakening), 12);
    // The sum starts from the loaded 0 and not from the stored -40, so the store ends at 5.
    EXPECT_TRUE(stones.Add(Kind::Bonding, 5));
    EXPECT_EQ(PetSaves::BondingStones.Get(), 5);
    EXPECT_EQ(PetSaves::AwakeningStones.Get(), 12) << "the other balance is not written";
}

TEST_F(PetStonesInStore, OnlyARealChangeIsSaved) {
    PetStones stones;
    stones.Load(Kind::Awakening);
    struct Case {
        bool add;
        int amount;
        bool result;
        int balance;
    };
    // The balance carries over from case to case, so their order matters. Adding zero or less
    // fails, while spending zero or less succeeds without a change; spending 10 of 9 is refused
    // and takes nothing.
    for (const Case& c : {Case{true, 0, false, 0}, Case{true, -3, false, 0}, Case{true, 9, true, 9},
                          Case{false, 0, true, 9}, Case{false, -2, true, 9}, Case{false, 10, false, 9},
                          Case{false, 9, true, 0}}) {
        const bool r = c.add ? stones.Add(Kind::Awakening, c.amount) : stones.TrySpend(Kind::Awakening, c.amount);
        EXPECT_EQ(r, c.result) << (c.add ? "add " : "spend ") << c.amount;
        EXPECT_EQ(stones.Balance(Kind::Awakening), c.balance) << (c.add ? "add " : "spend ") << c.amount;
        EXPECT_EQ(PetSaves::AwakeningStones.Get(), c.balance) << "the store follows the balance";
    }
    EXPECT_EQ(stones.Balance(Kind::Bonding), 0);
}

class PetStonesOfTheManager : public PetsTest {};

TEST_F(PetStonesOfTheManager, SpendingAndAddingStones) {
    PetManagerBody* m = MakeManager();
    std::vector<int> seen;
    auto sub = m->AwakeningStonesChanged().Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_TRUE(m->TrySpendBondingStones(0));
    EXPECT_TRUE(m->TrySpendAwakeningStones(-5));
    m->AddAwakeningStones(0);
    EXPECT_TRUE(seen.empty());
    m->AddAwakeningStones(7);
    EXPECT_FALSE(m->TrySpendAwakeningStones(8));
    EXPECT_TRUE(m->TrySpendAwakeningStones(7));
    // The event carries the new balance, not the difference, and the refused spend of 8 raises
    // none.
    EXPECT_EQ(seen, (std::vector<int>{7, 0}));
    EXPECT_EQ(PetSaves::AwakeningStones.Get(), 0);
}

TEST_F(PetStonesOfTheManager, TheStaticAddersWorkWithoutAManager) {
    PetSaves::BondingStones.Set(-3);
    PetManager::AddBondingStonesStatic(-5);
    EXPECT_EQ(PetSaves::BondingStones.Get(), -3);
    PetManager::AddBondingStonesStatic(4);
    // A negative stored balance counts as 0 before the addition, so -3 and 4 give 4, not 1.
    EXPECT_EQ(PetSaves::BondingStones.Get(), 4);
    PetManager::AddAwakeningStonesStatic(6);
    EXPECT_EQ(PetSaves::AwakeningStones.Get(), 6);

    PetManagerBody* m = MakeManager();
    EXPECT_EQ(m->BondingStones(), 4);
    PetManager::AddBondingStonesStatic(3);
    EXPECT_EQ(m->BondingStones(), 7);
}

}  // namespace
