/*
 * Searches, removes and stacks the held cards, with IsSameCard deciding removal and lookup and
 * ArtifactStacks deciding what may merge. Merging changes the stack already in the list and leaves
 * the incoming object to the caller, while ConsolidateStacks also drops the absorbed entry.
 */
#include "cards/CardInventory.h"

#include "cards/ArtifactStacks.h"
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
    // Walks from the back, so an erase shifts only entries already visited.
    for (size_t i = items_.size(); i-- > 0;)
        if (IsSameCard(items_[i].get(), keep.get())) {
            RemoveAt(i);
            removed = true;
        }
    return removed;
}

CardInventory::ItemRef CardInventory::MergeIntoStack(const ItemRef& incoming) {
    if (!incoming || !incoming->IsArtifact()) return nullptr;
    // The incoming card may itself be in the list, so it is kept from merging into itself.
    for (const ItemRef& entry : items_)
        if (entry != incoming && ArtifactStacks::CanStackTogether(entry.get(), incoming.get())) {
            ArtifactStacks::MergeStack(*entry, *incoming);
            return entry;
        }
    return nullptr;
}

void CardInventory::ConsolidateStacks() {
    // From the back, each artifact looks only at lower indices: with matching stacks at 0, 2 and
    // 3, entry 3 joins 0, then 2 joins 0. Since entry refers into the vector, the merge must come
    // before RemoveAt, and the inner loop must stop after it.
    for (size_t i = items_.size(); i-- > 0;) {
        const ItemRef& entry = items_[i];
        if (!entry) {
            RemoveAt(i);
            continue;
        }
        ArtifactStacks::NormalizeItemStackCount(entry.get());
        if (!entry->IsArtifact() || i == 0) continue;
        for (size_t j = 0; j < i; ++j)
            if (ArtifactStacks::CanStackTogether(items_[j].get(), entry.get())) {
                ArtifactStacks::MergeStack(*items_[j], *entry);
                RemoveAt(i);
                break;
            }
    }
}
