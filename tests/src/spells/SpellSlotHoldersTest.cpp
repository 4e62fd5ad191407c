/*
 * Checks how holders reserve spell slots: each is listed under a pointer as its key, and Reassign
 * hands out open slots from the right and reports the held ones only when they changed. Refresh is
 * tested apart from that, by counting how often its callback runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "spells/SpellSlotHolders.h"
#include "support/EngineFixture.h"

namespace {

// Keeps two results apart: Some({}) means the holders changed and now hold nothing, while nullopt
// means nothing changed.
std::optional<std::vector<int>> Some(std::vector<int> held) { return held; }

class SpellSlotHoldersTest : public vtest::EngineTest {
protected:
    SpellSlotHolders holders;
    int open = 4;  // slots 0..3 open by the base unlocks
    std::optional<std::vector<int>> Reassign() {
        // Reads open at each call, so a test opens or closes slots by setting that field before it
        // reassigns.
        return holders.Reassign(6, [this](int slot) { return slot < open; });
    }
    std::vector<int> Held() {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i)
            if (holders.IsHeld(i)) out.push_back(i);
        return out;
    }
    // Only the addresses matter, as keys for the holders; the values are not read.
    int a = 0, b = 0, c = 0;
};

TEST_F(SpellSlotHoldersTest, HoldersTakeTheOpenSlotsFromTheRightInArrivalOrderAndShiftWhenOneLetsGo) {
    ASSERT_TRUE(holders.Add(&a, nullptr));
    ASSERT_TRUE(holders.Add(&b, nullptr));
    // With slots 0 to 3 open, a came first and gets 3, b gets 2; the list is in ascending order.
    EXPECT_EQ(Reassign(), Some({2, 3}));
    EXPECT_EQ(Held(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(holders.HoldsSlot(&a));
    EXPECT_EQ(Reassign(), std::nullopt) << "nothing changed";

    holders.Add(&a, nullptr);  // listed once
    open = 6;
    EXPECT_EQ(Reassign(), Some({4, 5})) << "a new world opened slots further right";
    EXPECT_TRUE(holders.Remove(&a));
    EXPECT_FALSE(holders.Remove(&a));
    EXPECT_EQ(Reassign(), Some({5})) << "b moves into the rightmost slot";

    open = 0;
    holders.Add(&c, nullptr);
    EXPECT_EQ(Reassign(), Some({}));
    EXPECT_FALSE(holders.HoldsSlot(&c)) << "no open slot, nothing held";
}

TEST_F(SpellSlotHoldersTest, AHolderWhoseLifeEndedIsDropped) {
    auto* pet = engine::GameObject::Create("Pet")->AddComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(holders.Add(&a, pet));
    holders.SetIcon(&a, "WispIcon");
    ASSERT_EQ(Reassign(), Some({3}));
    EXPECT_EQ(holders.IconOf(3), "WispIcon");
    EXPECT_EQ(holders.IconOf(2), "");

    engine::GameObject* go = pet->gameObject();
    engine::Destroy(go);
    // Lets the destruction take effect before the holder is looked up again.
    Frame();
    EXPECT_FALSE(holders.Remove(&a)) << "a holder whose life ended cannot let go itself";
    EXPECT_EQ(Reassign(), Some({}));
    EXPECT_EQ(holders.IconOf(3), "");

    EXPECT_FALSE(holders.Add(nullptr, nullptr));
}

TEST_F(SpellSlotHoldersTest, ARefreshRunsWhenForcedOrTheWorldOrSlotMovedAndNeverInsideItself) {
    int runs = 0;
    auto count = [&] { ++runs; };
    // The first call runs unforced, as no world or slot was seen before; the second repeats the
    // same pair and is skipped.
    holders.Refresh(false, 1, 0, count);
    holders.Refresh(false, 1, 0, count);
    EXPECT_EQ(runs, 1);
    holders.Refresh(false, 2, 0, count);
    holders.Refresh(false, 2, 1, count);
    holders.Refresh(true, 2, 1, count);
    EXPECT_EQ(runs, 4);
    // The inner call is forced and names a new world, yet is refused while the outer one runs: 4 +
    // 1 = 5.
    holders.Refresh(true, 2, 1, [&] {
        ++runs;
        holders.Refresh(true, 3, 1, count);
    });
    EXPECT_EQ(runs, 5);
}

}  // namespace
