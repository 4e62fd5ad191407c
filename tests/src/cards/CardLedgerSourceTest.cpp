// A card's instance among the stat sources: by id, so a card read again from the save keeps
// its rows; an id-less card has an instance of its own that no later card can take.
#include <gtest/gtest.h>

#include "cards/CardLedgerSource.h"
#include "cards/Item.h"

namespace {

TEST(CardLedgerSourceTest, ACardIsItsIdAndAnIdlessCardItsOwnInstance) {
    Item saved, readAgain, other;
    saved.itemId = readAgain.itemId = "c0ffee";
    other.itemId = "beef";
    EXPECT_EQ(CardLedgerSource(&saved), CardLedgerSource(&readAgain)) << "the same card, another object";
    EXPECT_NE(CardLedgerSource(&saved), CardLedgerSource(&other));

    Item delta, copy;
    const Item second = delta;  // a copy is a new source
    EXPECT_NE(CardLedgerSource(&delta), CardLedgerSource(&copy));
    EXPECT_NE(CardLedgerSource(&delta), CardLedgerSource(&second));
    EXPECT_EQ(CardLedgerSource(&delta), CardLedgerSource(&delta));

    for (const Item* card : {&saved, &delta}) EXPECT_NE(CardLedgerSource(card) & CardFamily, 0u) << "every card in the family";
    EXPECT_EQ(CardLedgerSource(nullptr), 0u);
}

}  // namespace
