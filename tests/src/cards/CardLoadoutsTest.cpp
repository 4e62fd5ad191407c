// The card loadouts: a card put into the worn loadout is worn at once, one put elsewhere is
// not; loadouts grow and never shrink; a card is found in each loadout once, by identity;
// a stored place is written back only while the game leaves it empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/CardLoadouts.h"
#include "cards/Item.h"

namespace {

using ItemRef = CardLoadouts::ItemRef;

// Each call makes a new object, so two cards with the same id test matching by id rather than by
// pointer.
ItemRef Card(const std::string& id) {
    auto card = std::make_shared<Item>();
    card->itemId = id;
    return card;
}

TEST(CardLoadoutsTest, APutIntoTheWornLoadoutIsWornAndOneElsewhereIsNot) {
    CardLoadouts loadouts;
    loadouts.Reset(3);
    loadouts.SetCurrent(1);
    const ItemRef bow = Card("bow"), armour = Card("armour");
    // The arguments are loadout, place and card, both numbers counted from zero. Loadout 1 is
    // current, so only this put reaches the worn cards.
    loadouts.Put(1, 0, bow);
    loadouts.Put(2, 1, armour);
    EXPECT_EQ(loadouts.Worn()[0], bow);
    EXPECT_FALSE(loadouts.Worn()[1]) << "loadout 3 is not worn";
    EXPECT_EQ(loadouts.At(2)[1], armour);

    loadouts.SetCurrent(2);
    // Replaces the worn cards as a whole: the bow's place becomes empty because loadout 2 has
    // nothing there.
    loadouts.WearCurrent();
    EXPECT_FALSE(loadouts.Worn()[0]);
    EXPECT_EQ(loadouts.Worn()[1], armour);
    EXPECT_EQ(loadouts.WornSlotOf(Card("armour")), 1) << "a copy with the same id is the same card";
    EXPECT_EQ(loadouts.WornSlotOf(bow), -1);
    // A null card is not worn, even though empty places exist; the answer is -1, as for an absent
    // card.
    EXPECT_EQ(loadouts.WornSlotOf(nullptr), -1);
}

TEST(CardLoadoutsTest, CapacityGrowsWithEmptyLoadoutsAndNeverShrinks) {
    CardLoadouts loadouts;
    loadouts.Reset(1);
    loadouts.SetSlot(0, 2, Card("spell"));
    loadouts.EnsureCapacity(3);
    ASSERT_EQ(loadouts.Count(), 3);
    EXPECT_TRUE(loadouts.At(0)[2]) << "the first loadout keeps its card";
    for (size_t l = 1; l < 3; ++l)
        for (const ItemRef& slot : loadouts.At(l)) EXPECT_FALSE(slot);
    // Asking for fewer than the three present changes nothing.
    loadouts.EnsureCapacity(1);
    EXPECT_EQ(loadouts.Count(), 3);
    // Unlike the capacity call, a reset sets the exact count and can therefore shrink it.
    loadouts.Reset(1);
    ASSERT_EQ(loadouts.Count(), 1);
    EXPECT_FALSE(loadouts.At(0)[2]) << "a reset empties what it keeps";
}

TEST(CardLoadoutsTest, ACardIsFoundInEachLoadoutHoldingItOnce) {
    CardLoadouts loadouts;
    loadouts.Reset(3);
    const ItemRef shared = Card("s");
    loadouts.SetSlot(0, 0, shared);
    // Loadout 0 matches in two places but must be listed once, and loadout 1 holds nothing, which
    // gives 0 and 2.
    loadouts.SetSlot(0, 1, Card("s"));  // the same card twice in one loadout
    loadouts.SetSlot(2, 2, shared);
    EXPECT_EQ(loadouts.IndicesHolding(shared), (std::vector<int>{0, 2}));
    EXPECT_TRUE(loadouts.IndicesHolding(Card("other")).empty());
    EXPECT_TRUE(loadouts.IndicesHolding(nullptr).empty());
}

TEST(CardLoadoutsTest, AStoredPlaceIsWrittenBackUntilThePlayerFillsIt) {
    CardLoadouts loadouts;
    loadouts.KeepPlace(1, 2, "unread-card");
    // The last argument says whether the place is filled in the game. Passing true has a lasting
    // effect, since it drops the stored card, so the order of these checks matters: the filled
    // case comes after the stored value has been read.
    const engine::json::Json* kept = loadouts.KeptForSave(1, 2, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, "unread-card");
    EXPECT_EQ(loadouts.KeptForSave(1, 1, false), nullptr) << "another place keeps nothing";
    EXPECT_EQ(loadouts.KeptForSave(1, 2, true), nullptr) << "filled: the stored card is dropped";
    EXPECT_EQ(loadouts.KeptForSave(1, 2, false), nullptr) << "and stays dropped once emptied again";

    // Another place is stored first, so that the clearing has something to remove.
    loadouts.KeepPlace(0, 0, "again");
    loadouts.ClearKeptPlaces();
    EXPECT_EQ(loadouts.KeptForSave(0, 0, false), nullptr);
}

}  // namespace
