#pragma once
// The order newly acquired cards are numbered in, and which number glows (the latest card
// the player got, 0 for none). The numbers live on the cards; this keeps the counter past
// them. Owned by the soul armory, which hands in its owned cards when the counter must be
// rebuilt; included only by the soul cards' own sources (and their tests).
//
//   order.Rebuild(owned);                 // after a load: marks renumbered, glow on the latest
//   order.Mark(*card, ownedCards);        // a card arrives
//   if (order.Glow() == card->newlyAcquiredOrder) ...
#include <functional>
#include <memory>
#include <vector>

class Item;

class NewCardOrder {
public:
    using ItemRef = std::shared_ptr<Item>;
    using OwnedCards = std::function<std::vector<ItemRef>()>;

    // Cards without the new mark lose their number; new ones without a number get the next
    // one after those before them; the glow goes to the highest, the counter past it.
    void Rebuild(const std::vector<ItemRef>& owned);
    // The next number (the counter is rebuilt first when it ran out of range).
    int Allocate(const OwnedCards& owned);
    // The card is new, numbered next, and glows.
    void Mark(Item& card, const OwnedCards& owned);
    // Nothing stored: numbering starts again at 1.
    void Restart() { next_ = 1; }

    int Glow() const { return glow_; }
    int Next() const { return next_; }
    void ClearGlow() { glow_ = 0; }

private:
    int next_ = 1;
    int glow_ = 0;
};
