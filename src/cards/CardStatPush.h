#pragma once
// The worn cards' stats in the field: each card states its rows in the stat ledger under its
// own instance (cards/CardLedgerSource.h), and one flag says the worn loadout is in, so no
// loadout goes in twice or comes out when it is not in. The armory is its Host, handed on
// each call; included only by the soul cards' own sources (and their tests).
//
//   push.ApplyOnce(host);             // the worn loadout in, once, from a clean share
//   push.Remove(host, card);          // one card's rows out (a swap, an extraction)
//   if (push.Applied()) ...
#include <memory>

#include "cards/CardLoadouts.h"
#include "cards/Item.h"
#include "engine/core/Routine.h"

class CardStatPush {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual const CardLoadouts::Loadout& WornCards() const = 0;
        // The worn mythic effects' sums, restated after every push.
        virtual void RefreshEternalMythicDerivedBonuses() = 0;

    protected:
        ~Host() = default;
    };

    // The worn loadout's stats are in the field.
    bool Applied() const { return applied_; }
    void SetApplied(bool applied) { applied_ = applied; }

    // The archer's rows of one card: its whole current values (state/ArcherStats.h).
    static void StateArcherRows(const Item& card);
    // archerRows false: the card is a growth delta; its target states the archer's rows.
    static void Apply(Host& host, const ItemRef& card, bool archerRows = true);
    static void Remove(Host& host, const ItemRef& card);
    // The worn loadout in unless it is: the cards' earlier rows (an earlier armory, another
    // slot) go first.
    void ApplyOnce(Host& host);
    void RemoveIfApplied(Host& host);
    // The worn spell cards' spell rows again, after the spells' card-made rows were reset.
    void ReapplySpellRows(Host& host);
    // A frame after the load, in the eternal slot: a starter bow whose rows are missing puts
    // the whole loadout in again. Runs as the armory's routine.
    engine::Routine CheckEternalStarterNextFrame(Host& host);

private:
    static void PushWorn(Host& host, bool apply);

    bool applied_ = false;
};
