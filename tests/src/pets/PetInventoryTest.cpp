// The inventory part: the copies' lookups, the slots and their runtimes.
#include <gtest/gtest.h>

#include "pets/PetInventory.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

// --- the inventory part on its own ---------------------------------------------------------

class PetInventoryPart : public PetsTest {
protected:
    // The arguments run progress, level, star, bond: Copy("Ember Kit", 2, 2, 1, 5) is a level 2
    // copy with one star and bond 5. Each call makes a new object, and the tests compare
    // references, so equal values do not make two copies the same.
    PetInstanceRef Copy(const char* name, int progress, int level, int star, int bond = 0) const {
        return std::make_shared<PetInstance>(Pet(name), progress, level, 4, star, bond, 0);
    }
};

TEST_F(PetInventoryPart, LookupsPickTheCopyByProgressByRankAndTheHighestStar) {
    PetInventory inv;
    // The two Ember Kits lead in different things, three stars against level 2, so a lookup that
    // ranks by the wrong field returns the other copy.
    PetInstanceRef low = Copy("Ember Kit", 1, 1, 3), ahead = Copy("Ember Kit", 2, 2, 1, 5), owl = Copy("Rune Owl", 0, 1, 1);
    inv.Add(low);
    inv.Add(owl);
    inv.Add(ahead);
    EXPECT_EQ(inv.FirstOf(Pet("Ember Kit")), low);
    EXPECT_EQ(inv.AnchorOf(Pet("Ember Kit")), ahead) << "the higher level leads the shared progress";
    EXPECT_EQ(inv.BestOf(Pet("Ember Kit")), low) << "the higher star leads the slot";
    EXPECT_EQ(inv.HighestStar(Pet("Ember Kit")), 3);
    EXPECT_EQ(inv.CopiesOf(Pet("Ember Kit")), (std::vector<PetInstanceRef>{low, ahead}));
    // Rune Owl was added between the two Ember Kits, so this shows each pet listed once, at the
    // place of its first copy.
    EXPECT_EQ(inv.PetsInOrder(), (std::vector<PetRef>{Pet("Ember Kit"), Pet("Rune Owl")}));
    // No pet, or one without copies.
    EXPECT_EQ(inv.FirstOf(nullptr), nullptr);
    EXPECT_EQ(inv.AnchorOf(Pet("Moss Turtle")), nullptr);
    // With no pet the answer is 1, the lowest star, and not 0.
    EXPECT_EQ(inv.HighestStar(nullptr), 1);
    EXPECT_FALSE(inv.Owns(Pet("Moss Turtle")));

    EXPECT_TRUE(inv.Remove(low));
    EXPECT_FALSE(inv.Remove(low)) << "a copy goes once";
    EXPECT_FALSE(inv.Holds(low));
    EXPECT_EQ(inv.HighestStar(Pet("Ember Kit")), 1);
}

TEST_F(PetInventoryPart, SlotsIgnoreIndicesOutOfRangeAndCountOnlyOpenEmptyOnes) {
    PetInventory inv;
    inv.GrowSlots(4);
    inv.GrowSlots(2);  // never shrinks
    ASSERT_EQ(inv.SlotCount(), 4);
    inv.SetUnlocked(0, true);
    inv.SetUnlocked(2, true);
    inv.SetUnlocked(9, true);
    inv.SetEquipped(-1, Pet("Ember Kit"));
    EXPECT_EQ(inv.UnlockedCount(), 2);
    EXPECT_EQ(inv.NextLocked(), 1);
    EXPECT_FALSE(inv.AnyOccupied());

    inv.SetEquipped(0, Pet("Ember Kit"));
    inv.SetEquipped(1, Pet("Rune Owl"));  // held by a locked slot: not occupied
    EXPECT_EQ(inv.SlotOf(Pet("Rune Owl")), 1);
    EXPECT_TRUE(inv.IsEquipped(Pet("Ember Kit")));
    EXPECT_FALSE(inv.IsEquipped(nullptr));
    EXPECT_TRUE(inv.AnyOccupied());
    // Slot 0 is open but holds a pet, slot 1 is locked and slot 2 is open and empty. Looking at
    // the first 1 or 2 slots finds nothing, and the first 3 reach slot 2. A count of 0 means every
    // slot, and 9 stops at the last one.
    const std::pair<int, bool> empty[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}, {9, true}};
    for (auto [first, has] : empty) EXPECT_EQ(inv.HasUnlockedEmpty(first), has) << "first " << first << " slots";
    EXPECT_EQ(inv.EquippedPet(7), nullptr);
    EXPECT_FALSE(inv.IsUnlocked(-1));
    // The result is the new slot's index, so four slots give 4, and the slot starts locked.
    EXPECT_EQ(inv.AddSlot(), 4);
    EXPECT_FALSE(inv.IsUnlocked(4));
}

TEST_F(PetInventoryPart, AnAddedSlotBringsItsRequirementAfterTheDesignersGrownList) {
    PetInventory inv;
    inv.SetRequirements({{"a"}, {"b"}});
    // Two blank entries fill the list up to the slot count. The appended one then lands at index
    // 4, the same as its slot.
    inv.GrowRequirements(4);
    inv.GrowRequirements(1);  // never shrinks
    inv.GrowSlots(4);
    EXPECT_EQ(inv.AddSlot({"fifth"}), 4);
    const std::vector<PetSlotUnlockRequirement>& r = inv.Requirements();
    ASSERT_EQ(r.size(), 5u);
    const char* want[] = {"a", "b", "", "", "fifth"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r[i].requirementText, want[i]) << i;
}

TEST_F(PetInventoryPart, RuntimesAreNumberedByTheirPlaceAndNoneOutOfRange) {
    PetInventory inv;
    inv.GrowRuntime(3);
    ASSERT_EQ(inv.RuntimeCount(), 3);
    inv.Runtime(2)->SlotIndex = 7;  // a stale number is put right by the next resize
    inv.PopRuntime();
    inv.GrowRuntime(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inv.Runtime(i)->SlotIndex, i);
    // Three runtimes have indices 0 to 2, so 3 and -1 are the nearest values outside on each side.
    EXPECT_EQ(inv.Runtime(3), nullptr);
    EXPECT_EQ(inv.Runtime(-1), nullptr);
}

}  // namespace
