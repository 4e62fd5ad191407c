/*
 * Keeps the worn cards and the saved loadouts as separate arrays of shared cards. Put writes both
 * when it touches the current loadout; the other setters change one side only, so their callers
 * keep the two in line.
 */
#include "cards/CardLoadouts.h"

#include "app/save/SaveSlotManager.h"
#include "cards/CardIdentity.h"

bool CardLoadouts::MutationBlockedBySlotTransition() {
    return SaveSlotManager::IsSlotTransitioning() || SaveSlotManager::AreWritesSuppressed();
}

int CardLoadouts::WornSlotOf(const ItemRef& card) const {
    if (!card) return -1;
    for (size_t i = 0; i < worn_.size(); ++i)
        if (IsSameCard(worn_[i].get(), card.get())) return static_cast<int>(i);
    return -1;
}

// With loadout 1 current, Put(1, 0, bow) fills both places and Put(2, 0, bow) only the saved one.
// The worn slot is copied first because the move below empties card.
void CardLoadouts::Put(size_t loadout, size_t slot, ItemRef card) {
    if (static_cast<int>(loadout) == current_) worn_[slot] = card;
    saved_[loadout][slot] = std::move(card);
}

void CardLoadouts::EnsureCapacity(int count) {
    while (static_cast<int>(saved_.size()) < count) saved_.push_back(Loadout{});
}

// The worn cards, current index and boss index stay as they were, so an index may now lie past the
// end.
void CardLoadouts::Reset(int count) { saved_.assign(static_cast<size_t>(count), Loadout{}); }

std::vector<int> CardLoadouts::IndicesHolding(const ItemRef& card) const {
    std::vector<int> result;
    if (!card) return result;
    for (size_t i = 0; i < saved_.size(); ++i)
        for (const ItemRef& slot : saved_[i])
            if (IsSameCard(slot.get(), card.get())) {
                result.push_back(static_cast<int>(i));
                break;
            }
    return result;
}
