#pragma once
// The card loadouts: the saved loadouts (three, one in the eternal slot), the worn one's
// cards, which loadout is worn, the one marked for bosses, and the saved places naming a
// card this build could not rebuild (written back until the player fills them). Owned by
// the soul armory, which pushes the worn cards' stats and saves after each change; included
// only by the soul cards' own sources (and their tests).
//
//   loadouts.EnsureCapacity(3);
//   loadouts.SetCurrent(1);
//   loadouts.WearCurrent();                       // the worn cards are loadout 1's
//   loadouts.Put(1, 0, bow);                      // into the saved loadout and the worn one
//   int slot = loadouts.WornSlotOf(card);         // -1 when not worn
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/save/StoredList.h"
#include "cards/Item.h"

class CardLoadouts {
public:
    using ItemRef = std::shared_ptr<Item>;
    // Bow 0, armour 1, spell 2; empty slots allowed.
    using Loadout = std::array<ItemRef, 3>;

    // Loadouts outside the eternal slot (which has one).
    static constexpr int StoredCount = 3;

    // No loadout changes (or saves) while the save slot is switching or writes are held.
    static bool MutationBlockedBySlotTransition();

    // --- the worn cards ---
    const Loadout& Worn() const { return worn_; }
    void Wear(const Loadout& cards) { worn_ = cards; }
    // The saved loadout `Current()` names, worn as it stands.
    void WearCurrent() { worn_ = saved_[static_cast<size_t>(current_)]; }
    void SetWorn(size_t slot, ItemRef card) { worn_[slot] = std::move(card); }
    // The worn slot holding the same card (cards/CardIdentity.h), -1 when none.
    int WornSlotOf(const ItemRef& card) const;

    // --- the saved loadouts ---
    const std::vector<Loadout>& Saved() const { return saved_; }
    int Count() const { return static_cast<int>(saved_.size()); }
    const Loadout& At(size_t loadout) const { return saved_[loadout]; }
    void SetSlot(size_t loadout, size_t slot, ItemRef card) { saved_[loadout][slot] = std::move(card); }
    // Into the saved loadout and, when it is the worn one, the worn slot too.
    void Put(size_t loadout, size_t slot, ItemRef card);
    // Never shrinks.
    void EnsureCapacity(int count);
    // `count` empty loadouts.
    void Reset(int count);
    // The loadouts holding the same card, in order, each once.
    std::vector<int> IndicesHolding(const ItemRef& card) const;

    // --- which is worn and which is marked for bosses (-1: none) ---
    int Current() const { return current_; }
    void SetCurrent(int index) { current_ = index; }
    int Boss() const { return boss_; }
    void SetBoss(int index) { boss_ = index; }

    // --- stored places naming a card that did not rebuild, with the stored id ---
    void KeepPlace(size_t loadout, size_t slot, const std::string& id) { keptPlaces_.Keep(loadout, slot, id); }
    void ClearKeptPlaces() { keptPlaces_.Clear(); }
    // The stored id to write at a place the game left empty, else none.
    const engine::json::Json* KeptForSave(size_t loadout, size_t slot, bool filled) {
        return keptPlaces_.ForSave(loadout, slot, filled);
    }

private:
    Loadout worn_;
    std::vector<Loadout> saved_;
    int current_ = 0;
    int boss_ = -1;
    MyGame::KeptPlaces keptPlaces_;
};
