// The new-card numbering: a load renumbers the marks, arrivals count on and glow, and the
// counter rebuilds itself rather than overflow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cards/Item.h"
#include "cards/NewCardOrder.h"

namespace {

using ItemRef = std::shared_ptr<Item>;

ItemRef Card(bool isNew, int order) {
    auto card = std::make_shared<Item>();
    card->isNewlyAcquired = isNew;
    card->newlyAcquiredOrder = order;
    return card;
}

TEST(NewCardOrderTest, ARebuildRenumbersTheMarksAndGlowsTheLatest) {
    // The order of the list matters, because the numbering keeps a running highest: unnumbered
    // takes 0 + 1 = 1, latest keeps its 7, and after takes 7 + 1 = 8. The 4 on stale carries no
    // mark, so it is wiped and does not raise the highest.
    const ItemRef stale = Card(false, 4), unnumbered = Card(true, 0), latest = Card(true, 7), after = Card(true, 0);
    const std::vector<ItemRef> owned{stale, unnumbered, latest, after};
    NewCardOrder order;
    order.Rebuild(owned);
    EXPECT_EQ(stale->newlyAcquiredOrder, 0) << "no mark, no number";
    EXPECT_EQ(unnumbered->newlyAcquiredOrder, 1);
    EXPECT_EQ(after->newlyAcquiredOrder, 8) << "numbered after the highest before it";
    EXPECT_EQ(order.Glow(), 8);
    EXPECT_EQ(order.Next(), 9);

    order.Rebuild({});
    EXPECT_EQ(order.Glow(), 0);
    EXPECT_EQ(order.Next(), 1);
}

TEST(NewCardOrderTest, ArrivalsCountOnAndTheLastOneGlows) {
    NewCardOrder order;
    std::vector<ItemRef> owned;
    int asked = 0;
    auto list = [&] {
        // Counts the calls, so the test can tell that Mark and Allocate leave the owned cards
        // unread while the counter has room.
        ++asked;
        return owned;
    };
    for (int i = 0; i < 3; ++i) {
        owned.push_back(Card(false, 0));
        order.Mark(*owned.back(), list);
    }
    EXPECT_EQ(owned[2]->newlyAcquiredOrder, 3);
    EXPECT_TRUE(owned[2]->isNewlyAcquired);
    EXPECT_EQ(order.Glow(), 3);
    EXPECT_EQ(asked, 0) << "the owned cards are read only for a rebuild";
    order.ClearGlow();
    EXPECT_EQ(order.Glow(), 0);
    EXPECT_EQ(order.Allocate(list), 4) << "clearing the glow keeps the count";
    order.Restart();
    EXPECT_EQ(order.Allocate(list), 1);
}

TEST(NewCardOrderTest, TheCounterRebuildsBeforeItWouldOverflow) {
    // One below the largest 32-bit int, so the next number is the last one the counter can hold.
    const ItemRef top = Card(true, 2147483646);
    NewCardOrder order;
    order.Rebuild({top});
    EXPECT_EQ(order.Next(), 2147483647) << "pinned at the end";
    // Lowering the card's number by hand shows that Allocate reads the cards again: only a fresh
    // read gives 5 + 1 = 6.
    top->newlyAcquiredOrder = 5;
    EXPECT_EQ(order.Allocate([&] { return std::vector<ItemRef>{top}; }), 6) << "rebuilt from the cards first";
    EXPECT_EQ(order.Next(), 7);
}

}  // namespace
