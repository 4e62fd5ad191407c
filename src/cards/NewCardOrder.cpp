/*
 * Numbers newly acquired cards and keeps the counter beyond the highest number found: Mark takes
 * its number from Allocate, which calls Rebuild on the owned cards once the counter has left its
 * range.
 */
#include "cards/NewCardOrder.h"

#include <algorithm>

#include "cards/Item.h"

namespace {
// The counter stops short of int's end so that next + 1 never overflows.
constexpr int kLastOrder = 2147483647;
}  // namespace

void NewCardOrder::Rebuild(const std::vector<ItemRef>& owned) {
    int m = 0;
    for (const ItemRef& card : owned) {
        if (!card->isNewlyAcquired)
            card->newlyAcquiredOrder = 0;
        else if (card->newlyAcquiredOrder <= 0)
            card->newlyAcquiredOrder = m + 1;
        m = std::max(m, card->newlyAcquiredOrder);
    }
    glow_ = m;
    // With marks 3 and 7 the glow is 7 and the next number 8.
    next_ = m > kLastOrder - 2 ? kLastOrder : m + 1;
}

int NewCardOrder::Allocate(const OwnedCards& owned) {
    if (next_ < 1 || next_ > kLastOrder - 1) Rebuild(owned());
    const int r = std::max(1, next_);
    next_ = r >= kLastOrder - 1 ? kLastOrder : r + 1;
    return r;
}

void NewCardOrder::Mark(Item& card, const OwnedCards& owned) {
    card.isNewlyAcquired = true;
    card.newlyAcquiredOrder = Allocate(owned);
    glow_ = card.newlyAcquiredOrder;
}
