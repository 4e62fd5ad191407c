#pragma once
// The extracted cards kept for their restore window ("SoulArmoryDeletedCards", per slot),
// in extraction order, with what each extraction paid, and whether the list changed since
// it was last written. Owned by the soul armory, which checks the save slot before a write,
// hands in the restore window and pays the refunds; included only by the soul cards' own
// sources (and their tests).
//
//   history.Load();
//   if (history.PurgeExpired(window)) ...save...;
//   history.Record(*card, soul, gold, eternal);
//   if (const DeletedCardEntry* e = history.Find(card)) history.Erase(e);
#include <memory>
#include <string>
#include <vector>

#include "cards/ArmorySaveRecords.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"

class Item;

class DeletedCardHistory {
public:
    using ItemRef = std::shared_ptr<Item>;

    // The stored list afresh; entries without a card are dropped. Clean afterwards.
    void Load();
    // Writes the list and the store; clean afterwards.
    void Save();
    bool Dirty() const { return dirty_; }
    bool Empty() const { return entries_.empty(); }
    const std::vector<DeletedCardEntry>& Entries() const { return entries_; }

    // Drops the entries without a card or past the window; true (and dirty) when any went.
    bool PurgeExpired(engine::TimeSpan window);
    // The card with what its extraction paid, stamped now (dirty).
    void Record(Item& card, const engine::BigDouble& soulPowerRefund, const engine::BigDouble& goldRefund,
                bool eternalReward);
    // The entry whose card is the same card (by id, or the same object for a card without one).
    const DeletedCardEntry* Find(const ItemRef& card) const;
    // An entry of this list (from Entries or Find); dirty.
    void Erase(const DeletedCardEntry* entry);

    // The entry's card, rebuilt from its record on first use (never new), then kept.
    static ItemRef RuntimeItem(const DeletedCardEntry& entry);
    static bool TryGetDeletedAtUtc(const DeletedCardEntry& entry, engine::DateTime& at);
    // False (and zero) when the entry has no readable time.
    static bool TryGetRemainingTime(const DeletedCardEntry& entry, engine::TimeSpan window, engine::TimeSpan& left);
    static bool IsExpired(const DeletedCardEntry& entry, engine::TimeSpan window);
    // Seconds left, 0 when none or unreadable: the grid shows the longest first.
    static double RemainingSortValue(const DeletedCardEntry& entry, engine::TimeSpan window);
    // "1d 23h", "2h", "30m", "<1m".
    static std::string FormatRemainingTime(engine::TimeSpan left);

private:
    std::vector<DeletedCardEntry> entries_;
    bool dirty_ = false;
};
