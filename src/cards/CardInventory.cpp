#include "cards/CardInventory.h"

#include "cards/CardIdentity.h"

bool CardInventory::Contains(const Item* card) const {
    if (!card) return false;
    for (const ItemRef& entry : items_)
        if (IsSameCard(entry.get(), card)) return true;
    return false;
}

bool CardInventory::RemoveSameCard(const ItemRef& card) {
    if (!card) return false;
    const ItemRef keep = card;  // the card may be one of the entries removed
    bool removed = false;
    for (size_t i = items_.size(); i-- > 0;)
        if (IsSameCard(items_[i].get(), keep.get())) {
            RemoveAt(i);
            removed = true;
        }
    return removed;
}
