#pragma once
// The soul cards the player holds: every owned card once (loadout cards are the same
// objects), the saved card entries that did not read (written back with every save, so one
// bad card never costs the others) and the save slot the cards were read from. Owned by the
// soul armory, which restates the screen and the field after each change; included only by
// the soul cards' own sources (and their tests).
//
//   inventory.Add(card);
//   if (inventory.Contains(card.get())) ...          // the same card: same id, or same object
//   inventory.Keep("inventoryItems", storedEntry);  // an entry this build cannot read
//   if (inventory.LoadedSlot() != SaveSlotManager::CurrentSlot()) ...   // not ours to write
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/save/SaveSlot.h"
#include "cards/Item.h"
#include "engine/data/JsonRecord.h"

class CardInventory {
public:
    using ItemRef = std::shared_ptr<Item>;
    // A stored entry that did not read, with the name of the list it was in.
    using KeptEntry = std::pair<std::string, engine::json::Json>;

    // --- the owned cards, in inventory order ---
    const std::vector<ItemRef>& Items() const { return items_; }
    size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const ItemRef& At(size_t index) const { return items_[index]; }
    void Add(ItemRef card) { items_.push_back(std::move(card)); }
    void AddAll(const std::vector<ItemRef>& cards) { items_.insert(items_.end(), cards.begin(), cards.end()); }
    void RemoveAt(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
    void Clear() { items_.clear(); }
    // The whole list at once, in the order given.
    void Assign(std::vector<ItemRef> cards) { items_ = std::move(cards); }
    // By the cards' identity rule (cards/CardIdentity.h).
    bool Contains(const Item* card) const;
    // Every entry that is the same card; true when any was.
    bool RemoveSameCard(const ItemRef& card);
    // An artifact card joins the first stack it fits (cards/ArtifactStacks.h); the stack that
    // took it, or none when it is not an artifact or fits none.
    ItemRef MergeIntoStack(const ItemRef& incoming);
    // Empty entries go, every count is at least one, and each artifact card joins the
    // earliest stack before it that it fits.
    void ConsolidateStacks();
    // Keeps the order of cards that compare equal.
    template <class Less>
    void StableSort(Less less);

    // --- saved entries that did not read, as stored ---
    const std::vector<KeptEntry>& Kept() const { return kept_; }
    void Keep(std::string list, engine::json::Json entry) { kept_.emplace_back(std::move(list), std::move(entry)); }
    void ClearKept() { kept_.clear(); }

    // The save slot the cards came from: only that slot's save may be written.
    SaveSlot LoadedSlot() const { return loadedSlot_; }
    void SetLoadedSlot(SaveSlot slot) { loadedSlot_ = slot; }

private:
    std::vector<ItemRef> items_;
    std::vector<KeptEntry> kept_;
    SaveSlot loadedSlot_ = SaveSlot::Normal;
};

template <class Less>
void CardInventory::StableSort(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
}
